#pragma once
// What a contact callback receives. Pointers are borrowed: valid during the callback
// only (keep a Ref<Collider> to hold on to one).
#include <span>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
    Vec3 point{0.0f};         // world position, midway between the two surfaces
    Vec3 normal{0.0f};        // unit world normal, pointing from the other collider towards this one
    float separation = 0.0f;  // world units; negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact as seen from one side: `collider` is always the other one.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body; nullptr for a static collider
    Collider* thisCollider = nullptr;
    std::span<const ContactPoint> contacts;  // empty on exit
    Vec3 relativeVelocity{0.0f};             // the other body's velocity minus this one's, before the step

    SceneObject& Object() const;  // the other collider's object
};

}  // namespace engine
