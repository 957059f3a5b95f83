/*
 * Shows and hides the main menu's row of level boxes, and dims the background behind a panel. Init
 * works out which levels the boxes stand for, dresses each as completed, current or next, and
 * starts the fades and endless loops; Kill fades the row out and stops the skull's and the shine's
 * loops. Both pairs of methods use their object's active flag as the guard, and it goes off only
 * when the fade-out ends, so a call to show again during that fade does nothing. Callbacks that
 * outlast the call hold Refs and test them, since the objects may be gone by then.
 */
#include "game/ui/LevelRowSection.h"

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTweens.h"
#include "game/ui/ControlsHintSection.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UiLookup.h"

namespace game {

using engine::SceneObject;
using engine::ui::Image;
using engine::ui::Text;
using namespace ui_lookup;

void LevelRowSection::Init() {
    SceneObject& row = *objects_.row;
    if (row.ActiveSelf()) return;
    auto& tweens = ui_.Scene().Tweens();
    // In 64 bits: saved levels reach the ends of the 32-bit range.
    constexpr int64_t count = GUIManager::LevelCount;
    const int64_t level = ui_.CurrentLevel();
    // The current level's box in the row, counted from 1: with five boxes level 7 gives 2, and
    // level 10 gives 5, not 0.
    const int64_t place = level % count == 0 ? count : level % count;
    // Levels 1-5 show the first group, 6-10 the second, ... (floor division, also below 1).
    const int64_t group = (level - 1) >= 0 ? (level - 1) / count : -((count - level) / count);
    // With five boxes, level 7 gives group 1 and base 5, so the boxes read 6 to 10; level 0 gives
    // group -1 and base -5, so they read -4 to 0.
    const int64_t base = count * group;
    int completed = 0;
    SceneObject& skull = Descendant(row, "Level5SkullIcon");
    for (int i = 1; i <= count; ++i) {
        SceneObject& box = Descendant(row, "LevelBox" + std::to_string(i));
        Image& picture = ImageOf(box);
        Text& number = TextIn(box);
        const int64_t n = base + i;
        number.SetText(std::to_string(n));
        engine::ui::TweenAlpha(tweens, picture, 1.0f, GUIManager::LevelsAnimDuration);
        engine::ui::TweenAlpha(tweens, number, 1.0f, GUIManager::LevelsAnimDuration);
        // Kill leaves the current box's endless pulse alone, so it is ended here before the scale
        // is set; otherwise it could go on driving a box that is no longer the current one.
        tweens.Rewind(box.Node());
        tweens.Kill(box.Node());
        box.Node().SetLocalScale(engine::Vec3(1.0f));
        if (n < level) {
            picture.SetSprite(objects_.completedSprite);
            box.Node().SetLocalScale(engine::Vec3(0.85f));
            ++completed;
        } else if (n > level) {
            picture.SetSprite(objects_.nextSprite);
        } else {
            picture.SetSprite(objects_.currentSprite);
            tweens.Scale(box.Node(), 1.15f, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
        }
        // Keys show on the second and fourth box while the player has not passed them.
        if (GUIManager::KeysLevelsActive && i % GUIManager::KeyLevelsDivider == 0 && i >= place &&
            i % count != 0)
            engine::ui::TweenAlpha(tweens,
                                   GraphicOf(Descendant(row, "Level" + std::to_string(i) + "KeyIcon")), 1.0f,
                                   GUIManager::LevelsAnimDuration);
    }
    if (GUIManager::BossLevelActive && level % count == 0)
        tweens.Scale(skull.Node(), 0.85f, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
    row.SetActive(true);
    engine::ui::TweenAlpha(tweens, GraphicOf(skull), 1.0f, GUIManager::LevelsAnimDuration);
    SceneObject& progress = Descendant(row, "LevelProgress");
    // With five boxes, level 7 has one completed box and sets 20; level 10 has four and sets 80.
    ComponentOf<engine::ui::Slider>(progress, "slider").SetValue(20.0f * float(completed));
    SceneObject& shine = Descendant(row, "ShineEffect");
    tweens
        .LocalRotate(shine.Node(), engine::Vec3(0.0f, 0.0f, -360.0f), 5.0f, engine::RotateMode::FastBeyond360)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);
    // Opened before the fade whose callback closes it. The shine's fade lasts as long as those of
    // the boxes and numbers, so the entry ends when they are in.
    ui_.BeginEntry();
    engine::ui::TweenAlpha(tweens, GraphicOf(shine), 1.0f, GUIManager::LevelsAnimDuration).OnComplete([this] {
        ui_.EndEntry(UIState::MainMenu);
    });
    engine::Ref<SceneObject> progressRef(progress);
    const float half = GUIManager::LevelsAnimDuration / 2.0f;
    // The chest takes the first half of the duration and the progress bar's growth the second.
    // Kill shrinks that bar to 0, so it has to grow back here.
    engine::ui::TweenAlpha(tweens, GraphicOf(Descendant(row, "ChestIcon")), 1.0f, half)
        .OnComplete([this, progressRef, half] {
            if (progressRef) ui_.Scene().Tweens().Scale(progressRef->Node(), 1.0f, half);
        });
}

void LevelRowSection::Kill() {
    SceneObject& row = *objects_.row;
    if (!row.ActiveSelf()) return;
    auto& tweens = ui_.Scene().Tweens();
    const float fade = GUIManager::LevelsAnimDuration / 2.0f;
    engine::Ref<SceneObject> skull(Descendant(row, "Level5SkullIcon"));
    engine::ui::TweenAlpha(tweens, GraphicOf(*skull), 0.0f, fade).OnComplete([this, skull] {
        if (skull) {
            // Init resets the scale of the boxes but not of the skull, so its pulse is rewound
            // before it is killed; a bare Kill could leave the skull at a scale midway.
            ui_.Scene().Tweens().Rewind(skull->Node());
            ui_.Scene().Tweens().Kill(skull->Node());
        }
        if (SceneObject* hint = ui_.ControlsHint().Section()) hint->SetActive(false);
    });
    engine::Ref<SceneObject> shine(Descendant(row, "ShineEffect"));
    engine::ui::TweenAlpha(tweens, GraphicOf(*shine), 0.0f, fade).OnComplete([this, shine] {
        if (shine) ui_.Scene().Tweens().Kill(shine->Node());
    });
    for (int i = 1; i <= GUIManager::LevelCount; ++i) {
        // The last box has no key icon to fade, which matches the i % count test in Init.
        if (i != GUIManager::LevelCount)
            engine::ui::TweenAlpha(
                tweens, GraphicOf(Descendant(row, "Level" + std::to_string(i) + "KeyIcon")), 0.0f, fade);
        SceneObject& box = Descendant(row, "LevelBox" + std::to_string(i));
        engine::ui::TweenAlpha(tweens, ImageOf(box), 0.0f, fade);
        engine::ui::TweenAlpha(tweens, TextIn(box), 0.0f, fade);
    }
    tweens.Scale(Descendant(row, "LevelProgress").Node(), 0.0f, GUIManager::LevelsAnimDuration / 4.0f);
    engine::Ref<SceneObject> rowRef(row);
    // No fade in this method lasts longer than this one, so its end is used to hide the whole row.
    engine::ui::TweenAlpha(tweens, GraphicOf(Descendant(row, "ChestIcon")), 0.0f, fade).OnComplete([rowRef] {
        if (rowRef) rowRef->SetActive(false);
    });
}

void LevelRowSection::DoDimBg(std::function<void()> doOnComplete) {
    SceneObject& panel = *objects_.dimPanel;
    // With the panel already active this returns without calling doOnComplete, so a caller can't
    // count on the callback to go on.
    if (panel.ActiveSelf()) return;
    panel.SetActive(true);
    engine::ui::TweenAlpha(ui_.Scene().Tweens(), GraphicOf(panel), GUIManager::DimAmount,
                           GUIManager::DimDuration)
        .OnComplete([doOnComplete = std::move(doOnComplete)] {
            if (doOnComplete) doOnComplete();
        });
}

void LevelRowSection::KillDimBg() {
    SceneObject& panel = *objects_.dimPanel;
    if (!panel.ActiveSelf()) return;
    engine::Ref<SceneObject> panelRef(panel);
    engine::ui::TweenAlpha(ui_.Scene().Tweens(), GraphicOf(panel), 0.0f, GUIManager::DimDuration)
        .OnComplete([panelRef] {
            if (panelRef) panelRef->SetActive(false);
        });
}

}  // namespace game
