#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A ball of `radius` (local units, default 0.5), scaled by the node's largest scale.
class SphereCollider final : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);

    static void Reflect(Fields<SphereCollider>& f);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
