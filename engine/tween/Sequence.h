#pragma once
// A sequence: tweens and callbacks placed on one timeline, played, looped and
// controlled as one tween (TweenManager::NewSequence()).
//
//   auto seq = tweens.NewSequence()
//                  .Append(tweens.Scale(node, 1.15f, 0.5f))      // 0.0 - 0.5
//                  .Join(tweens.LocalMoveY(node, -60, 0.5f))     // 0.0 - 0.5, with it
//                  .AppendInterval(0.25f)                        // 0.5 - 0.75 nothing
//                  .AppendCallback([] { /* at 0.75 */ })
//                  .Insert(0.25f, tweens.ScaleX(other, 2, 1))    // 0.25 - 1.25
//                  .SetLoops(-1)
//                  .SetId("HoldToPlayAnimSeq");
//
// Rules: a nested tween's own delay becomes an offset of its place; an endless nested
// tween plays one cycle; nested tweens take their start values when the sequence first
// reaches them, and every new cycle of a restarting sequence first puts them back to
// those values (latest first). The sequence's own ease (Linear unless set) bends its
// timeline. Its delay is waited before every cycle. Callbacks placed on the timeline
// run when it passes their time going forward (not on the backward half of a
// back-and-forth cycle). Incremental loops play as restarting ones. Only tweens that
// have not run yet can be added, and only before the sequence's first update.
#include "engine/tween/Tween.h"

namespace engine {

class Sequence final : public TweenSetters<Sequence> {
public:
    Sequence() = default;

    // At the current end of the timeline.
    Sequence Append(const TweenHandle& tween);
    // At the start time of the last tween added.
    Sequence Join(const TweenHandle& tween);
    // At `seconds` from the start of the timeline.
    Sequence Insert(float seconds, const TweenHandle& tween);
    // Extends the timeline by `seconds` of nothing.
    Sequence AppendInterval(float seconds);
    // Moves everything later by `seconds`.
    Sequence PrependInterval(float seconds);
    template <class F>
    Sequence AppendCallback(F&& fn) {
        DoInsertCallback(-1.0f, InlineFunction<void()>(std::forward<F>(fn)));
        return *this;
    }
    template <class F>
    Sequence InsertCallback(float seconds, F&& fn) {
        DoInsertCallback(seconds < 0 ? 0 : seconds, InlineFunction<void()>(std::forward<F>(fn)));
        return *this;
    }

private:
    friend class TweenManager;
    Sequence(detail::TweenSlot* slot, uint32_t gen) : TweenSetters<Sequence>(slot, gen) {}
    enum class Place : uint8_t { Append = 0, Join = 1, Insert = 2 };
    void DoAdd(Place place, float seconds, const TweenHandle& tween);
    void DoInsertCallback(float seconds, InlineFunction<void()>&& fn);
};

}  // namespace engine
