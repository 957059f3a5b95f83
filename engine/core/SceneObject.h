#pragma once
// A scene object: name, tag, active flag, its node and its components. The scene
// owns every object in it; a template owns its prototype objects.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"

namespace engine {

class Scene;
class Template;

class SceneObject {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // Own flag, and whether it and every ancestor are active.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Deactivating stops callbacks, drawing, physics and routines of the whole subtree.
    void SetActive(bool active);

    SceneNode& Node() { return node_; }
    const SceneNode& Node() const { return node_; }
    SceneObject* Parent() const { return node_.Parent() ? &node_.Parent()->Object() : nullptr; }

    bool InScene() const { return scene_ != nullptr; }
    Scene& OwnerScene() const;
    // True from the moment Destroy was called on it or an ancestor.
    bool Destroyed() const { return !life_.Alive(); }
    detail::Life* LifeToken() const { return life_.Token(); }

    // Components, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    Component& AddComponent(std::unique_ptr<Component> c, const struct TypeInfo* type);

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // A child object by name or path ("A/B"); nullptr if absent.
    SceneObject* Find(std::string_view path) const;

    // Prototype bookkeeping for templates (index of this object in its template).
    const Template* ProtoOwner() const { return protoOwner_; }
    int ProtoIndex() const { return protoIndex_; }

private:
    friend class Scene;
    friend class SceneNode;
    friend class Template;
    friend class TemplateBuilder;
    void OnParentChanged();
    void RefreshActive(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool awakeDone_ = false;
    bool inDestroyList_ = false;
    Lifetime life_;
    SceneNode node_;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    const Template* protoOwner_ = nullptr;
    int protoIndex_ = -1;
    double destroyAt_ = -1.0;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    c->callbackMask_ = detail::CallbackMaskOf<T>();
    AddComponent(std::move(c), nullptr);
    return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->Dead()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    // Depth first, parents before children, children in order.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (SceneNode* child : node_.Children()) {
        if (T* t = child->Object().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (c->Dead()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (SceneNode* child : node_.Children()) child->Object().CollectInChildren(out, includeInactive);
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->Parent()) {
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
