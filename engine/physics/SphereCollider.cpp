/*
 * Builds the Bullet sphere for a ball collider and reports a shape change only when the radius
 * differs.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine {

void SphereCollider::Reflect(Fields<SphereCollider>& f) {
    f.Inherit<Collider>().Add("radius", &SphereCollider::radius_);
}

void SphereCollider::SetRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vec3 scale) const {
    float s = std::max({scale.x, scale.y, scale.z});
    // Radius -0.5 at scale (1, 2, 3) gives 1.5; radius 0 gives 1e-4, never an empty sphere.
    return std::make_unique<btSphereShape>(std::max(std::fabs(radius_) * s, 1e-4f));
}

}  // namespace engine
