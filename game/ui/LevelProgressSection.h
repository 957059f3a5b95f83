#pragma once
// The level progress section of play ("CurrentLevelProgress"): with GameType Normal the
// level number and the progress bar, with Race the race position, with None nothing to
// animate. Built by the interface manager in its Awake with the section it found; reads
// the manager's progress bar and level number, and its entry records InGame through the
// manager when it ends.
#include "engine/core/Ref.h"
#include "game/ui/SectionTypes.h"

namespace engine {
class SceneObject;
}

namespace game {

class GUIManager;

class LevelProgressSection {
public:
    LevelProgressSection(GUIManager& ui, engine::Ref<engine::SceneObject> section)
        : ui_(ui), section_(std::move(section)) {}

    // The section in. Records InGame at once (None), after the race text's 0.55 s fade
    // (Race), or after the level number's 0.55 s fade, holding the transition meanwhile
    // (Normal). Does nothing, and records nothing, while the section is shown; a
    // GameType outside the enum throws std::out_of_range after the section was shown.
    void Init();
    // The section out: its texts and pictures fade over 0.5 s; it hides when they end.
    void Kill();
    // "<size=55>2</size><size=9> </size>nd" in the race text (GameType Race only).
    void UpdateRacingPos(int playerPos);

    // The section's object.
    engine::SceneObject& Section() const { return *section_; }

private:
    GUIManager& ui_;
    engine::Ref<engine::SceneObject> section_;
    game::GameType gameType_ = game::GameType::None;
};

}  // namespace game
