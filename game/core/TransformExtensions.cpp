/*
 * Searches a node's descendants by tag or name, turns floats into display text and computes ground
 * bearings. The four searches differ in their predicate and in which of two recursive walks they
 * use: Collect gathers every match, First stops at the earliest. FormattedText splits on the
 * fractional part: positive fractions go through GroupedDecimal, everything else is printed as a
 * truncated integer.
 */
#include "game/core/TransformExtensions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

// Appends to one shared list as it descends, pushing a child before visiting its subtree; that
// keeps the result in search order. Recursion goes as deep as the hierarchy.
template <class Match>
void Collect(const engine::SceneNode& node, const Match& match, std::vector<engine::SceneObject*>& out) {
    for (engine::SceneNode* child : node.Children()) {
        if (match(child->Object())) out.push_back(&child->Object());
        Collect(*child, match, out);
    }
}

template <class Match>
engine::SceneObject* First(const engine::SceneNode& node, const Match& match) {
    for (engine::SceneNode* child : node.Children()) {
        if (match(child->Object())) return &child->Object();
        // The child's whole subtree is searched before its next sibling, so a deep match under the
        // first child wins over a direct second child.
        if (engine::SceneObject* found = First(*child, match)) return found;
    }
    return nullptr;
}

// `value` (positive) with `decimals` decimals and its whole digits grouped by thousands.
// The float stands for the shortest decimal that reads back as it (1.005f is 1.005, not
// 1.00499999523...), and that decimal is rounded half away from zero: 2.5 with no
// decimals gives "3", 1.25 with one "1.3" and 1.005 with two "1.01".
std::string GroupedDecimal(float value, int decimals) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return "";  // cannot happen: the longest (1e-45) takes 47 characters
    const std::string shortest(buffer, end);
    const size_t point = shortest.find('.');
    std::string whole = shortest.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : shortest.substr(point + 1);
    if (fraction.size() > size_t(decimals)) {
        // Looking at the first dropped digit alone is enough for rounding half up, whatever
        // follows it.
        const bool up = fraction[size_t(decimals)] >= '5';
        fraction.resize(size_t(decimals));
        if (up) {
            // Carry from the last kept digit to the left, through the point.
            std::string digits = whole + fraction;
            // Trailing nines turn to zero until a digit can take the carry. If none can, a 1 goes
            // in front: 9.99 with one decimal keeps "99", which becomes "100" and splits into "10"
            // and "0".
            size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            if (i == 0) {
                digits.insert(digits.begin(), '1');
            } else {
                ++digits[i - 1];
            }
            // The fraction's length is unchanged by the carry, so splitting from the right puts an
            // extra digit into the whole part.
            whole = digits.substr(0, digits.size() - fraction.size());
            fraction = digits.substr(whole.size());
        }
    }
    fraction.resize(size_t(decimals), '0');
    // Working from the right keeps the remaining positions valid: 1234567 becomes 1234,567 and
    // then 1,234,567.
    for (size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, 1, ',');
    return decimals > 0 ? whole + "." + fraction : whole;
}

}  // namespace

std::vector<engine::SceneObject*> TransformExtensions::FindObjectsWithTag(const engine::SceneNode& parent,
                                                                          std::string_view tag) {
    std::vector<engine::SceneObject*> out;
    Collect(
        parent, [tag](const engine::SceneObject& o) { return o.Tag() == tag; }, out);
    return out;
}

std::vector<engine::SceneObject*> TransformExtensions::FindObjectsWithName(const engine::SceneNode& parent,
                                                                           std::string_view name) {
    std::vector<engine::SceneObject*> out;
    Collect(
        parent, [name](const engine::SceneObject& o) { return o.Name() == name; }, out);
    return out;
}

engine::SceneObject* TransformExtensions::FindObjectWithTag(const engine::SceneNode& parent,
                                                            std::string_view tag) {
    return First(parent, [tag](const engine::SceneObject& o) { return o.Tag() == tag; });
}

engine::SceneObject* TransformExtensions::FindObjectWithName(const engine::SceneNode& parent,
                                                             std::string_view name) {
    return First(parent, [name](const engine::SceneObject& o) { return o.Name() == name; });
}

// A negative value minus its truncation is never positive, so negatives pass. Infinity and NaN
// give false, since the difference is NaN and fails the comparison.
bool TransformExtensions::IsInt(float value) {
    return value - std::trunc(value) <= 0.0f;
}

std::string TransformExtensions::FormattedText(float value, int decimalCount) {
    // A positive fraction implies a positive value, which GroupedDecimal relies on. A negative
    // decimal count is treated as 0.
    if (value - std::trunc(value) > 0.0f) return GroupedDecimal(value, decimalCount < 0 ? 0 : decimalCount);
    double whole = std::trunc(double(value));
    if (whole == 0.0) whole = 0.0;  // no "-0" for small negative values
    char buffer[64];
    // This branch adds neither grouping nor decimals: 1234 gives "1234" even when two decimals are
    // asked for.
    std::snprintf(buffer, sizeof buffer, "%.0f", whole);
    return buffer;
}

float TransformExtensions::GetDirection(const engine::SceneNode& target, const engine::SceneNode& transform) {
    const engine::Vec3 t = target.Position();
    const engine::Vec3 s = transform.Position();
    const float dx = t.x - s.x;
    const float dz = t.z - s.z;
    // Passing dx first measures the angle from +Z. atan2 covers -180 to 180 degrees, so adding 360
    // removes the sign and fmod brings the result back below 360: dx -1, dz 0 gives -90, then 270.
    // Two nodes at the same ground position give 0.
    return std::fmod(std::atan2(dx, dz) * 57.29578f + 360.0f, 360.0f);
}

}  // namespace game
