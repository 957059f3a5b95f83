#include "game/core/TransformExtensions.h"

#include <cmath>
#include <cstdio>

namespace game {

namespace {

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
        if (engine::SceneObject* found = First(*child, match)) return found;
    }
    return nullptr;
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

bool TransformExtensions::IsInt(float value) {
    return value - std::trunc(value) <= 0.0f;
}

std::string TransformExtensions::FormattedText(float value, int decimalCount) {
    if (value - std::trunc(value) > 0.0f) {
        const int decimals = decimalCount < 0 ? 0 : decimalCount;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, double(value));
        // Only positive values get here: group the integer digits by thousands.
        std::string text(buffer);
        size_t integerEnd = text.find('.');
        if (integerEnd == std::string::npos) integerEnd = text.size();
        for (size_t at = integerEnd; at > 3; at -= 3) text.insert(at - 3, 1, ',');
        return text;
    }
    double whole = std::trunc(double(value));
    if (whole == 0.0) whole = 0.0;  // no "-0" for small negative values
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", whole);
    return buffer;
}

float TransformExtensions::GetDirection(const engine::SceneNode& target, const engine::SceneNode& transform) {
    const engine::Vec3 t = target.Position();
    const engine::Vec3 s = transform.Position();
    const float dx = t.x - s.x;
    const float dz = t.z - s.z;
    return std::fmod(std::atan2(dx, dz) * 57.29578f + 360.0f, 360.0f);
}

}  // namespace game
