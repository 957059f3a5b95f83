#pragma once
// The joints in the world (a limp ragdoll's), each with the two bodies it holds together
// and the ragdoll that made it. A body that leaves the world takes its joints with it.
#include <cstddef>
#include <vector>

class btDiscreteDynamicsWorld;
class btTypedConstraint;

namespace engine {
class Ragdoll;
class Rigidbody;
}  // namespace engine

namespace engine::detail {

class JointList {
public:
    explicit JointList(btDiscreteDynamicsWorld& world) : world_(world) {}
    JointList(const JointList&) = delete;
    JointList& operator=(const JointList&) = delete;

    void Add(btTypedConstraint& joint, Rigidbody& a, Rigidbody& b, Ragdoll& owner);
    void Remove(btTypedConstraint& joint);
    // The joints that hold `b` leave the world; their ragdolls hear of each.
    void RemoveOf(const Rigidbody& b);
    // Every joint leaves the world (the world is going).
    void RemoveAll();
    // Room for `add` more joints, `drop` fewer.
    void Reserve(size_t add, size_t drop);

private:
    struct Joint {
        btTypedConstraint* joint;
        Rigidbody* a;
        Rigidbody* b;
        Ragdoll* owner;
    };

    btDiscreteDynamicsWorld& world_;
    std::vector<Joint> joints_;
    size_t room_ = 0;
};

}  // namespace engine::detail
