#include "engine/physics/BoxCollider.h"

#include "engine/physics/detail/PhysicsRuntime.h"

namespace engine {

void BoxCollider::Reflect(Fields<BoxCollider>& f) {
    f.Inherit<Collider>().Add("size", &BoxCollider::size_);
}

void BoxCollider::SetSize(Vec3 size) {
    if (size == size_) return;
    size_ = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vec3 scale) const {
    Vec3 half = glm::max(glm::abs(size_) * scale * 0.5f, Vec3(1e-4f));
    auto box = std::make_unique<btBoxShape>(detail::ToBt(half));
    // The margin sits inside the box; keep it small against thin boxes.
    box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    return box;
}

}  // namespace engine
