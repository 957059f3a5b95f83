#pragma once
// The interface panel that holds the off-screen arrows, one per spawned enemy. The
// scene's one panel is `control`, set when it is created.
#include <vector>

#include "engine/core/Component.h"
#include "engine/assets/ResourceFields.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "game/ui/PointerArrow.h"

namespace game {

class PointerPanel final : public engine::Component {
public:
    static engine::Ref<PointerPanel> control;

    engine::Res<engine::Template> pointerArrowPrefab;
    // The arrows made since the last reset, in creation order.
    std::vector<engine::Ref<PointerArrow>> pointerArrows;

    void Awake() override;
    // The arrows show only in play: over the main menu or an end-level screen they would
    // sit on the interface.
    void Update() override;

    // A new arrow that tracks `ownerObject` in `color` (without an owner it keeps the
    // template's place and scale and never moves).
    PointerArrow* RegisterArrowFor(engine::SceneNode* ownerObject, engine::Color color);
    // Destroys every arrow.
    void ResetPointerArrows();

private:
    bool shown_ = true;

public:
    static void Reflect(engine::Fields<PointerPanel>& f) {
        f.Add("pointerArrowPrefab", &PointerPanel::pointerArrowPrefab);
    }
};

}  // namespace game
