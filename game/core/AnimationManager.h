#pragma once
// The game's one timer: runs an action once after a delay of game time. A tagged call
// can be cancelled, and a new call with the same tag replaces the pending one. An
// action that throws is caught and logged ("safe mode"), so one broken callback
// cannot stop the game; the catches are counted (CaughtCount) for --strict.
#include <functional>
#include <map>
#include <optional>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class AnimationManager final : public engine::Component {
public:
    // Pending tagged calls by tag.
    std::map<int, engine::RoutineHandle> activeCoroutines;

    void Awake() override;

    // Runs `callThis` once, `delayTime` seconds from now (game time), in the first
    // frame after the delay has passed; with a delay of 0 or less, before returning.
    // The action is kept in the call's own routine frame (frames are reused), so a call
    // does not allocate once the game has warmed up.
    template <class F>
    void CallAfter(F&& callThis, float delayTime, std::optional<int> tag = std::nullopt) {
        if (!tag) {
            StartRoutine(DelayedCall(std::decay_t<F>(std::forward<F>(callThis)), delayTime, std::nullopt, 0));
            return;
        }
        const uint64_t serial = BeginTagged(*tag);
        engine::RoutineHandle h =
            StartRoutine(DelayedCall(std::decay_t<F>(std::forward<F>(callThis)), delayTime, tag, serial));
        EndTagged(*tag, serial, h);
    }
    // Cancels the pending call with that tag, if any.
    void StopCall(int callTag);

    static void Reflect(engine::Fields<AnimationManager>&) {}

    // "<color=#EED202><b>AnimManager Safe Mode: </b></color> {0}"
    static const char* const SAFE_MODE_MESSAGE;
    // Actions that threw and were caught in this process so far. The safe-mode line is an
    // information message, yet a throwing action is an error of the game: outside
    // checks (--strict) count these beside the error lines.
    static uint64_t CaughtCount();

private:
    template <class F>
    engine::Routine DelayedCall(F callThis, float delayTime, std::optional<int> tag, uint64_t serial) {
        if (delayTime > 0) co_await engine::Seconds{delayTime};
        // A replaced or stopped call never gets here: its routine was stopped.
        if constexpr (std::is_same_v<F, std::function<void()>> || std::is_pointer_v<F>) {
            if (callThis) RunSafely(callThis);
        } else {
            RunSafely(callThis);
        }
        if (tag) Finished(*tag, serial);
    }
    template <class F>
    static void RunSafely(F& callThis) {
        try {
            callThis();
        } catch (...) {
            Caught();
        }
    }
    // Logs and counts the exception being handled.
    static void Caught();
    // A tagged call: the pending one with the tag is stopped and the new one entered
    // before its routine starts, so that a call without delay finds its own entry,
    // runs, and leaves none behind.
    uint64_t BeginTagged(int tag);
    void EndTagged(int tag, uint64_t serial, engine::RoutineHandle h);
    void Finished(int tag, uint64_t serial);
    std::map<int, uint64_t> tagSerials_;
    uint64_t nextSerial_ = 1;
};

}  // namespace game
