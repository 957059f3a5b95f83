#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box of `size` (local units, default 1×1×1) around the centre.
class BoxCollider final : public Collider {
public:
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 size);

    static void Reflect(Fields<BoxCollider>& f);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;

private:
    Vec3 size_{1.0f};
};

}  // namespace engine
