/*
 * Counts each request, then rounds and clamps it for the device, if one is set.
 */
#include "engine/input/Haptics.h"

#include <algorithm>

namespace engine {

void Haptics::Pulse(float strength, float seconds) {
    ++asked_;
    if (!device_) return;
    // Rounds to the nearest millisecond: 0.0166 s becomes 17, and zero or less still gives 1.
    const int ms = std::clamp(int(seconds * 1000.0f + 0.5f), 1, 2000);
    if (device_(std::clamp(strength, 0.0f, 1.0f), ms)) ++played_;
}

}  // namespace engine
