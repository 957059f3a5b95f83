/*
 * Draws an interface element through a mesh builder, with its optional drop shadow as an extra
 * pass. Graphic and Shadow each set the link between them when enabled, so either may be enabled
 * first.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {

RectTransform& Graphic::Rect() const {
    auto* r = GetComponent<RectTransform>();
    if (!r) throw std::logic_error("the interface element '" + Object().Name() + "' has no RectTransform");
    return *r;
}

Canvas* Graphic::GetCanvas() const {
    return Object().GetComponentInParent<Canvas>();
}

void Graphic::Draw(UiMeshBuilder& builder) {
    builder.SetMaterial(material_.Get());
    if (Shadow* s = shadow_.Get(); s && s->IsActiveAndEnabled()) {
        // The shadow goes first so the graphic covers it; without the reset, the second Populate
        // would be shadow too.
        builder.SetShadow(true, s->effectDistance, s->effectColor);
        Populate(builder);
        builder.SetShadow(false);
    }
    Populate(builder);
}

void Graphic::Awake() {
    (void)Rect();
}

void Graphic::OnEnable() {
    shadow_ = GetComponent<Shadow>();
}

void Shadow::OnEnable() {
    if (auto* g = GetComponent<Graphic>()) g->shadow_ = this;
}

}  // namespace engine::ui
