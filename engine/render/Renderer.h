#pragma once
// The base of everything drawn in the world. A renderer draws while it is active and
// enabled in the hierarchy, with its materials: the shared ones from data
// ("material" or "materials"), or its own instances once GetMaterial was called.
// Its world bounds are current whenever they are read.
#include <memory>
#include <vector>

#include "engine/assets/ResourceFields.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

class RenderQueue;
class RenderWorld;

class Renderer : public Component {
public:
    Renderer() = default;
    // A copy gets copies of the original's own material instances, never the same ones.
    Renderer(const Renderer& other);
    ~Renderer() override;

    // Shared materials from data: "material" is the first, "materials" the whole list.
    Res<Material> material;
    std::vector<Res<Material>> materials;
    // Among transparent objects of one render queue, higher draws later.
    int sortingOrder = 0;
    // Sprites and world texts only: drawn over the whole scene, nearer over farther
    // (labels that a ledge in front must not hide).
    bool overlay = false;

    int MaterialCount() const;
    // This renderer's own instance of material `index`, made from the shared one on the
    // first call; changing it changes only this renderer.
    Material& GetMaterial(int index = 0);
    // The material drawn at `index` (instance if any, else shared, else the default).
    const Material& DrawnMaterial(int index = 0) const;
    // The shared material (or the default when none is set).
    const Material& SharedMaterial(int index = 0) const;
    // Replaces material `index` with a shared one; this renderer's instance of it goes.
    void SetSharedMaterial(Res<Material> shared, int index = 0);
    void SetSharedMaterial(std::shared_ptr<const Material> shared, int index = 0);
    bool HasInstance(int index = 0) const;
    // The shared material as a resource handle (none when unset), e.g. to give another
    // renderer the same shared material.
    Res<Material> SharedMaterialResource(int index = 0) const;

    // World-space box around what this renderer draws.
    virtual Bounds WorldBounds() const = 0;
    // Receives blob shadows (floors, platforms).
    bool receiveShadows = true;

    // Called by the render world once per drawn frame.
    virtual void Collect(RenderQueue& queue) = 0;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Renderer>& f) {
        f.Add("material", &Renderer::material)
            .Add("materials", &Renderer::materials)
            .Add("sortingOrder", &Renderer::sortingOrder)
            .Add("overlay", &Renderer::overlay)
            .Add("receiveShadows", &Renderer::receiveShadows);
    }

protected:
    // The material new renderers of this kind draw with when none is given.
    virtual ShaderKind DefaultShader() const { return ShaderKind::Toon; }

private:
    friend class RenderWorld;
    const Material& Default() const;
    const Res<Material>* SharedSlot(int index) const;
    std::vector<std::shared_ptr<Material>> instances_;
    int worldIndex_ = -1;  // slot in the render world's list while drawn
};

}  // namespace engine
