#pragma once
// Rules a level template may set on its root object. A level that teaches the first
// fight closes its finish line until its last enemy is dead (with enemies switched off it
// is open from the start) and shows the character's reminder to cast as soon as an enemy
// is within a full sphere's reach, instead of waiting for the reminder's own time.
// While the finish line is closed its pictures are hidden: the way on is the fight.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class LevelRules final : public engine::Component {
public:
    // The finish line wins only once no enemy of the level is left alive.
    bool finishClosedWhileEnemies = false;
    // The cast reminder shows as soon as an enemy is in a full sphere's reach.
    bool remindCastInReach = false;

    // Whether the finish line of this level wins now.
    bool FinishOpen() const;
    // Shows or hides the finish line's pictures as it opens and closes; nudges the
    // character's reminder when an enemy comes in reach.
    void Update() override;

    static void Reflect(engine::Fields<LevelRules>& f) {
        f.Add("finishClosedWhileEnemies", &LevelRules::finishClosedWhileEnemies)
            .Add("remindCastInReach", &LevelRules::remindCastInReach);
    }

private:
    int shown_ = -1;  // the finish line's pictures: -1 not set yet, 0 hidden, 1 shown
    bool reminded_ = false;
};

}  // namespace game
