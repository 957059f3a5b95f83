#pragma once
// The level row of the main menu ("LevelsSection"): five boxes for the current group of
// five levels (finished ones marked, the current one pulsing, keys on the second and
// fourth box, a skull on the boss level), a chest with a turning shine and a progress
// slider. Also the dimming panel ("DIMBg"). Built by the interface manager in its Awake
// with the objects and box pictures it found; reads the manager's level number and
// controls hint, and its entry records the main menu through the manager when it ends.
#include <functional>

#include "engine/assets/ResourceFields.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

namespace engine {
class SceneObject;
}

namespace game {

class GUIManager;

class LevelRowSection {
public:
    // What the row shows: its object, the dimming panel and the box pictures.
    struct Objects {
        engine::Ref<engine::SceneObject> row, dimPanel;
        engine::Res<engine::ui::Sprite> completedSprite, nextSprite, currentSprite;
    };
    LevelRowSection(GUIManager& ui, Objects objects) : ui_(ui), objects_(std::move(objects)) {}

    // The row in: boxes for the manager's current level. Holds the interface's
    // transition for the 0.25 s of the shine's fade, then records MainMenu. Does nothing
    // while the row is shown.
    void Init();
    // The row out (0.125 s); it hides the controls hint when the skull has faded.
    void Kill();
    // The dimming panel in (alpha 0.5 over 0.25 s, then `doOnComplete`) and out.
    void DoDimBg(std::function<void()> doOnComplete);
    void KillDimBg();

    const Objects& Shown() const { return objects_; }

private:
    GUIManager& ui_;
    Objects objects_;
};

}  // namespace game
