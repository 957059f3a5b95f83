/*
 * Records on the promise what a routine waits for, which the scene's routine pass later reads. The
 * body runs to its first wait before StartRoutine sets the scene, so these must also work without
 * one.
 */
#include "engine/core/Routine.h"

#include "engine/core/Scene.h"

namespace engine {

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    suspendedFrame = scene ? scene->Time().frameCount : 0;
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Seconds s) {
    wait = Wait::Time;
    if (scene) {
        wakeTime = scene->Time().time + double(s.seconds);
        timeResolved = true;
    } else {
        // Stays relative until StartRoutine adds the game time.
        pendingSeconds = s.seconds;
        timeResolved = false;
    }
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    wait = Wait::Until;
    until = std::move(w.condition);
    return {};
}

}  // namespace engine
