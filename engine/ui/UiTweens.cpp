/*
 * Each function hands the tween manager a getter, a setter, an end value and a duration, then
 * names the component as the target. The lambdas keep a raw pointer to that component, so the
 * target link is what ties the tween's life to it.
 */
#include "engine/ui/UiTweens.h"

namespace engine::ui {

Tween TweenColor(TweenManager& tweens, Graphic& graphic, Color to, float seconds) {
    Graphic* g = &graphic;
    return tweens.To([g] { return g->color; }, [g](Color c) { g->color = c; }, to, seconds)
        .SetTarget(graphic);
}

Tween TweenAlpha(TweenManager& tweens, Graphic& graphic, float to, float seconds) {
    Graphic* g = &graphic;
    // Only the alpha channel is written, so a colour change made elsewhere during the fade keeps
    // its red, green and blue.
    return tweens.To([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, to, seconds)
        .SetTarget(graphic);
}

Tween TweenFillAmount(TweenManager& tweens, Image& image, float to, float seconds) {
    Image* i = &image;
    return tweens.To([i] { return i->FillAmount(); }, [i](float f) { i->SetFillAmount(f); }, to, seconds)
        .SetTarget(image);
}

Tween TweenSliderValue(TweenManager& tweens, Slider& slider, float to, float seconds) {
    Slider* s = &slider;
    return tweens.To([s] { return s->Value(); }, [s](float v) { s->SetValue(v); }, to, seconds)
        .SetTarget(slider);
}

}  // namespace engine::ui
