#pragma once
// Handles to tweens. A handle is weak, like Ref: it reads as none from the moment its
// tween is killed (by hand, by id or target, on completion, or with its target), and
// every call through a dead handle does nothing. Handles are small values; copy them
// freely. A handle must not be used after its scene is gone.
//
// The fluent setters (SetEase, SetLoops, ...) return the handle, so a tween is set up
// in the statement that creates it. Set up a tween before its first update; changing
// loops, delay or from-ness of a running tween is not supported.
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"
#include "engine/tween/detail/TweenSlot.h"

namespace engine {

class TweenManager;

// What every tween and sequence handle can do.
class TweenHandle {
public:
    TweenHandle() = default;

    // False once the tween was killed (or never existed).
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    bool IsPlaying() const;
    // Complete and still alive (only with SetAutoKill(false)).
    bool IsComplete() const;
    bool IsSequence() const;
    // True for a tween owned by a sequence: the sequence plays it, it cannot be
    // controlled on its own.
    bool IsNested() const;

    // Seconds of one cycle, or of all cycles (-1 for an endless tween).
    float Duration(bool includeLoops = false) const;
    // Seconds played in the current cycle, or in all cycles; the delay is not counted.
    float Elapsed(bool includeLoops = false) const;
    // 0 where the current cycle starts, 1 where it ends (or over all cycles).
    float ElapsedPercentage(bool includeLoops = false) const;
    // As ElapsedPercentage, but 1 - that on backward (odd, back-and-forth) cycles.
    float ElapsedDirectionalPercentage() const;
    int CompletedLoops() const;
    int Loops() const;
    float Delay() const;
    TweenManager* Manager() const;

    // ---- control (no-ops on dead and nested tweens) ---------------------------------
    void Play();
    void Pause();
    void TogglePause();
    // Jumps to the end value; update and complete callbacks fire, then the tween is
    // killed. Does nothing to an endless tween. Returns whether it completed.
    bool Complete();
    // Stops where it is; only the kill callback fires. With `complete`, completes first
    // (an endless tween is just killed).
    void Kill(bool complete = false);
    // Back to the start value and the start of the delay, paused; no callbacks.
    void Rewind();
    // Rewind, then play.
    void Restart();
    // Moves to `seconds` into the whole run (cycles included, delay excluded) without
    // callbacks; plays from there with `andPlay`, else pauses.
    void Goto(float seconds, bool andPlay = false);

    bool operator==(const TweenHandle& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }

protected:
    friend class TweenManager;
    TweenHandle(detail::TweenSlot* slot, uint32_t gen) : slot_(slot), gen_(gen) {}
    detail::TweenSlot* Live() const;

    enum class Callback : uint8_t { Start = 0, Update = 1, StepComplete = 2, Complete = 3, Kill = 4 };
    void DoSetEase(Ease ease, float overshoot, float period);
    void DoSetDelay(float seconds);
    void DoSetLoops(int loops, LoopType type);
    void DoSetRelative(bool relative);
    void DoSetId(std::string_view id);
    void DoSetId(int64_t id);
    void DoSetTarget(const void* key, detail::Life* life);
    void DoSetUpdate(bool ignoreTimeScale);
    void DoSetTimeScale(float scale);
    void DoSetAutoKill(bool autoKill);
    void DoFrom(const detail::TweenValue* value);
    void DoSetCallback(Callback which, InlineFunction<void()>&& fn);

