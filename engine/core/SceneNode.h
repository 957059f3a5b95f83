#pragma once
// A scene object's place in the hierarchy: parent, ordered children and a local
// transform. The world transform is computed on demand and cached (dirty-flagged).
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;

class SceneNode {
public:
    explicit SceneNode(SceneObject& owner) : object_(&owner) {}
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    SceneObject& Object() const { return *object_; }
    detail::Life* LifeToken() const;

    // Local transform, relative to the parent (world units, degrees).
    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    void SetLocal(Vec3 p, Quat q, Vec3 s);

    // World transform.
    Vec3 Position() const { return Vec3(LocalToWorld()[3]); }
    Quat Rotation() const;
    Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    Vec3 LossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    void SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(Vec3 p, Quat q);
    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }

    Vec3 TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
    Vec3 InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocal() * Vec4(world, 1)); }
    Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(Rotation()) * d; }
    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }
    void LookAt(Vec3 worldTarget, Vec3 up = Vec3(0, 1, 0));

    // Hierarchy.
    SceneNode* Parent() const { return parent_; }
    const std::vector<SceneNode*>& Children() const { return children_; }
    int ChildCount() const { return int(children_.size()); }
    SceneNode* Child(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(int(1u << 30)); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Re-parents; keepWorld keeps the world transform by deriving new local values.
    void SetParent(SceneNode* parent, bool keepWorld = true);
    bool IsChildOf(const SceneNode& ancestor) const;
    SceneNode& Root();
    // A direct child by name, or a path "A/B/C" of names; nullptr if absent.
    SceneNode* Find(std::string_view path) const;
    // A descendant at any depth by name (depth first), nullptr if absent.
    SceneNode* FindDeep(std::string_view name) const;

    // Bumped whenever this node's world transform may have changed, including
    // through an ancestor. Physics and renderers compare it to know what moved.
    uint64_t WorldVersion() const;
    // How many node changes (local transforms, parents) there have been in the process.
    static uint64_t ChangeCount();

private:
    friend class SceneObject;
    friend class Scene;
    friend class Template;
    void MarkDirty();
    void MarkWorldStale();
    void DetachFromParent();

    SceneObject* object_;
    SceneNode* parent_ = nullptr;
    std::vector<SceneNode*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    mutable Mat4 world_{1.0f};
    // The cached world_ is stale. A stale node's descendants are all stale too.
    mutable bool dirty_ = true;
    // The counter's value at this node's own last change (its local transform or parent).
    uint64_t version_ = 1;
};

}  // namespace engine
