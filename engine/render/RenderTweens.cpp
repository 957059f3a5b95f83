#include "engine/render/RenderTweens.h"

namespace engine {

// The material is looked up on every step rather than captured: a renderer may swap
// its instance (SetSharedMaterial) while the tween runs.
Tween TweenColor(TweenManager& tweens, Renderer& renderer, std::string_view property, Color to, float seconds,
                 int index) {
    Renderer* r = &renderer;
    return tweens
        .To([r, property, index] { return r->GetMaterial(index).GetColor(property); },
            [r, property, index](Color c) { r->GetMaterial(index).SetColor(property, c); }, to, seconds)
        .SetTarget(renderer);
}

Tween TweenColor(TweenManager& tweens, Renderer& renderer, Color to, float seconds, int index) {
    return TweenColor(tweens, renderer, "_BaseColor", to, seconds, index);
}

Tween TweenFloat(TweenManager& tweens, Renderer& renderer, std::string_view property, float to, float seconds,
                 int index) {
    Renderer* r = &renderer;
    return tweens
        .To([r, property, index] { return r->GetMaterial(index).GetFloat(property); },
            [r, property, index](float v) { r->GetMaterial(index).SetFloat(property, v); }, to, seconds)
        .SetTarget(renderer);
}

}  // namespace engine
