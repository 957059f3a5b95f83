#pragma once
// A body made of rigid parts, each bound to a bone (a node of the character's node
// tree) and all drawn with this renderer's one material, so a skin change recolours
// every part at once. Parts follow their bones as animation moves them.
//
//   {"type": "SkinnedMeshRenderer", "material": "res:Materials/Skin",
//    "parts": [{"bone": "@Body/Head", "mesh": "res:Meshes/Head", "position": [0, 0.1, 0]}]}
#include <vector>

#include "engine/core/SceneNode.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

struct SkinPart {
    Ref<SceneNode> bone;  // none: the renderer's own node
    Res<Mesh> mesh;
    Vec3 position{0.0f};
    Quat rotation = QuatIdentity();
    Vec3 scale{1.0f};

    static void Reflect(Fields<SkinPart>& f) {
        f.Add("bone", &SkinPart::bone)
            .Add("mesh", &SkinPart::mesh)
            .Add("position", &SkinPart::position)
            .Add("rotation", &SkinPart::rotation)
            .Add("scale", &SkinPart::scale);
    }
};

class SkinnedMeshRenderer final : public Renderer {
public:
    std::vector<SkinPart> parts;

    static void Reflect(Fields<SkinnedMeshRenderer>& f) {
        f.Inherit<Renderer>();
        f.Add("parts", &SkinnedMeshRenderer::parts);
    }

    // World matrix of part `i` (its bone's, then the part's own offset).
    Mat4 PartMatrix(size_t i) const;
    Bounds WorldBounds() const override;
    void Collect(RenderQueue& queue) override;

protected:
    ShaderKind DefaultShader() const override { return ShaderKind::Toon; }
};

}  // namespace engine