    detail::TweenSlot* slot_ = nullptr;
    uint32_t gen_ = 0;
};

namespace detail {
template <class T>
concept HasLifeToken = requires(const T& t) {
    { t.LifeToken() } -> std::convertible_to<Life*>;
};
template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {};
// The address that identifies a target: the object itself, what a pointer or a Ref
// points to (null when it is gone).
template <class T>
const void* TargetAddress(const T& target) {
    if constexpr (std::is_pointer_v<T> || IsRef<T>::value) {
        return target ? static_cast<const void*>(&*target) : nullptr;
    } else {
        return &target;
    }
}
}  // namespace detail

// The fluent setters, returning the handle's own type.
template <class Self>
class TweenSetters : public TweenHandle {
public:
    // Default OutQuad for tweens, Linear for sequences. `overshootOrAmplitude` is Back's
    // overshoot and Elastic's amplitude; `period` Elastic's period in seconds (0: auto).
    Self SetEase(Ease ease, float overshootOrAmplitude = DEFAULT_EASE_OVERSHOOT,
                 float period = DEFAULT_EASE_PERIOD) {
        DoSetEase(ease, overshootOrAmplitude, period);
        return Me();
    }
    // Seconds waited once before the first cycle (a sequence waits it before every cycle).
    Self SetDelay(float seconds) {
        DoSetDelay(seconds);
        return Me();
    }
    // Cycles in all: -1 (or less) endless, 0 counts as 1.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return Me();
    }
    // The end value is an offset from the start value.
    Self SetRelative(bool relative = true) {
        DoSetRelative(relative);
        return Me();
    }
    // The target jumps to the end value now; the value it had becomes the end value.
    Self From() {
        DoFrom(nullptr);
        return Me();
    }
    // The target jumps to `from` now; the tween then runs from there to its end value
    // (an offset from the current value when relative).
    Self From(float from) { return FromValue(from); }
    Self From(Vec2 from) { return FromValue(from); }
    Self From(Vec3 from) { return FromValue(from); }
    Self From(Vec4 from) { return FromValue(from); }
    Self From(Color from) { return FromValue(from); }
    Self From(Quat from) { return FromValue(from); }
    // Ids for control by id (TweenManager::Kill("resetError")); a text and an integer
    // id never match each other.
    Self SetId(std::string_view id) {
        DoSetId(id);
        return Me();
    }
    Self SetId(int64_t id) {
        DoSetId(id);
        return Me();
    }
    Self SetId(int id) { return SetId(int64_t(id)); }
    // The object the tween belongs to, for control by target. If it has a life token
    // (objects, nodes, components, anything with Lifetime), the tween is killed silently
    // at its next update once the target is destroyed.
    // A pointer or a Ref stands for what it points to (none clears the target).
    template <class T>
    Self SetTarget(const T& target) {
        if constexpr (std::is_pointer_v<T> || detail::IsRef<T>::value) {
            if (!target) {
                DoSetTarget(nullptr, nullptr);
                return Me();
            }
            return SetTarget(*target);
        } else if constexpr (detail::HasLifeToken<T>) {
            DoSetTarget(&target, target.LifeToken());
        } else {
            DoSetTarget(&target, nullptr);
        }
        return Me();
    }
    // Advance with real frame time, ignoring the scene's time scale.
    Self SetUpdate(bool ignoreTimeScale) {
        DoSetUpdate(ignoreTimeScale);
        return Me();
    }
    Self SetTimeScale(float scale) {
        DoSetTimeScale(scale);
        return Me();
    }
    // With false, a completed tween stays (paused at its end) for Rewind / Restart
    // until it is killed.
    Self SetAutoKill(bool autoKill) {
        DoSetAutoKill(autoKill);
        return Me();
    }

    // Callbacks, all run on the main thread inside the tween update (or inside the
    // control call that causes them). Within one update: start (once, after the delay),
    // the value is applied, update, step complete (once per cycle crossed), complete,
    // kill. A callback may create, complete or kill any tween, itself included.
    template <class F>
    Self OnStart(F&& fn) {
        return SetCallback(Callback::Start, std::forward<F>(fn));
    }
    template <class F>
    Self OnUpdate(F&& fn) {
        return SetCallback(Callback::Update, std::forward<F>(fn));
    }
    template <class F>
    Self OnStepComplete(F&& fn) {
        return SetCallback(Callback::StepComplete, std::forward<F>(fn));
    }
    template <class F>
    Self OnComplete(F&& fn) {
        return SetCallback(Callback::Complete, std::forward<F>(fn));
    }
    template <class F>
    Self OnKill(F&& fn) {
        return SetCallback(Callback::Kill, std::forward<F>(fn));
    }

protected:
    TweenSetters() = default;
    TweenSetters(const TweenHandle& h) : TweenHandle(h) {}
    TweenSetters(detail::TweenSlot* slot, uint32_t gen) : TweenHandle(slot, gen) {}
    Self Me() const { return static_cast<const Self&>(*this); }
    template <class V>
    Self FromValue(V v) {
        using K = detail::TweenValue::Kind;
        detail::TweenValue tv;
        if constexpr (std::is_same_v<V, float>) {
            tv.v = Vec4(v, 0, 0, 0), tv.kind = K::Float;
        } else if constexpr (std::is_same_v<V, Vec2>) {
            tv.v = Vec4(v, 0, 0), tv.kind = K::Vec2;
        } else if constexpr (std::is_same_v<V, Vec3>) {
            tv.v = Vec4(v, 0), tv.kind = K::Vec3;
        } else if constexpr (std::is_same_v<V, Vec4>) {
            tv.v = v, tv.kind = K::Vec4;
        } else if constexpr (std::is_same_v<V, Color>) {
            tv.v = v.ToVec4(), tv.kind = K::Color;
        } else {
            tv.q = v, tv.kind = K::Quat;
        }
        DoFrom(&tv);
        return Me();
    }
    template <class F>
    Self SetCallback(Callback which, F&& fn) {
        DoSetCallback(which, InlineFunction<void()>(std::forward<F>(fn)));
        return Me();
    }
};

// A tween of one value. Created by TweenManager's shortcuts (Move, Scale, To, ...).
class Tween final : public TweenSetters<Tween> {
public:
    Tween() = default;
    // Any handle (a sequence too) viewed as a plain tween handle.
    Tween(const TweenHandle& h) : TweenSetters<Tween>(h) {}

private:
    friend class TweenManager;
    Tween(detail::TweenSlot* slot, uint32_t gen) : TweenSetters<Tween>(slot, gen) {}
};

}  // namespace engine
