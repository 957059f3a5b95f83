#pragma once
// Searches through an object's descendants, number formatting for display, and the
// compass bearing between two objects.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneNode.h"
#include "engine/core/SceneObject.h"

namespace game {

struct TransformExtensions {
    TransformExtensions() = delete;

    // Descendant searches are depth first, in child order, each child before its own
    // children; `parent` itself is never tested. The list forms keep that order.
    static std::vector<engine::SceneObject*> FindObjectsWithTag(const engine::SceneNode& parent,
                                                                std::string_view tag);
    static std::vector<engine::SceneObject*> FindObjectsWithName(const engine::SceneNode& parent,
                                                                 std::string_view name);
    // The first match, or nullptr.
    static engine::SceneObject* FindObjectWithTag(const engine::SceneNode& parent, std::string_view tag);
    static engine::SceneObject* FindObjectWithName(const engine::SceneNode& parent, std::string_view name);

    // True when the value has no positive fractional part: 2.0 and -1.5 are, 2.5 is not.
    static bool IsInt(float value);
    // A value with a positive fractional part as digit-grouped text with exactly
    // `decimalCount` decimals ("1,234.50"); anything else as its integer part toward
    // zero ("3", and -1.5 gives "-1"). Decimals are rounded half away from zero from the
    // number as it is written (the shortest decimal that reads back as the same float):
    // 2.5 gives "3" with no decimals, 1.25 gives "1.3" and 1.005 "1.01" (although the
    // float itself lies a hair below 1.005).
    static std::string FormattedText(float value, int decimalCount);
    // Bearing in degrees from `transform` to `target` over the ground (X and Z of their
    // world positions): 0 toward +Z, 90 toward +X, always in [0, 360).
    static float GetDirection(const engine::SceneNode& target, const engine::SceneNode& transform);
};

}  // namespace game
