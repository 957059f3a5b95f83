/*
 * Creates the arrows, shows them only in play and keeps those on one screen edge from stacking.
 * RegisterArrowFor adds to pointerArrows, Update switches the whole list when play starts or
 * stops, and LateUpdate sorts the active arrows by edge and passes their places to SpreadApart.
 * The spread is worked out afresh each frame from the places the arrows took in their own Update,
 * so nothing accumulates from one frame to the next.
 */
#include "game/ui/PointerPanel.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "game/core/GameState.h"
#include "game/core/GameplayManager.h"
#include "game/core/RootManager.h"

namespace game {

engine::Ref<PointerPanel> PointerPanel::control;

void PointerPanel::Awake() {
    control = this;
}

void PointerPanel::Update() {
    const GameplayManager* flow = RootManager::gameplayManager.Get();
    if (!flow) return;  // a panel outside the game (tests, showcases) always shows
    const bool inPlay = flow->gameState == GameState::InGame;
    // The list is touched only when play starts or stops, so shown_ must match what the arrows
    // were last set to.
    if (inPlay == shown_) return;
    shown_ = inPlay;
    for (const engine::Ref<PointerArrow>& arrow : pointerArrows)
        if (arrow) arrow->Object().SetActive(inPlay);
}

void PointerPanel::SpreadApart(std::vector<float>& along, float spacing, float lo, float hi) {
    const size_t n = along.size();
    if (n < 2) return;
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    // Only the indices are sorted. Results go back to each point's own slot, so LateUpdate can
    // still pair along_[i] with edge_[i].
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return along[a] < along[b]; });
    // Groups of consecutive points (in order), each laid out `spacing` apart about the
    // mean of its points; groups that then overlap merge, until none do.
    struct Group {
        size_t first, count;
        double sum;
        float start;  // where its first point goes
    };
    std::vector<Group> groups;
    for (size_t k = 0; k < n; ++k) {
        const float v = along[order[k]];
        groups.push_back({k, 1, v, v});
        // A merged group is wider and may now reach the one before it, so the check repeats
        // backwards. With spacing 80, points 100 and 120 merge about their mean 110 and start at
        // 70, giving 70 and 150; a point at 500 stays alone.
        while (groups.size() > 1) {
            Group& b = groups.back();
            Group& a = groups[groups.size() - 2];
            // The small tolerance keeps groups that are exactly one spacing apart from merging
            // through rounding.
            if (a.start + float(a.count) * spacing <= b.start + 1e-4f) break;
            a.count += b.count;
            // The sum holds the original points, not the spread ones, so the centre does not drift
            // as groups merge. It is read before pop_back, which ends the life of b.
            a.sum += b.sum;
            groups.pop_back();
            Group& m = groups.back();
            const float width = float(m.count - 1) * spacing;
            m.start = float(m.sum / double(m.count)) - 0.5f * width;
        }
    }
    // Inside [lo, hi]: groups at the ends pushed in, the rest keeping clear of them.
    float floor = lo;
    for (Group& g : groups) {
        g.start = std::max(g.start, floor);
        floor = g.start + float(g.count) * spacing;
    }
    float ceiling = hi;
    for (size_t gi = groups.size(); gi-- > 0;) {
        Group& g = groups[gi];
        const float width = float(g.count - 1) * spacing;
        // The last point of a group may not pass the ceiling: 1000 and 1020 with hi 1030 start at
        // 970 and are pulled back to 950 and 1030. When the room runs out lo wins, so 60 and 70 in
        // [50, 100] become 50 and 130.
        g.start = std::max(lo, std::min(g.start, ceiling - width));
        ceiling = g.start - spacing;
    }
    for (const Group& g : groups)
        for (size_t j = 0; j < g.count; ++j) along[order[g.first + j]] = g.start + float(j) * spacing;
}

void PointerPanel::LateUpdate() {
    const float w = float(Scene().Service<engine::Screen>().Width());
    const float h = float(Scene().Service<engine::Screen>().Height());
    const float m = PointerArrow::EDGE_MARGIN;
    const float eps = 0.5f;
    // Left, right, bottom, top: the arrows shown there, and their places along it.
    for (int edge = 0; edge < 4; ++edge) {
        // Both lists are scratch space refilled for each edge; as members they keep their capacity
        // between frames.
        edge_.clear();
        along_.clear();
        for (const engine::Ref<PointerArrow>& ref : pointerArrows) {
            PointerArrow* arrow = ref.Get();
            if (!arrow || !arrow->isActive || !arrow->Object().ActiveInHierarchy()) continue;
            const engine::Vec2 p = arrow->Position();
            // Left and right take the corners, since bottom and top exclude them. An arrow
            // therefore belongs to one edge at most and is not moved twice in a frame.
            const bool left = p.x <= m + eps, right = p.x >= w - m - eps;
            const bool bottom = !left && !right && p.y <= m + eps;
            const bool top = !left && !right && p.y >= h - m - eps;
            const bool here = (edge == 0 && left) || (edge == 1 && right) || (edge == 2 && bottom) || (edge == 3 && top);
            if (!here) continue;
            edge_.push_back(arrow);
            along_.push_back(edge < 2 ? p.y : p.x);
        }
        if (edge_.size() < 2) continue;
        // Side edges spread over the height, the others over the width. A height of 1080 leaves 50
        // to 1030, room for 13 arrows at 80 apart.
        SpreadApart(along_, ARROW_SPACING, m, (edge < 2 ? h : w) - m);
        for (size_t i = 0; i < edge_.size(); ++i) {
            const engine::Vec2 p = edge_[i]->Position();
            edge_[i]->SlideTo(edge < 2 ? engine::Vec2(p.x, along_[i]) : engine::Vec2(along_[i], p.y));
        }
    }
}

PointerArrow* PointerPanel::RegisterArrowFor(engine::SceneNode* ownerObject, engine::Color color) {
    if (!pointerArrowPrefab) throw engine::MissingReference("the pointer panel has no arrow template");
    engine::SceneObject& o = Scene().Instantiate(*pointerArrowPrefab, &Object());
    auto* arrow = o.GetComponent<PointerArrow>();
    if (!arrow) throw engine::MissingReference("the pointer arrow template has no PointerArrow");
    arrow->SetOwner(ownerObject, color);
    // Update acts only on a change, so an arrow made outside play has to be hidden here or it
    // would stay visible until play next stops.
    o.SetActive(shown_);
    pointerArrows.emplace_back(arrow);
    return arrow;
}

void PointerPanel::ResetPointerArrows() {
    for (const engine::Ref<PointerArrow>& arrow : pointerArrows)
        if (arrow) Scene().Destroy(arrow->Object());
    pointerArrows.clear();
}

}  // namespace game
