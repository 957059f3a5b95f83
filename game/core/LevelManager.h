#pragma once
// Which level the player is on and which level template is built for it. Levels count
// from 1 without end and are saved; only `numLevels` templates exist
// ("Prefabs/Levels/Level1" ...), and after the last one play goes round them again,
// leaving out the first `numSkipLevels` introductory ones. Also records each level's
// outcome, and initialises the analytics client once at start.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class LevelManager final : public engine::Component {
public:
    int32_t numLevels = 5;      // level templates, numbered 1 to numLevels
    int32_t numSkipLevels = 2;  // introductory templates left out when they repeat

    // The saved level last worked with, and the level template to build for it.
    int32_t currentLevel() const { return currentLevel_; }
    int32_t prefabLevel() const { return prefabLevel_; }

    // Registers in RootManager, initialises the analytics client, maps the saved level.
    void Awake() override;

    // The moment a level is won or lost its result is saved, in one transaction, before
    // anything else can happen: a win raises the saved level and the win count and adds
    // the reward item's progress, a loss raises the loss count, and either pays the
    // level's bonus coins (GameplayManager::BonusCoins). A game stopped on the end-level
    // screen has lost nothing; the screen adds only what the player then chooses.
    void RecordWin();
    void RecordLoss();
    // A won level was left (its result already saved): the next level is built one
    // frame later.
    void OnLevelSuccess();
    // A lost level was left: the same level is built again one frame later.
    void OnLevelFail();
    // A lost level was skipped (its loss already saved): no win and no reward progress,
    // and the saved level moves on by one; the next level is built one frame later.
    void OnLevelSkip();
    void OnLevelEnd(int32_t level);
    int32_t GetPrefabLevelToPlay(int32_t level) const { return MapLevel(level, numLevels, numSkipLevels); }

    // The mapping with N templates of which the first S are introductory. No range
    // checks: a level of 0 or less maps to a template number of 0 or less.
    static int32_t MapLevel(int32_t level, int32_t numLevels, int32_t numSkipLevels);

    static void Reflect(engine::Fields<LevelManager>& f) {
        f.Add("numLevels", &LevelManager::numLevels).Add("numSkipLevels", &LevelManager::numSkipLevels);
    }

private:
    engine::Routine PrepareNewLevel();
    int32_t currentLevel_ = 0;
    int32_t prefabLevel_ = 0;
};

}  // namespace game
