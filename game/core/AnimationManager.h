#pragma once
// The game's one timer: runs an action once after a delay of game time. A tagged call
// can be cancelled, and a new call with the same tag replaces the pending one. An
// action that throws is caught and logged ("safe mode"), so one broken callback
// cannot stop the game; the catches are counted (CaughtCount) for --strict.
#include <functional>
#include <map>
#include <optional>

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
    void CallAfter(std::function<void()> callThis, float delayTime, std::optional<int> tag = std::nullopt);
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
    engine::Routine DelayedCall(std::function<void()> callThis, float delayTime, std::optional<int> tag,
                                uint64_t serial);
    void RunSafely(const std::function<void()>& callThis);
    std::map<int, uint64_t> tagSerials_;
    uint64_t nextSerial_ = 1;
};

}  // namespace game
