/*
 * Turns lookups that can come back null into references, throwing an error that names the object
 * when nothing is found, so callers need no null checks. The component lookups share ComponentOf,
 * which takes the word for the missing part, and WorldToScreen uses it to get the camera.
 */
#include "game/ui/UiLookup.h"

#include <stdexcept>
#include <string>

#include "engine/core/SceneNode.h"
#include "engine/render/Camera.h"

namespace game::ui_lookup {

using engine::SceneObject;

SceneObject& Child(const SceneObject& parent, std::string_view path) {
    if (SceneObject* o = parent.Find(path)) return *o;
    throw engine::MissingReference("the interface has no object '" + std::string(path) + "' under '" +
                                   parent.Name() + "'");
}

namespace {

// Searches depth first: with children A and B, a match anywhere under A is returned before B
// itself is looked at. The root's own name is not compared.
SceneObject* FindDescendant(const SceneObject& root, std::string_view name) {
    for (engine::SceneNode* child : root.Node().Children()) {
        SceneObject& o = child->Object();
        if (o.Name() == name) return &o;
        if (SceneObject* deeper = FindDescendant(o, name)) return deeper;
    }
    return nullptr;
}

}  // namespace

SceneObject& Descendant(const SceneObject& root, std::string_view name) {
    if (SceneObject* o = FindDescendant(root, name)) return *o;
    throw engine::MissingReference("the interface has no object '" + std::string(name) + "' in '" +
                                   root.Name() + "'");
}

engine::ui::Text& TextIn(const SceneObject& o) {
    if (engine::ui::Text* t = o.GetComponentInChildren<engine::ui::Text>(true)) return *t;
    throw engine::MissingReference("the interface object '" + o.Name() + "' has no text");
}

engine::ui::Graphic& GraphicOf(const SceneObject& o) {
    return ComponentOf<engine::ui::Graphic>(o, "picture or text");
}

engine::ui::Image& ImageOf(const SceneObject& o) {
    return ComponentOf<engine::ui::Image>(o, "picture");
}

engine::Vec3 WorldToScreen(const engine::Ref<SceneObject>& camera, engine::Vec3 world) {
    // An empty reference is reported here, before the dereference below, and apart from an object
    // that has no camera component.
    if (!camera) throw engine::MissingReference("the interface has no main camera");
    return ComponentOf<engine::Camera>(*camera, "camera").WorldToScreenPoint(world);
}

void OutOfRange(const char* argument, int value) {
    throw std::out_of_range(std::string(argument) + ": " + std::to_string(value) + " is out of range");
}

}  // namespace game::ui_lookup
