#pragma once
// Positions on a circle and on a square spiral, and an in-place shuffle.
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace game {

struct MathUtil {
    MathUtil() = delete;

    // (cos θ, sin θ) for an angle in degrees.
    static engine::Vec2 AngularPos(float angle);

    // Cell number i of a square spiral of grid cells around the origin: -1 is the
    // origin itself; ring r (from 1) holds the 8r numbers from (2r - 1)² - 1 to
    // (2r + 1)² - 2, starting at (1 - r, -r), running along y = -r toward +x, up x = r,
    // back along y = r and down x = -r to (-r, -r). Computed in single precision;
    // numbers below -1 give the origin.
    static engine::Vec2 SpiralPos(int i);

    // Shuffles in place: for each index but the last, swaps it with a uniformly drawn
    // index from itself to the end.
    template <class T>
    static void Shuffle(std::vector<T>& ts, engine::RandomGenerator& random) {
        const int count = int(ts.size());
        for (int index = 0; index < count - 1; ++index) {
            const int j = random.Range(index, count - 1);
            using std::swap;
            swap(ts[size_t(index)], ts[size_t(j)]);
        }
    }
};

}  // namespace game
