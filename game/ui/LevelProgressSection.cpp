/*
 * Fades the level progress section in and out and keeps its race position text current. Init
 * activates the section and reports the entry to the manager, at once or when a fade ends; Kill
 * deactivates it only after its fade. The section's active flag guards all three methods: Init
 * works only while it is off, Kill and UpdateRacingPos only while it is on. Init's callbacks hold
 * this object, so it must outlive those tweens.
 */
#include "game/ui/LevelProgressSection.h"

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTweens.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UiLookup.h"

namespace game {

using engine::SceneObject;
using engine::ui::Image;
using engine::ui::Text;
using namespace ui_lookup;

void LevelProgressSection::Init() {
    SceneObject& section = *section_;
    if (section.ActiveSelf()) return;
    section.SetActive(true);
    auto& tweens = ui_.Scene().Tweens();
    auto recordInGame = [this] { ui_.EndEntry(UIState::InGame); };
    switch (gameType_) {
        case game::GameType::None:
            recordInGame();
            break;
        case game::GameType::Race:
            engine::ui::TweenAlpha(tweens, GraphicOf(Descendant(section, "RaceTypeLevelText")), 1.0f, 0.55f)
                .OnComplete(recordInGame);
            break;
        case game::GameType::Normal: {
            engine::ui::Slider* bar = ui_._levelProgressBar.Get();
            if (bar) bar->SetValue(bar->minValue);
            Text& levelText = TextIn(Descendant(section, "CurrentLevelBox"));
            levelText.SetText(std::to_string(ui_.CurrentLevel()));
            ui_.BeginEntry();
            engine::ui::TweenAlpha(tweens, levelText, 1.0f, 0.55f).OnComplete(recordInGame);
            // Slightly shorter than the number's fade, so the pictures are fully in when the entry
            // ends.
            for (Image* picture : section.GetComponentsInChildren<Image>(true))
                engine::ui::TweenAlpha(tweens, *picture, 1.0f, 0.5f);
            break;
        }
        default:
            OutOfRange("GameType", int(gameType_));
    }
}

void LevelProgressSection::Kill() {
    SceneObject& section = *section_;
    if (!section.ActiveSelf()) return;
    auto& tweens = ui_.Scene().Tweens();
    engine::Ref<SceneObject> sectionRef(section);
    for (Text* text : section.GetComponentsInChildren<Text>(true))
        engine::ui::TweenAlpha(tweens, *text, 0.0f, 0.5f).OnComplete([sectionRef] {
            // Runs once for each text, and the repeats change nothing. The pictures' fades last as
            // long as the texts'.
            if (sectionRef) sectionRef->SetActive(false);
        });
    for (Image* picture : section.GetComponentsInChildren<Image>(true))
        engine::ui::TweenAlpha(tweens, *picture, 0.0f, 0.5f);
}

void LevelProgressSection::UpdateRacingPos(int playerPos) {
    SceneObject& section = *section_;
    if (!section.ActiveSelf() || gameType_ != game::GameType::Race) return;
    const char* suffix = playerPos == 1 ? "st" : playerPos == 2 ? "nd" : playerPos == 3 ? "rd" : "th";
    const std::string text = "<size=55>" + std::to_string(playerPos) + "</size><size=9> </size>" + suffix;
    SceneObject& race = Descendant(section, "RaceTypeLevelText");
    Text& label = ComponentOf<Text>(race, "text");
    if (label.GetText() == text) return;
    auto& tweens = ui_.Scene().Tweens();
    // Finishing a running pop first brings the node to its resting scale; otherwise the next line
    // would read a scale midway through and take it as the end value.
    tweens.Complete(race.Node());
    tweens.Scale(race.Node(), race.Node().LocalScale(), 0.35f).From(engine::Vec3(1.5f));
    label.SetText(text);
}

}  // namespace game
