/*
 * Resolves which material a renderer draws with at each index and enters the renderer in the
 * scene's render world while it is enabled. Lookup goes from the renderer's own instance to the
 * shared slot and then to the default of its shader kind. GetMaterial creates instances and
 * SetSharedMaterial drops them.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// worldIndex_ is not copied and stays -1, so the copy registers itself when it is enabled.
Renderer::Renderer(const Renderer& o)
    : Component(o),
      material(o.material),
      materials(o.materials),
      sortingOrder(o.sortingOrder),
      overlay(o.overlay),
      receiveShadows(o.receiveShadows) {
    instances_.reserve(o.instances_.size());
    for (const auto& m : o.instances_) instances_.push_back(m ? std::make_shared<Material>(*m) : nullptr);
}

Renderer::~Renderer() = default;

// Instances can reach past the shared list: with two shared materials, GetMaterial(3) raises the
// count to 4.
int Renderer::MaterialCount() const {
    int n = materials.empty() ? 1 : int(materials.size());
    return std::max(n, int(instances_.size()));
}

Res<Material> Renderer::SharedMaterialResource(int index) const {
    const Res<Material>* r = SharedSlot(index);
    return r ? *r : Res<Material>();
}

const Material& Renderer::Default() const {
    return RenderWorld::DefaultMaterial(DefaultShader());
}

// A non-empty `materials` hides `material` completely, even at index 0. Null means there is no
// such slot.
const Res<Material>* Renderer::SharedSlot(int index) const {
    if (index < 0) return nullptr;
    if (!materials.empty()) return index < int(materials.size()) ? &materials[size_t(index)] : nullptr;
    return index == 0 ? &material : nullptr;
}

const Material& Renderer::SharedMaterial(int index) const {
    const Res<Material>* r = SharedSlot(index);
    return r && *r ? **r : Default();
}

const Material& Renderer::DrawnMaterial(int index) const {
    if (index >= 0 && index < int(instances_.size()) && instances_[size_t(index)])
        return *instances_[size_t(index)];
    return SharedMaterial(index);
}

bool Renderer::HasInstance(int index) const {
    return index >= 0 && index < int(instances_.size()) && instances_[size_t(index)] != nullptr;
}

Material& Renderer::GetMaterial(int index) {
    if (index < 0) index = 0;
    if (int(instances_.size()) <= index) instances_.resize(size_t(index) + 1);
    // Each instance lives on the heap, so growing the vector later does not move it. A returned
    // reference stays good until SetSharedMaterial replaces that index or the renderer is
    // destroyed.
    auto& slot = instances_[size_t(index)];
    if (!slot) slot = std::make_shared<Material>(SharedMaterial(index));
    return *slot;
}

void Renderer::SetSharedMaterial(Res<Material> shared, int index) {
    if (index < 0) return;
    if (materials.empty() && index == 0) {
        material = std::move(shared);
    } else {
        // Moves the single material into the list before the list takes over. With only A set,
        // putting B at index 2 gives [A, none, B], and index 1 draws the default.
        if (materials.empty()) materials.push_back(material);
        if (int(materials.size()) <= index) materials.resize(size_t(index) + 1);
        materials[size_t(index)] = std::move(shared);
    }
    // An instance left here would still be drawn in place of the new shared material.
    if (index < int(instances_.size())) instances_[size_t(index)].reset();
}

void Renderer::SetSharedMaterial(std::shared_ptr<const Material> shared, int index) {
    SetSharedMaterial(Res<Material>(std::move(shared), std::string()), index);
}

void Renderer::OnEnable() {
    Scene().Render().Add(*this);
}
void Renderer::OnDisable() {
    Scene().Render().Remove(*this);
}

}  // namespace engine
