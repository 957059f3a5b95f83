#pragma once
// An axis-aligned box (world units), as renderers report their extent.
#include <algorithm>

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  // half the size on each axis

    static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    bool Contains(Vec3 p) const {
        Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    // Grows to hold `p` / `other`.
    void Encapsulate(Vec3 p) { *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p)); }
    void Encapsulate(const Bounds& o) {
        *this = FromMinMax(glm::min(Min(), o.Min()), glm::max(Max(), o.Max()));
    }
    // The box around this box moved by `m` (all eight corners).
    Bounds Transformed(const Mat4& m) const {
        Vec3 c = Vec3(m * Vec4(center, 1.0f));
        Vec3 e{0.0f};
        for (int i = 0; i < 3; ++i) e += glm::abs(Vec3(m[i])) * extents[i];
        return {c, e};
    }
    bool operator==(const Bounds&) const = default;
};

}  // namespace engine
