#pragma once
// The kind of device the game is built for, from the compiler's own target macros (and
// Apple's target header), so game code needs no platform library to ask.
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace game {

// Phones and tablets (Android, iPhone and iPad): screens that turn with the device.
constexpr bool IsMobilePlatform() {
#if defined(__ANDROID__)
    return true;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE && \
    !(defined(TARGET_OS_MACCATALYST) && TARGET_OS_MACCATALYST)
    return true;
#else
    return false;
#endif
}

}  // namespace game
