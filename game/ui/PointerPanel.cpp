#include "game/ui/PointerPanel.h"

#include "engine/core/Scene.h"

namespace game {

engine::Ref<PointerPanel> PointerPanel::control;

void PointerPanel::Awake() {
    control = this;
}

PointerArrow* PointerPanel::RegisterArrowFor(engine::SceneNode* ownerObject, engine::Color color) {
    if (!pointerArrowPrefab) throw engine::MissingReference("the pointer panel has no arrow template");
    engine::SceneObject& o = Scene().Instantiate(*pointerArrowPrefab, &Object());
    auto* arrow = o.GetComponent<PointerArrow>();
    if (!arrow) throw engine::MissingReference("the pointer arrow template has no PointerArrow");
    arrow->SetOwner(ownerObject, color);
    pointerArrows.emplace_back(arrow);
    return arrow;
}

void PointerPanel::ResetPointerArrows() {
    for (const engine::Ref<PointerArrow>& arrow : pointerArrows)
        if (arrow) Scene().Destroy(arrow->Object());
    pointerArrows.clear();
}

}  // namespace game
