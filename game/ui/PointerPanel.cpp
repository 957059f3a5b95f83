/*
 * Creates the arrows, keeps references to them and switches them on or off as play begins and
 * ends. Update acts when the game state crosses into or out of InGame, and shown_ carries that
 * result to arrows registered in between.
 */
#include "game/ui/PointerPanel.h"

#include "engine/core/Scene.h"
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
    if (inPlay == shown_) return;
    shown_ = inPlay;
    for (const engine::Ref<PointerArrow>& arrow : pointerArrows)
        if (arrow) arrow->Object().SetActive(inPlay);
}

PointerArrow* PointerPanel::RegisterArrowFor(engine::SceneNode* ownerObject, engine::Color color) {
    if (!pointerArrowPrefab) throw engine::MissingReference("the pointer panel has no arrow template");
    engine::SceneObject& o = Scene().Instantiate(*pointerArrowPrefab, &Object());
    auto* arrow = o.GetComponent<PointerArrow>();
    if (!arrow) throw engine::MissingReference("the pointer arrow template has no PointerArrow");
    arrow->SetOwner(ownerObject, color);
    // A new arrow takes the current visibility here, since Update would not touch it until the
    // next change.
    o.SetActive(shown_);
    pointerArrows.emplace_back(arrow);
    return arrow;
}

void PointerPanel::ResetPointerArrows() {
    for (const engine::Ref<PointerArrow>& arrow : pointerArrows)
        if (arrow) Scene().Destroy(arrow->Object());
    // The references are dropped too, so the next registration starts from an empty list.
    pointerArrows.clear();
}

}  // namespace game
