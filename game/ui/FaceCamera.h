#pragma once
// A billboard for world-space labels, bars and rings: every frame its node turns to
// the main camera. The visible face of such a label points backwards (-Z) in its
// template, so after looking at the camera the node turns a further 180 degrees
// about its own up axis.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class FaceCamera final : public engine::Component {
public:
    void Update() override;

    static void Reflect(engine::Fields<FaceCamera>&) {}
};

}  // namespace game
