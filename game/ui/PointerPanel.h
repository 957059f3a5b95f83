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

    // Arrows at one edge closer than this (pixels, along the edge) are spread apart.
    static constexpr float ARROW_SPACING = 80.0f;

    void Awake() override;
    // The arrows show only in play: over the main menu or an end-level screen they would
    // sit on the interface.
    void Update() override;
    // After the arrows have placed themselves: those shown at the same edge move apart
    // along it, each still pointing at its enemy.
    void LateUpdate() override;

    // Spreads points on a line (any order) so that no two are closer than `spacing`,
    // each group of crowded ones centred where its points were, all kept within
    // [lo, hi] while there is room; the order along the line is kept.
    static void SpreadApart(std::vector<float>& along, float spacing, float lo, float hi);

    // A new arrow that tracks `ownerObject` in `color` (without an owner it keeps the
    // template's place and scale and never moves).
    PointerArrow* RegisterArrowFor(engine::SceneNode* ownerObject, engine::Color color);
    // Destroys every arrow.
    void ResetPointerArrows();

private:
    bool shown_ = true;
    std::vector<PointerArrow*> edge_;
    std::vector<float> along_;

public:
    static void Reflect(engine::Fields<PointerPanel>& f) {
        f.Add("pointerArrowPrefab", &PointerPanel::pointerArrowPrefab);
    }
};

}  // namespace game
