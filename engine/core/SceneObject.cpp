/*
 * Tears down scene objects, keeps their effective active state current and attaches components.
 * SetActive and OnParentChanged both feed RefreshActive, which walks down the subtree and tells
 * the scene about each object whose state flips. An object without a scene goes through the same
 * steps with no notification, but OwnerScene asserts on it.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)), node_(*this) {}

SceneObject::~SceneObject() {
    // Killed first, so Destroyed() is already true while the component destructors run, last added
    // first.
    life_.Kill();
    // Components go first, while their object and node still stand.
    while (!components_.empty()) components_.pop_back();
}

Scene& SceneObject::OwnerScene() const {
    ORB_ASSERT(scene_ != nullptr, "object is not in a scene");
    return *scene_;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    bool parentActive = Parent() ? Parent()->activeInHierarchy_ : true;
    RefreshActive(parentActive);
}

void SceneObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged result ends the walk: a child with activeSelf_ false stays inactive when its
    // parent turns on, so nothing below it can change either.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (scene_ && !Destroyed()) scene_->OnActiveChanged(*this);
    // Children may be re-ordered by callbacks; walk a copy.
    auto children = node_.Children();
    for (SceneNode* c : children) c->Object().RefreshActive(activeInHierarchy_);
}

void SceneObject::OnParentChanged() {
    bool parentActive = Parent() ? Parent()->activeInHierarchy_ : true;
    RefreshActive(parentActive);
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
    c->object_ = this;
    // The typed overload passes null after setting the mask itself, so a component of an
    // unregistered type keeps that mask and is given no type_ here.
    if (!type) type = Types().Find(std::type_index(typeid(*c)));
    if (type) {
        c->type_ = type;
        c->callbackMask_ = type->callbackMask;
    }
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (scene_) scene_->OnComponentAdded(ref);
    return ref;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    SceneNode* n = node_.Find(path);
    return n ? &n->Object() : nullptr;
}

}  // namespace engine
