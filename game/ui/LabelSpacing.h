#pragma once
// Keeps the characters' labels (a health bar with the name above it) from covering each
// other when characters stand close, and whole on screen beside its edges: the player's stay where they are, and any other
// group that would overlap one already placed rises above it, gliding there and back
// down once there is room again. Labels only ever rise, so none slides into the head
// it belongs to. The side view puts every label in one plane: boxes are compared in
// world X and Y.
//
// On the object of the GameplayManager; works in LateUpdate, for the next frame's labels
// (CharMovement places them from its labelLift).
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {
class Camera;
}

namespace game {

class CharMovement;

// A label group's box in world units, as placed without any lift.
struct LabelBox {
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    bool fixed = false;  // never lifted: the player's
};

// How far (world units, 0 or more) each box must rise so that no two overlap, with
// `gap` between a box and one it clears, into `lifts` (one per box). Fixed boxes are
// placed first, the others from the lowest up, each above every box placed before it
// that it would meet. `order` is working space, kept by the caller so that a frame's
// pass allocates nothing once warm.
void SpreadLabels(std::span<const LabelBox> boxes, float gap, std::vector<float>& lifts,
                  std::vector<size_t>& order);
std::vector<float> SpreadLabels(std::span<const LabelBox> boxes, float gap);

// How far (world X) labels spanning `left`..`right` at height `y` must move to lie whole
// inside the view of `view`, `margin` world units in from its sides: 0 when they do, and
// never more than half their width (a character far off screen keeps its labels).
float EdgeShift(const engine::Camera& view, float left, float right, float y, float margin);

class LabelSpacing final : public engine::Component {
public:
    float gap = 0.08f;        // world units between groups
    float glideRate = 10.0f;  // 1/s: how fast a label closes on where it should be
    float edgeMargin = 0.15f; // world units kept between a label and the view's side

    void LateUpdate() override;

    static void Reflect(engine::Fields<LabelSpacing>& f) {
        f.Add("gap", &LabelSpacing::gap)
            .Add("glideRate", &LabelSpacing::glideRate)
            .Add("edgeMargin", &LabelSpacing::edgeMargin);
    }

private:
    std::vector<CharMovement*> characters_;
    std::vector<LabelBox> boxes_;
    std::vector<float> lifts_;
    std::vector<size_t> order_;
};

}  // namespace game
