#pragma once
#include "engine/physics/Collider.h"

namespace engine {

enum class Axis : int { X = 0, Y = 1, Z = 2 };

// A capsule along `direction` (a local axis, default Y): `height` is the whole length
// including both caps (default 2), `radius` the caps' radius (default 0.5). A height
// below twice the radius gives a ball.
class CapsuleCollider final : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    Axis Direction() const { return direction_; }
    void SetDirection(Axis axis);

    static void Reflect(Fields<CapsuleCollider>& f);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Axis direction_ = Axis::Y;
};

}  // namespace engine

ORB_ENUM_NAMES(engine::Axis, {"X", engine::Axis::X}, {"Y", engine::Axis::Y}, {"Z", engine::Axis::Z});
