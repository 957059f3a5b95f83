/*
 * Turns an angle, or a cell's number on a square spiral, into a 2D position by direct calculation.
 */
#include "game/core/MathUtil.h"

#include <cmath>

namespace game {

engine::Vec2 MathUtil::AngularPos(float angle) {
    const float theta = angle * engine::PI / 180.0f;
    return {std::cos(theta), std::sin(theta)};
}

engine::Vec2 MathUtil::SpiralPos(int i) {
    if (i < 0) return {0.0f, 0.0f};
    const float n = float(i + 1);
    const float r = std::floor((std::sqrt(n) - 1.0f) * 0.5f) + 1.0f;
    // The ring's last number wraps to 0: i = 7 gives n = 8, r = 1, a = 0, so side 0 returns the
    // corner (-1, -1).
    const float a = std::fmod(n - 8.0f * r * (r - 1.0f) * 0.5f, 8.0f * r);
    const float e = 2.0f * r;
    const float along = std::fmod(a, e);
    switch (int(std::floor(a / e))) {
        case 0:
            return {a - r, -r};
        case 1:
            return {r, along - r};
        case 2:
            return {r - along, r};
        case 3:
            return {-r, r - along};
        default:
            return {0.0f, 0.0f};
    }
}

}  // namespace game
