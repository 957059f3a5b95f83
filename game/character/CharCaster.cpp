#include "game/character/CharCaster.h"

namespace game {

void CharCaster::CastTowards(float xAxis, float yAxis) {
    isCasting = true;
    castDirection = {xAxis, yAxis};
}

void CharCaster::EndCasting() {
    if (!isCasting) return;
    isCasting = false;
    castDirection = engine::Vec2(0.0f);
}

}  // namespace game
