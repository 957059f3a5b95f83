#pragma once
// The level progress section of play ("CurrentLevelProgress"): with GameType Normal the
// level number and the progress bar, with Race the race position, with None nothing to
// animate. Built by the interface manager in its Awake; works on the manager's section
// fields, and its entry records InGame through the manager when it ends.
namespace game {

class GUIManager;

class LevelProgressSection {
public:
    explicit LevelProgressSection(GUIManager& ui) : ui_(ui) {}

    // The section in. Records InGame at once (None), after the race text's 0.55 s fade
    // (Race), or after the level number's 0.55 s fade, holding the transition meanwhile
    // (Normal). Does nothing, and records nothing, while the section is shown; a
    // GameType outside the enum throws std::out_of_range after the section was shown.
    void Init();
    // The section out: its texts and pictures fade over 0.5 s; it hides when they end.
    void Kill();
    // "<size=55>2</size><size=9> </size>nd" in the race text (GameType Race only).
    void UpdateRacingPos(int playerPos);

private:
    GUIManager& ui_;
};

}  // namespace game
