#include "engine/core/Template.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

SceneObject& Template::AddObject(std::string name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(std::move(name));
    SceneObject* raw = o.get();
    raw->protoOwner_ = this;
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
            out.components[size_t(pc->protoIndex_)] = c.get();
            raw->components_.push_back(std::move(c));
        }
        SceneObject* parent = i == 0 ? rootParent : out.objects[size_t(proto.Parent()->protoIndex_)];
        adopt(std::move(o), parent);
    }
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

SceneObject* Remap::MapObject(SceneObject* o) const {
    if (o && o->ProtoOwner() == from) return objects[size_t(o->ProtoIndex())];
    return o;
}

Component* Remap::MapComponent(Component* c) const {
    if (c && c->ProtoOwner() == from) return components[size_t(c->ProtoIndex())];
    return c;
}

}  // namespace engine
