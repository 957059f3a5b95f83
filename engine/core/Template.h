#pragma once
// A template: a stored tree of prototype objects with their components, loaded once
// and cloned many times. Prototypes never receive callbacks.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

struct TypeInfo;

class Template {
public:
    explicit Template(std::string path = {}) : path_(std::move(path)) {}
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    const std::string& Path() const { return path_; }
    SceneObject& Root() const { return *objects_.front(); }
    bool Empty() const { return objects_.empty(); }
    // Every prototype object, parents before children; [0] is the root.
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
    const std::vector<Component*>& ComponentsList() const { return components_; }

    // Building (loaders and tests).
    SceneObject& AddObject(std::string name, SceneObject* parent);
    Component& AddComponent(SceneObject& object, std::unique_ptr<Component> component, const TypeInfo* type);
    template <class T>
    T& AddComponent(SceneObject& object);
    // Copies `source`'s tree into this template under `parent` (a nested instance);
    // references inside `source` are rewired to the copies. Returns the copy's root.
    SceneObject& AddInstanceOf(const Template& source, SceneObject* parent);

    // Makes this (empty) template a copy of a live tree: names, tags, active flags,
    // local transforms and every component as its copy constructor copies it, with
    // references inside the tree pointing to the copies. Scene::Clone uses it.
    void CaptureFrom(const SceneObject& live);

    // Clones this template's prototypes. `adopt` takes ownership of each new object
    // (parents before children) and must link it under its parent.
    struct Clone {
        std::vector<SceneObject*> objects;
        std::vector<Component*> components;
    };
    void CloneTree(Clone& out,
                   const std::function<void(std::unique_ptr<SceneObject>, SceneObject* parent)>& adopt,
                   SceneObject* rootParent) const;

private:
    std::string path_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;
};

}  // namespace engine

#include "engine/core/TypeRegistry.h"

namespace engine {
template <class T>
T& Template::AddComponent(SceneObject& object) {
    const TypeInfo* type = Types().Find(std::type_index(typeid(T)));
    return static_cast<T&>(AddComponent(object, std::make_unique<T>(), type));
}
}  // namespace engine
