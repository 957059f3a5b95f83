#pragma once
// A soft round shadow on the ground under a character or object: a dark disc on the
// highest shadow-receiving surface below the node (within `maxDistance`), smaller
// and fainter the higher the object is above it.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class RenderQueue;

class BlobShadow final : public Component {
public:
    float radius = 0.45f;  // world units at ground contact
    float opacity = 0.45f;
    float maxDistance = 6.0f;  // farthest drop to the ground that still shows
    Vec3 offset{0.0f};         // from the node, before looking down
    Color color{0.04f, 0.1f, 0.2f, 1.0f};

    static void Reflect(Fields<BlobShadow>& f) {
        f.Add("radius", &BlobShadow::radius)
            .Add("opacity", &BlobShadow::opacity)
            .Add("maxDistance", &BlobShadow::maxDistance)
            .Add("offset", &BlobShadow::offset)
            .Add("color", &BlobShadow::color);
    }

    // Where the shadow lies now: false when there is no ground below.
    bool GroundPoint(Vec3& point, float& height) const;
    void Collect(RenderQueue& queue) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
