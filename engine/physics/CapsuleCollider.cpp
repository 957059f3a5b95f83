/*
 * Keeps a capsule's measures and turns them into a Bullet shape for a given world scale. A setter
 * that changes a value calls ShapeChanged, so that the old shape is dropped.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine {

void CapsuleCollider::Reflect(Fields<CapsuleCollider>& f) {
    f.Inherit<Collider>()
        .Add("radius", &CapsuleCollider::radius_)
        .Add("height", &CapsuleCollider::height_)
        .Add("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (height == height_) return;
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(Axis axis) {
    if (axis == direction_) return;
    direction_ = axis;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vec3 scale) const {
    // The clamp keeps the index into scale valid whatever number the enum holds.
    const int along = std::clamp(int(direction_), 0, 2);
    // The caps stay round, so the larger cross scale counts: along Y with scale (2, 1, 3), radius
    // 0.5 becomes 1.5, and height 2 leaves no straight part.
    const float across = std::max(scale[(along + 1) % 3], scale[(along + 2) % 3]);
    const float radius = std::max(std::fabs(radius_) * across, 1e-4f);
    const float height = std::fabs(height_) * scale[along];
    // Bullet's height is the straight part between the caps.
    const float straight = std::max(0.0f, height - 2.0f * radius);
    switch (along) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, straight);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, straight);
        default:
            return std::make_unique<btCapsuleShape>(radius, straight);
    }
}

}  // namespace engine
