#pragma once
// Names the parts of the magic sphere's picture, for the caster's burst:
//   - `shrinkers`: the core, which trembles and collapses at the burst;
//   - `fadeInWhite`: a white flash sprite (clear while the sphere charges);
//   - `expanders`: the shells, which pop at the burst and vanish at the collapse;
//   - `scaleAndFaders`: particle nodes, which stop emitting and swell at the burst.
// The component does nothing by itself.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class KirbySphereController final : public engine::Component {
public:
    engine::Ref<engine::SceneNode> shrinkers;
    engine::Ref<engine::SpriteRenderer> fadeInWhite;
    std::vector<engine::Ref<engine::SceneNode>> expanders;
    std::vector<engine::Ref<engine::SceneNode>> scaleAndFaders;

    static void Reflect(engine::Fields<KirbySphereController>& f) {
        f.Add("shrinkers", &KirbySphereController::shrinkers)
            .Add("fadeInWhite", &KirbySphereController::fadeInWhite)
            .Add("expanders", &KirbySphereController::expanders)
            .Add("scaleAndFaders", &KirbySphereController::scaleAndFaders);
    }
};

}  // namespace game
