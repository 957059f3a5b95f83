/*
 * Local transforms are the stored truth here, and world ones are derived by walking the parent
 * links. Setters, world-space ones included, write local values and then call MarkDirty, which
 * stamps a new version and flags the subtree's cached matrices for LocalToWorld to rebuild on the
 * next read. Re-parenting and reordering edit the parents' child lists, while the order of
 * parentless nodes is left to the scene.
 */
#include "engine/core/SceneNode.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Starts level with a fresh node's version_ of 1, so the first stamp is 2.
static uint64_t g_versionCounter = 1;

detail::Life* SceneNode::LifeToken() const {
    return object_->LifeToken();
}

void SceneNode::MarkDirty() {
    // This node's own change gets a new number; its descendants see it through
    // WorldVersion, which reads up the chain, so they need no numbers of their own.
    version_ = ++g_versionCounter;
    // The version above is stamped even when the node is already stale: someone comparing versions
    // must see a second move though no matrix was read in between.
    MarkWorldStale();
}

void SceneNode::MarkWorldStale() {
    // A stale node's descendants are stale already: a node's cached world transform is
    // only computed after its parent's, so none of them can have been made fresh since.
    if (dirty_) return;
    dirty_ = true;
    for (SceneNode* c : children_) c->MarkWorldStale();
}

uint64_t SceneNode::ChangeCount() {
    return g_versionCounter;
}

uint64_t SceneNode::WorldVersion() const {
    // Versions come from one rising counter: the latest change on the way to the root
    // is the latest change that can have moved this node.
    uint64_t v = version_;
    // Own version 5, parent 9 and root 3 give 9. Leaving that parent for one at 3 still raises the
    // result, because SetParent stamps this node anew.
    for (const SceneNode* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
    return v;
}

void SceneNode::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}
void SceneNode::SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void SceneNode::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}
void SceneNode::SetLocal(Vec3 p, Quat q, Vec3 s) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    localScale_ = s;
    MarkDirty();
}

const Mat4& SceneNode::LocalToWorld() const {
    if (dirty_) {
        Mat4 local = Compose(localPosition_, localRotation_, localScale_);
        // The recursion refreshes the ancestors first, which keeps the rule that a fresh node has
        // only fresh ancestors.
        world_ = parent_ ? parent_->LocalToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

Quat SceneNode::Rotation() const {
    Quat q = localRotation_;
    // Combines the rotations alone instead of reading them off the matrix, where scale would be
    // mixed in.
    for (const SceneNode* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return glm::normalize(q);
}

Vec3 SceneNode::LossyScale() const {
    Vec3 s = localScale_;
    for (const SceneNode* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void SceneNode::SetPosition(Vec3 world) {
    if (parent_) {
        // Under an unrotated parent at x = 10 with scale 2, world x = 14 becomes local x = 2.
        localPosition_ = Vec3(glm::inverse(parent_->LocalToWorld()) * Vec4(world, 1.0f));
    } else {
        localPosition_ = world;
    }
    MarkDirty();
}

void SceneNode::SetRotation(Quat world) {
    localRotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * world) : glm::normalize(world);
    MarkDirty();
}

void SceneNode::SetPositionAndRotation(Vec3 p, Quat q) {
    SetRotation(q);
    SetPosition(p);
}

void SceneNode::LookAt(Vec3 target, Vec3 up) {
    SetRotation(LookRotation(target - Position(), up));
}

SceneNode* SceneNode::Child(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

int SceneNode::SiblingIndex() const {
    if (!parent_) return object_->InScene() ? object_->OwnerScene().RootIndex(*object_) : 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return int(it - parent_->children_.begin());
}

// Moves ChangeCount but not WorldVersion, since no transform changes.
void SceneNode::SetSiblingIndex(int index) {
    ++g_versionCounter;  // an order change is a change (layout groups arrange by it)
    if (!parent_) {
        if (object_->InScene()) object_->OwnerScene().SetRootIndex(*object_, index);
        return;
    }
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    // The index counts places with this node already taken out: moving A to 2 in A, B, C gives B,
    // C, A. The clamp is what lets SetAsLastSibling pass a huge index.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
}

void SceneNode::DetachFromParent() {
    if (!parent_) return;
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    parent_ = nullptr;
}

bool SceneNode::IsChildOf(const SceneNode& ancestor) const {
    for (const SceneNode* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

SceneNode& SceneNode::Root() {
    SceneNode* n = this;
    while (n->parent_) n = n->parent_;
    return *n;
}

void SceneNode::SetParent(SceneNode* parent, bool keepWorld) {
    ORB_ASSERT(!parent || !parent->IsChildOf(*this), "a node cannot become its own descendant");
    if (parent == parent_) return;
    // All three are read before the old link is cut, as they depend on the current ancestors.
    Mat4 world = LocalToWorld();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    bool wasRoot = parent_ == nullptr;
    DetachFromParent();
    if (object_->InScene() && wasRoot) object_->OwnerScene().RemoveRoot(*object_);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
    } else if (object_->InScene()) {
        object_->OwnerScene().AddRoot(*object_);
    }
    if (keepWorld) {
        Vec3 pos = Vec3(world[3]);
        if (parent) {
            localPosition_ = Vec3(glm::inverse(parent->LocalToWorld()) * Vec4(pos, 1.0f));
            localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * worldRot);
            Vec3 ps = parent->LossyScale();
            // World scale 6 under a parent scale of 2 gives local 3; an axis where the parent's
            // scale is 0 gets 0 instead of a division by zero.
            localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                               ps.z != 0 ? worldScale.z / ps.z : 0);
        } else {
            localPosition_ = pos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    MarkDirty();
    object_->OnParentChanged();
}

// An empty path gives this node, and "A//B" equals "A/B". Only the first child of a matching name
// is followed, so a later namesake holding the rest of the path is not tried.
SceneNode* SceneNode::Find(std::string_view path) const {
    const SceneNode* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        if (part == ".") continue;
        if (part == "..") {
            if (!cur->parent_) return nullptr;
            cur = cur->parent_;
            continue;
        }
        const SceneNode* next = nullptr;
        for (SceneNode* c : cur->children_) {
            if (c->object_->Name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneNode*>(cur);
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child beats a direct second child. This node itself is not tested.
SceneNode* SceneNode::FindDeep(std::string_view name) const {
    for (SceneNode* c : children_) {
        if (c->object_->Name() == name) return c;
        if (SceneNode* d = c->FindDeep(name)) return d;
    }
    return nullptr;
}

}  // namespace engine
