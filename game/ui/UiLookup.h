#pragma once
// Lookups of the interface's layout shared by the interface manager and its sections.
// Each names what is missing and where: a missing child or component throws
// engine::MissingReference, as the engine's own lookups do.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game::ui_lookup {

// A child (or a path of children, "A/B") of `parent`.
engine::SceneObject& Child(const engine::SceneObject& parent, std::string_view path);
// A descendant by name, at any depth.
engine::SceneObject& Descendant(const engine::SceneObject& root, std::string_view name);

template <class T>
T& ComponentOf(const engine::SceneObject& o, const char* what) {
    if (T* c = o.GetComponent<T>()) return *c;
    throw engine::MissingReference("the interface object '" + o.Name() + "' has no " + what);
}

// The text among an element's descendants (its own first).
engine::ui::Text& TextIn(const engine::SceneObject& o);
engine::ui::Graphic& GraphicOf(const engine::SceneObject& o);
engine::ui::Image& ImageOf(const engine::SceneObject& o);

// A world point projected by `camera` (the main camera's object) to screen pixels; z is
// the depth.
engine::Vec3 WorldToScreen(const engine::Ref<engine::SceneObject>& camera, engine::Vec3 world);

// An enum value outside its range: std::out_of_range naming the argument and the value.
[[noreturn]] void OutOfRange(const char* argument, int value);

}  // namespace game::ui_lookup
