/*
 * Starts the prompt's pop-in, the text's endless swell and a looping finger-and-flash sequence,
 * after which the tweens run on their own.
 */
#include "game/ui/TapTapController.h"

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"

namespace game {

void TapTapController::Start() {
    engine::TweenManager& tweens = Scene().Tweens();
    tweens.Scale(Node(), 1.0f, 0.15f).From(0.0f);
    fingerFxImg->SetAlpha(0.0f);
    tweens.Scale(text->Node(), 1.25f, 0.75f).From(1.0f).SetLoops(-1, engine::LoopType::Yoyo);
    engine::SceneNode& finger = fingerImg->Node();
    tweens.NewSequence()
        .Append(tweens.LocalRotate(finger, engine::Vec3(0.0f), 0.1f))
        .Append(engine::ui::TweenAlpha(tweens, *fingerFxImg, 1.0f, 0.1f))
        .Append(engine::ui::TweenAlpha(tweens, *fingerFxImg, 1.0f, 0.05f))
        .Append(tweens.LocalRotate(finger, engine::Vec3(0, 0, -45), 0.1f))
        .Join(engine::ui::TweenAlpha(tweens, *fingerFxImg, 0.0f, 0.25f))
        .SetLoops(-1, engine::LoopType::Restart)
        .SetTarget(*this);
}

}  // namespace game
