#include "game/ui/LabelSpacing.h"

#include <algorithm>
#include <numeric>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/character/NameController.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/enemies/Enemy.h"

namespace game {

namespace {

// Half the height and half the width of a name label (the flag and a name of usual
// length) about its origin, world units at the character's scale 1.
constexpr float NAME_HALF_HEIGHT = 0.22f;
constexpr float NAME_HALF_WIDTH = 0.85f;

bool Meet(const LabelBox& a, float liftA, const LabelBox& b, float liftB, float gap) {
    return a.left < b.right && b.left < a.right && a.bottom + liftA < b.top + liftB + gap &&
           b.bottom + liftB < a.top + liftA + gap;
}

}  // namespace

float EdgeShift(const engine::Camera& view, float left, float right, float y, float margin) {
    const float middle = 0.5f * (left + right), half = 0.5f * (right - left);
    const engine::Vec3 v = view.WorldToViewportPoint({middle, y, 0.0f});
    if (v.z <= 0.0f || half <= 0.0f) return 0.0f;
    // The view's sides at the labels' depth and height, in world X.
    const float lo = view.ViewportToWorldPoint({0.0f, v.y, v.z}).x + margin;
    const float hi = view.ViewportToWorldPoint({1.0f, v.y, v.z}).x - margin;
    if (hi - lo < 2.0f * half) return 0.0f;  // wider than the view: nothing to win
    float shift = 0.0f;
    if (left < lo) shift = lo - left;
    if (right > hi) shift = hi - right;
    // Only a label whose character is on screen comes in; one far off goes with it.
    return std::clamp(shift, -half, half);
}

void SpreadLabels(std::span<const LabelBox> boxes, float gap, std::vector<float>& lift,
                  std::vector<size_t>& order) {
    lift.assign(boxes.size(), 0.0f);
    order.resize(boxes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Ties go by index, so the order is the same every frame.
    std::sort(order.begin(), order.end(), [&boxes](size_t a, size_t b) {
        if (boxes[a].fixed != boxes[b].fixed) return boxes[a].fixed;
        if (boxes[a].bottom != boxes[b].bottom) return boxes[a].bottom < boxes[b].bottom;
        return a < b;
    });
    // The boxes placed so far are those before k in `order`.
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        if (boxes[i].fixed) continue;
        // Rise above whatever it meets, then look again: the new place may meet another.
        // Each rise clears one placed box for good, so this ends within that many rounds.
        bool moved = true;
        for (size_t round = 0; moved && round <= k; ++round) {
            moved = false;
            for (size_t j = 0; j < k; ++j) {
                const size_t p = order[j];
                if (!Meet(boxes[i], lift[i], boxes[p], lift[p], gap)) continue;
                const float clear = boxes[p].top + lift[p] + gap - boxes[i].bottom;
                if (clear > lift[i]) {
                    lift[i] = clear;
                    moved = true;
                }
            }
        }
    }
}

std::vector<float> SpreadLabels(std::span<const LabelBox> boxes, float gap) {
    std::vector<float> lifts;
    std::vector<size_t> order;
    SpreadLabels(boxes, gap, lifts, order);
    return lifts;
}

void LabelSpacing::LateUpdate() {
    const engine::Ref<GameplayManager> gmRef = gameplayManager();
    GameplayManager* gm = gmRef.Get();
    if (!gm) return;
    characters_.clear();
    const auto add = [this](CharMovement* m) {
        if (m && (m->charHp || m->nameLabel)) characters_.push_back(m);  // a label to place
    };
    if (gm->player) add(gm->player->movement.Get());
    for (const engine::Ref<Enemy>& e : gm->enemies)
        if (e) add(e->movement.Get());
    boxes_.clear();
    for (size_t i = 0; i < characters_.size(); ++i) {
        const CharMovement& m = *characters_[i];
        const HPBarController* bar = m.charHp.Get();
        LabelBox box;
        box.fixed = m.isPlayer;
        const engine::Vec3 at = m.Node().Position();
        float halfWidth = 0.0f;
        if (bar) {
            const auto* rect = bar->Object().GetComponent<engine::ui::RectTransform>();
            const engine::Vec3 scale = bar->Node().LossyScale();
            const engine::Vec2 size = rect ? rect->Size() * engine::Vec2(scale) : engine::Vec2(0.0f);
            halfWidth = size.x * 0.5f;
            box.bottom = at.y + bar->posOffset - size.y * 0.5f;
            box.top = at.y + bar->posOffset + size.y * 0.5f;
        } else {
            box.bottom = box.top = at.y + m.nameLabelRestY * m.Node().LossyScale().y;
        }
        if (m.nameLabel) {
            const float scale = m.Node().LossyScale().y;
            box.top = std::max(box.top, at.y + (m.nameLabelRestY + NAME_HALF_HEIGHT) * scale);
            // The name as laid out (a long one is wide), else a name of usual length.
            const auto* name = m.nameLabel->Object().GetComponent<NameController>();
            const float nameHalf = name && name->halfWidth > 0.0f ? name->halfWidth : NAME_HALF_WIDTH;
            halfWidth = std::max(halfWidth, nameHalf * scale);
        }
        box.left = at.x - halfWidth;
        box.right = at.x + halfWidth;
        boxes_.push_back(box);
    }
    SpreadLabels(boxes_, gap, lifts_, order_);
    const float follow = std::min(1.0f, Time().deltaTime * glideRate);
    const engine::Camera* view = engine::Camera::Main(Scene());
    for (size_t i = 0; i < characters_.size(); ++i) {
        CharMovement& m = *characters_[i];
        m.labelLift += (lifts_[i] - m.labelLift) * follow;
        if (std::abs(lifts_[i] - m.labelLift) < 1e-3f) m.labelLift = lifts_[i];
        // Beside an edge of the view the labels move in, to stay whole on screen.
        const LabelBox& box = boxes_[i];
        const float y = 0.5f * (box.bottom + box.top) + m.labelLift;
        m.labelShift = view ? EdgeShift(*view, box.left, box.right, y, edgeMargin) : 0.0f;
    }
}

}  // namespace game
