/*
 * Builds trees of prototype objects and copies them, either from template to new objects or from a
 * live tree into a template. Each prototype's protoIndex_ equals its slot in objects_ or
 * components_, and parents get lower object indices than their children. CloneTree relies on both
 * to find the copy of a parent or component by index. Each copy runs in two passes: first all
 * objects and components are created, then Rewire gets a Remap that turns pointers to originals
 * into pointers to copies.
 */
#include "engine/core/Template.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

SceneObject& Template::AddObject(std::string name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(std::move(name));
    SceneObject* raw = o.get();
    raw->protoOwner_ = this;
    // Taken before the push_back below, so it is the slot this object is about to fill.
    raw->protoIndex_ = int(objects_.size());
    if (parent) {
        ORB_ASSERT(parent->protoOwner_ == this, "a prototype's parent must be in the same template");
        raw->node_.parent_ = &parent->node_;
        parent->node_.children_.push_back(&raw->node_);
    } else {
        ORB_ASSERT(objects_.empty(), "a template has one root");
    }
    objects_.push_back(std::move(o));
    return *raw;
}

Component& Template::AddComponent(SceneObject& object, std::unique_ptr<Component> c, const TypeInfo* type) {
    ORB_ASSERT(object.protoOwner_ == this, "component added to an object of another template");
    ORB_ASSERT(type != nullptr, "template components must be of a registered type");
    c->protoOwner_ = this;
    c->protoIndex_ = int(components_.size());
    // Only a raw pointer is listed; ownership moves to the object in the call below, which also
    // sets the type and callback mask.
    components_.push_back(c.get());
    return object.AddComponent(std::move(c), type);
}

void Template::CloneTree(Clone& out,
                         const std::function<void(std::unique_ptr<SceneObject>, SceneObject* parent)>& adopt,
                         SceneObject* rootParent) const {
    out.objects.assign(objects_.size(), nullptr);
    out.components.assign(components_.size(), nullptr);
    for (size_t i = 0; i < objects_.size(); ++i) {
        const SceneObject& proto = *objects_[i];
        auto o = std::make_unique<SceneObject>(proto.name_);
        SceneObject* raw = o.get();
        raw->tag_ = proto.tag_;
        raw->activeSelf_ = proto.activeSelf_;
        raw->node_.localPosition_ = proto.node_.localPosition_;
        raw->node_.localRotation_ = proto.node_.localRotation_;
        raw->node_.localScale_ = proto.node_.localScale_;
        out.objects[i] = raw;
        raw->components_.reserve(proto.components_.size());
        for (const auto& pc : proto.components_) {
            auto c = pc->type_->clone(*pc);
            c->object_ = raw;
            c->type_ = pc->type_;
            c->callbackMask_ = pc->type_->callbackMask;
            // Stored by prototype index, not visiting order, because components may have been
            // added to objects in any sequence. If the second object got component 0 and the root
            // got component 1, the root's copy still lands in slot 1.
            out.components[size_t(pc->protoIndex_)] = c.get();
            raw->components_.push_back(std::move(c));
        }
        // Parents come first in objects_, so the parent's copy already exists: a prototype whose
        // parent has index 1 reads out.objects[1], filled on an earlier pass.
        SceneObject* parent = i == 0 ? rootParent : out.objects[size_t(proto.Parent()->protoIndex_)];
        adopt(std::move(o), parent);
    }
    // Rewiring waits until every copy exists, since a component may refer to an object or
    // component that comes later in the tree.
    Remap remap{this, out.objects, out.components};
    for (Component* c : out.components) {
        if (!c->type_->fields.rewires.empty()) c->type_->fields.Rewire(c, remap);
    }
}

SceneObject& Template::AddInstanceOf(const Template& source, SceneObject* parent) {
    Clone clone;
    source.CloneTree(
        clone,
        [this](std::unique_ptr<SceneObject> o, SceneObject* p) {
            SceneObject* raw = o.get();
            raw->protoOwner_ = this;
            // Copies are renumbered for this template: with 4 objects already here, the source's
            // root becomes 4 and its next object 5. The remap is unaffected, because it looks up
            // the source's prototypes, whose owner and indices stay as they were.
            raw->protoIndex_ = int(objects_.size());
            if (p) {
                raw->node_.parent_ = &p->node_;
                p->node_.children_.push_back(&raw->node_);
            }
            for (auto& c : raw->components_) {
                c->protoOwner_ = this;
                c->protoIndex_ = int(components_.size());
                components_.push_back(c.get());
            }
            objects_.push_back(std::move(o));
        },
        parent);
    return *clone.objects.front();
}

// Works in two modes: with live set, the pointer is looked up in the map; otherwise the
// prototype's index selects the copy. A pointer to something outside the copied tree comes back
// unchanged, so outside references are kept.
SceneObject* Remap::MapObject(SceneObject* o) const {
    if (!o) return o;
    if (live) {
        auto it = live->find(o);
        return it == live->end() ? o : static_cast<SceneObject*>(it->second);
    }
    if (o->ProtoOwner() == from) return objects[size_t(o->ProtoIndex())];
    return o;
}

Component* Remap::MapComponent(Component* c) const {
    if (!c) return c;
    if (live) {
        auto it = live->find(c);
        return it == live->end() ? c : static_cast<Component*>(it->second);
    }
    if (c->ProtoOwner() == from) return components[size_t(c->ProtoIndex())];
    return c;
}

void Template::CaptureFrom(const SceneObject& live) {
    ORB_ASSERT(objects_.empty(), "capturing into a template that already holds objects");
    std::unordered_map<const void*, void*> map;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pending{{&live, nullptr}};
    while (!pending.empty()) {
        // Copied out of the stack before pop_back, since the entry is gone after it and the pushes
        // below may reallocate the vector.
        auto [source, parent] = pending.back();
        pending.pop_back();
        SceneObject& proto = AddObject(source->name_, parent);
        proto.tag_ = source->tag_;
        proto.activeSelf_ = source->activeSelf_;
        proto.node_.localPosition_ = source->node_.localPosition_;
        proto.node_.localRotation_ = source->node_.localRotation_;
        proto.node_.localScale_ = source->node_.localScale_;
        map[source] = &proto;
        for (const auto& c : source->components_) {
            if (c->Dead() || !c->type_) continue;  // going away, or of no registered type
            Component& copy = AddComponent(proto, c->type_->clone(*c), c->type_);
            map[c.get()] = &copy;
        }
        // Children in their order: pushed in reverse, taken from the back.
        const auto& children = source->node_.children_;
        // Children X, Y, Z are pushed as Z, Y, X, so X and its whole subtree are added before Y.
        // Every parent is added before its children, the order CloneTree needs.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->Object().Destroyed()) pending.push_back({&(*it)->Object(), &proto});
    }
    // Components skipped above have no map entry, so MapComponent returns a pointer to one of them
    // unchanged.
    Remap remap;
    remap.live = &map;
    for (Component* c : components_)
        if (!c->type_->fields.rewires.empty()) c->type_->fields.Rewire(c, remap);
}

}  // namespace engine
