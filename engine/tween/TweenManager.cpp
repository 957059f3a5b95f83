/*
 * Pools tween slots, advances them once a frame and carries out the control calls made through
 * handles and ids. RunPhase gives each live top-level tween its time step; the step becomes a
 * Cursor (cycles done, position, complete), and MoveTo stores it, applies the value and fires
 * callbacks. For a sequence, MoveTo instead seeks its timeline, which moves the nested tweens
 * through MoveTo again. Killing raises a slot's generation and queues it, and the storage is
 * recycled later, so code still on the stack can go on reading the slot after a callback.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"

namespace engine {

TweenManager& Scene::Tweens() {
    return Service<TweenManager>();
}

using detail::TweenExtra;
using detail::TweenSlot;

namespace {

// Slots are allocated in blocks that stay where they are, because handles, active entries and
// sequence items keep raw pointers to them.
constexpr size_t SLOT_BLOCK = 256;

// A running tween that needs none of the slow path's checks this update.
constexpr uint16_t FAST_MASK = detail::TF_STARTED | detail::TF_START_FIRED | detail::TF_DELAY_DONE |
                               detail::TF_CALLBACKS | detail::TF_SEQUENCE | detail::TF_COMPLETE;
// Bits in the mask but not in this value must be clear: a tween with callbacks, a sequence or a
// completed tween takes the slow path.
constexpr uint16_t FAST_VALUE = detail::TF_STARTED | detail::TF_START_FIRED | detail::TF_DELAY_DONE;

// A sequence keeps its timeline bookkeeping in its slot's payload buffer.
struct SequenceState {
    // Timeline times exclude the lead-in, which is added when seeking. The delay can therefore be
    // set before or after items are added without moving their stored starts.
    float leadIn = 0.0f;      // the sequence's delay, waited at the start of every cycle
    float lastStart = 0.0f;   // where the last tween was placed (Join)
    float contentEnd = 0.0f;  // end of the last item
    float cursor = -1.0f;     // content time last applied; -1: nothing applied this cycle
};
// The state is built in the payload with placement new, which does no size check of its own.
static_assert(sizeof(SequenceState) <= detail::TWEEN_PAYLOAD_CAPACITY);

// Valid only for slots made by NewSequence; in a value tween the same bytes belong to its ops.
SequenceState& StateOf(TweenSlot& s) {
    return *std::launder(reinterpret_cast<SequenceState*>(s.payload));
}
const SequenceState& StateOf(const TweenSlot& s) {
    return *std::launder(reinterpret_cast<const SequenceState*>(s.payload));
}

// Turns linear progress into eased progress. OutQuad at t = 0.5 gives 0.5 * 1.5 = 0.75.
inline float EaseFast(const TweenSlot& s, float t) {
    // The default and the linear ease are most of the tweens; keep them off the switch.
    if (s.ease == Ease::OutQuad) return t * (2.0f - t);
    if (s.ease == Ease::Linear) return t;
    return EaseValue(s.ease, t, s.duration, s.overshoot, s.period);
}

}  // namespace

// ---- life of the service ------------------------------------------------------------------

TweenManager::TweenManager(engine::Scene& scene) : scene_(scene) {
    active_.reserve(256);
    recycle_.reserve(64);
    scene_.AddPhaseHook(FramePhase::Tweens, this);
}

TweenManager::~TweenManager() {
    // The hook goes first, so the scene no longer holds a pointer to this object while its slots
    // are torn down.
    scene_.RemovePhaseHook(this);
    // No callbacks on tear-down: only release what the slots hold.
    for (auto& block : slotBlocks_) {
        for (size_t i = 0; i < SLOT_BLOCK; ++i) {
            // Free slots are visited too. Recycle left their ops and targetLife null, so nothing
            // is destroyed or released a second time.
            TweenSlot& s = block[i];
            if (s.ops) s.ops->destroy(s);
            s.ops = nullptr;
            detail::Release(s.targetLife);
            s.targetLife = nullptr;
        }
    }
}

// ---- pool ---------------------------------------------------------------------------------

TweenSlot& TweenManager::NewSlot(const detail::TweenOps* ops, float seconds) {
    if (freeSlots_.empty()) {
        slotBlocks_.push_back(std::make_unique<TweenSlot[]>(SLOT_BLOCK));
        TweenSlot* block = slotBlocks_.back().get();
        slotCount_ += SLOT_BLOCK;
        // Room for every slot in existence, so returning a slot in Recycle does not have to
        // allocate.
        freeSlots_.reserve(slotCount_);
        // Lowest addresses are handed out first, so tweens created together sit together.
        for (size_t i = SLOT_BLOCK; i-- > 0;) freeSlots_.push_back(&block[i]);
    }
    TweenSlot& s = *freeSlots_.back();
    freeSlots_.pop_back();
    s.ops = ops;
    s.targetLife = nullptr;
    s.position = 0.0f;
    s.duration = seconds > 0.0f ? seconds : 0.0f;  // NaN too
    s.timeScale = 1.0f;
    s.completedLoops = 0;
    s.loops = 1;
    s.flags = detail::TF_PLAYING | detail::TF_DELAY_DONE | detail::TF_AUTO_KILL;
    s.ease = Ease::OutQuad;
    s.loopType = LoopType::Restart;
    s.delay = 0.0f;
    s.delayElapsed = 0.0f;
    s.overshoot = DEFAULT_EASE_OVERSHOOT;
    s.period = DEFAULT_EASE_PERIOD;
    s.extra = nullptr;
    s.parent = nullptr;
    s.manager = this;
    s.targetKey = nullptr;
    s.idValue = 0;
    s.idKind = detail::TweenIdKind::None;
    return s;
}

// The entry records the generation, so it goes stale by itself when the tween is killed, even if
// the slot is reused before the list is compacted.
Tween TweenManager::Launch(TweenSlot& s) {
    active_.push_back({&s, s.generation});
    return Tween(&s, s.generation);
}

// The extra block holds callbacks and sequence items and is attached on first need, so plain
// tweens go without one. Blocks are owned by extras_ and circulate through freeExtras_, which is
// reserved to hold them all.
TweenExtra& TweenManager::ExtraOf(TweenSlot& s) {
    if (!s.extra) {
        if (freeExtras_.empty()) {
            extras_.push_back(std::make_unique<TweenExtra>());
            freeExtras_.reserve(extras_.size());
            s.extra = extras_.back().get();
        } else {
            s.extra = freeExtras_.back();
            freeExtras_.pop_back();
        }
    }
    return *s.extra;
}

// Counts only blocks waiting in the pool; those attached to live or queued tweens are not
// included.
size_t TweenManager::PooledExtraBytes() const {
    size_t bytes = 0;
    for (const TweenExtra* extra : freeExtras_) bytes += extra->ReservedBytes();
    return bytes;
}

// Ends the slot's use for good: ops destroys the payload, and the target token and the extra block
// are given back. A sequence has null ops, so its state is simply abandoned, which works because
// it holds nothing but floats.
void TweenManager::Recycle(TweenSlot& s) {
    if (s.ops) s.ops->destroy(s);
    s.ops = nullptr;
    detail::Release(s.targetLife);
    s.targetLife = nullptr;
    if (s.extra) {
        s.extra->Clear();
        freeExtras_.push_back(s.extra);
        s.extra = nullptr;
    }
    s.flags = 0;
    s.parent = nullptr;
    s.targetKey = nullptr;
    s.idKind = detail::TweenIdKind::None;
    freeSlots_.push_back(&s);
}

void TweenManager::FlushRecycled() {
    // Killed slots are kept until no tween code is on the stack, so a callback that
    // kills its own tween never runs from freed storage.
    while (!recycle_.empty()) {
        // The slot is popped before it is recycled, because destroying captured objects may run
        // code that kills further tweens and pushes to this list.
        TweenSlot* s = recycle_.back();
        recycle_.pop_back();
        Recycle(*s);
    }
}

// ---- frame update ---------------------------------------------------------------------------

void TweenManager::RunPhase(FramePhase phase, float dt) {
    if (phase != FramePhase::Tweens) return;
    Depth depth(*this);
    const float scaled = dt * timeScale_;
    // Ignoring the scene's time scale does not ignore the manager's own, which is applied to both
    // steps.
    const float unscaled = scene_.Time().unscaledDeltaTime * timeScale_;
    // Tweens created during this update (in callbacks) first advance next frame.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        // Copied by value: a callback may create tweens and make active_ reallocate, which would
        // leave a reference dangling.
        const Entry e = active_[i];
        TweenSlot& s = *e.slot;
        if (s.generation != e.generation || s.Has(detail::TF_SEQUENCED)) continue;
        try {
            Advance(s, (s.Has(detail::TF_UNSCALED) ? unscaled : scaled) * s.timeScale);
        } catch (const std::exception& ex) {
            ReportException(s, "update", ex.what());
            // An exception that reaches this point ends only the tween that raised it, and the
            // loop goes on with the rest.
            KillNow(s);
        } catch (...) {
            ReportException(s, "update", "unknown exception");
            KillNow(s);
        }
    }
    // Entries of killed tweens and of those moved into a sequence are squeezed out in one pass
    // that keeps the order of the others. Doing it after the loop keeps the indices above valid.
    if (staleEntries_ > 0) {
        size_t w = 0;
        for (size_t r = 0; r < active_.size(); ++r) {
            const Entry e = active_[r];
            if (e.slot->generation == e.generation && !e.slot->Has(detail::TF_SEQUENCED)) active_[w++] = e;
        }
        active_.resize(w);
        staleEntries_ = 0;
    }
}

void TweenManager::Advance(TweenSlot& s, float dt) {
    // Checked before the playing flag, so a paused tween is also killed once its target is gone.
    if (TargetGone(s)) {
        KillNow(s);
        return;
    }
    if (!s.Has(detail::TF_PLAYING)) return;
    if ((s.flags & FAST_MASK) == FAST_VALUE) {
        const float p = s.position + dt;
        // Staying short of the duration means no cycle ends and nothing completes, so storing the
        // position and applying the value is all there is to do.
        if (p < s.duration) {
            s.position = p;
            ApplyValue(s);
            return;
        }
    }
    AdvanceSlow(s, dt);
}

void TweenManager::AdvanceSlow(TweenSlot& s, float dt) {
    if (!s.Has(detail::TF_DELAY_DONE)) {
        s.delayElapsed += dt;
        // Time beyond the delay is not lost. With a delay of 0.5 s, 0.49 s waited and a step of
        // 0.02 s, the first cycle starts with the remaining 0.01 s.
        if (!(s.delayElapsed > s.delay)) return;
        dt = s.delayElapsed - s.delay;
        s.delayElapsed = s.delay;
        s.flags |= detail::TF_DELAY_DONE;
    }
    if (s.Has(detail::TF_COMPLETE)) {
        s.flags &= uint16_t(~detail::TF_PLAYING);
        return;
    }
    MoveTo(s, CursorAfter(s, dt), Mode::Update);
    // Callbacks inside MoveTo may have killed or rewound the tween, so completion is read again
    // from the flags rather than from the cursor that was passed in.
    if (s.Has(detail::TF_KILLED) || !s.Has(detail::TF_COMPLETE)) return;
    if (s.Has(detail::TF_AUTO_KILL)) {
        KillNow(s);
    } else {
        s.flags &= uint16_t(~detail::TF_PLAYING);
    }
}

TweenManager::Cursor TweenManager::CursorAfter(const TweenSlot& s, float dt) const {
    // With no length there is nothing to divide by, so the tween completes on the spot, even an
    // endless one, which then counts as one cycle.
    if (s.duration <= 0.0f) return {std::max(s.loops, 1), 0.0f, true};
    Cursor c{s.completedLoops, s.position + dt, false};
    // Frame times summed in floats fall a hair short of round durations (60 × 1/60 s is
    // just under 1 s); a cycle that close to its end has ended, not waited a frame more.
    constexpr float END_SLACK = 1e-5f;
    if (c.position + END_SLACK >= s.duration) {
        // Splits the position into whole cycles and a remainder. With a duration of 1 s, position
        // 0.9 and a step of 1.3, k is 2, so two cycles are added and 0.2 s is kept.
        const float k = std::floor((c.position + END_SLACK) / s.duration);
        // The count is capped before the conversion, since a float too large for int has no
        // defined result.
        c.loops += int(std::min(k, 1.0e9f));
        c.position -= k * s.duration;
        if (c.position >= s.duration) {
            c.position = 0.0f;
            ++c.loops;
        }
        // The slack can push k one above the true quotient, which leaves a tiny negative
        // remainder.
        if (c.position < 0.0f) c.position = 0.0f;
    }
    // The end is reported as the last cycle at full duration, not as a further cycle at 0, so the
    // end value is what gets applied. Endless tweens skip this test.
    if (s.loops >= 0 && c.loops >= s.loops) return {s.loops, s.duration, true};
    return c;
}

// Maps absolute run time to a cursor. With a duration of 0.5 s and 3 loops, 1.25 s gives cycle 2
// at 0.25 s, and 1.5 s or more gives the completed state. A time exactly between two cycles
// belongs to the start of the later one.
TweenManager::Cursor TweenManager::CursorAt(const TweenSlot& s, double seconds) const {
    if (s.duration <= 0.0f) return {std::max(s.loops, 1), 0.0f, true};
    if (seconds < 0) seconds = 0;
    if (s.loops >= 0 && seconds >= double(s.duration) * s.loops) return {s.loops, s.duration, true};
    const double k = std::floor(seconds / s.duration);
    Cursor c{int(std::min(k, 1.0e9)), float(seconds - k * s.duration), false};
    // Rounding the remainder to float can bring it up to the full duration, which is the start of
    // the next cycle.
    if (c.position >= s.duration) {
        c.position = 0.0f;
        ++c.loops;
    }
    if (s.loops >= 0 && c.loops >= s.loops) return {s.loops, s.duration, true};
    return c;
}

// Runs once, on the first move, and not for a tween prepared by MakeFrom, which sets the started
// flag itself. Capturing this late lets a nested tween start from the value an earlier one left
// behind.
void TweenManager::Startup(TweenSlot& s) {
    s.flags |= detail::TF_STARTED;
    if (s.Has(detail::TF_SEQUENCE)) {
        // Items in time order, ties in the order added (an insertion sort: the list is
        // short, nearly sorted, and sorting must not allocate).
        auto& items = s.extra->items;
        for (size_t i = 1; i < items.size(); ++i) {
            for (size_t j = i; j > 0 && items[j - 1].start > items[j].start; --j)
                std::swap(items[j - 1], items[j]);
        }
        return;
    }
    s.ops->capture(s);
}

// Every change of position of a started tween goes through here. Update fires all callback kinds;
// Complete leaves out start and step-complete; Silent fires none. The new state is stored before
// any callback, so callbacks read the position that is being applied.
void TweenManager::MoveTo(TweenSlot& s, Cursor c, Mode mode) {
    const Cursor prev{s.completedLoops, s.position, s.Has(detail::TF_COMPLETE)};
    if (!s.Has(detail::TF_STARTED)) Startup(s);
    s.completedLoops = c.loops;
    s.position = c.position;
    if (c.complete) {
        s.flags |= detail::TF_COMPLETE;
    } else {
        s.flags &= uint16_t(~detail::TF_COMPLETE);
    }
    // A callback may kill, rewind or move the tween; the rest of this move is then void.
    auto moved = [&] {
        return s.Has(detail::TF_KILLED) || s.completedLoops != c.loops || s.position != c.position ||
               s.Has(detail::TF_COMPLETE) != c.complete;
    };
    const bool callbacks = mode != Mode::Silent && s.Has(detail::TF_CALLBACKS);
    if (mode == Mode::Update && !s.Has(detail::TF_START_FIRED)) {
        // Set even without a start callback, because the fast path, SetDelay and AddToSequence
        // read it as the sign that the tween has run.
        s.flags |= detail::TF_START_FIRED;
        if (callbacks) {
            Fire(s, &TweenExtra::onStart, "OnStart");
            if (moved()) return;
        }
    }
    if (s.Has(detail::TF_SEQUENCE)) {
        ApplySequence(s, prev, mode);
    } else {
        ApplyValue(s);
    }
    // Reached after a sequence has run its own timeline callbacks, which may have moved or killed
    // it.
    if (!callbacks || moved()) return;
    Fire(s, &TweenExtra::onUpdate, "OnUpdate");
    if (moved()) return;
    if (mode == Mode::Update) {
        // One call for each cycle crossed: a long frame going from 0 to 3 completed loops fires
        // three times.
        for (int i = prev.loops; i < c.loops; ++i) {
            Fire(s, &TweenExtra::onStepComplete, "OnStepComplete");
            if (moved()) return;
        }
    }
    // Fires only on the change to complete, so moving an already complete tween does not repeat
    // it.
    if (c.complete && !prev.complete) Fire(s, &TweenExtra::onComplete, "OnComplete");
}

void TweenManager::ApplyValue(TweenSlot& s) {
    const bool complete = s.Has(detail::TF_COMPLETE);
    // A finished tween is shown in its last cycle. A yoyo tween of 2 loops completes in cycle 1
    // with t = 1, which is flipped to 0, so it rests on its start value.
    const int cycle = complete ? std::max(s.loops - 1, 0) : s.completedLoops;
    float t = s.duration > 0.0f ? s.position / s.duration : (complete ? 1.0f : 0.0f);
    if (s.loopType == LoopType::Yoyo && (cycle & 1)) t = 1.0f - t;
    // The cycle number is passed on only for incremental loops, where each cycle builds on the one
    // before; other loop types pass 0.
    s.ops->apply(s, t, EaseFast(s, t), s.loopType == LoopType::Incremental ? cycle : 0);
}

// ---- sequences --------------------------------------------------------------------------------

float TweenManager::SequenceLocal(const TweenSlot& s, int cycle, float position) const {
    if (s.duration <= 0.0f) return 0.0f;
    float t = position / s.duration;
    if (s.loopType == LoopType::Yoyo && (cycle & 1)) t = 1.0f - t;
    return EaseFast(s, t) * s.duration;
}

// Brings the timeline from the previous cursor to the slot's new one. It distinguishes a move
// within a cycle, a jump back to an earlier cycle, and an advance into a later one. When several
// cycles are crossed at once, only the one being left and the one being entered are played.
void TweenManager::ApplySequence(TweenSlot& s, Cursor from, Mode mode) {
    const bool complete = s.Has(detail::TF_COMPLETE);
    const int last = std::max(s.loops - 1, 0);
    const int prevCycle = from.complete ? last : from.loops;
    const int cycle = complete ? last : s.completedLoops;
    const float to = SequenceLocal(s, cycle, s.position);
    // The very start means nothing has been applied yet, so nested tweens go back to their start
    // values instead of being sought to time 0.
    if (cycle == 0 && s.position == 0.0f && !complete) {
        RewindSequenceContent(s);
        return;
    }
    if (cycle == prevCycle) {
        SeekSequence(s, to, mode);
        return;
    }
    if (cycle < prevCycle) {
        // Back to an earlier cycle (Goto): replay silently from the start.
        RewindSequenceContent(s);
        SeekSequence(s, to, Mode::Silent);
        return;
    }
    // Finish the cycle that was playing, then start the new one where it begins.
    SeekSequence(s, SequenceLocal(s, prevCycle, s.duration), mode);
    // A callback at the end of the old cycle may kill the sequence, and the new cycle must then
    // not begin.
    if (s.Has(detail::TF_KILLED)) return;
    // A yoyo sequence continues from where the cycle ended, so rewinding it here would make its
    // content jump.
    if (s.loopType != LoopType::Yoyo) RewindSequenceContent(s);
    SeekSequence(s, to, mode);
}

void TweenManager::RewindSequenceContent(TweenSlot& s) {
    // A negative cursor means this cycle has applied nothing, so there is nothing to undo.
    if (StateOf(s).cursor < 0.0f) return;
    // Minus one lies before every item, so the seek goes backward and puts each started child at
    // its start.
    SeekSequence(s, -1.0f, Mode::Silent);
}

// Moves the content from the stored cursor to another timeline time. Forward, items run in time
// order and may fire callbacks; backward, they run latest first and silently. The cursor is stored
// only at the end, and not at all if the sequence is killed midway.
void TweenManager::SeekSequence(TweenSlot& s, float to, Mode mode) {
    SequenceState& st = StateOf(s);
    const float from = st.cursor;
    auto& items = s.extra->items;
    auto same = [](const TweenSlot& t, const Cursor& c) {
        return t.completedLoops == c.loops && t.position == c.position &&
               t.Has(detail::TF_COMPLETE) == c.complete;
    };
    if (to >= from) {
        for (size_t i = 0; i < items.size(); ++i) {
            detail::SequenceItem& item = items[i];
            const float start = st.leadIn + item.start;
            if (!item.tween) {
                // The range excludes from and includes to, so a callback passed in two steps fires
                // once. A fresh cycle has from = -1, which lets a callback at time 0 fire.
                if (mode != Mode::Silent && start > from && start <= to && item.callback) {
                    try {
                        item.callback();
                    } catch (const std::exception& ex) {
                        ReportException(s, "sequence callback", ex.what());
                    } catch (...) {
                        ReportException(s, "sequence callback", "unknown exception");
                    }
                    if (s.Has(detail::TF_KILLED)) return;
                }
                continue;
            }
            if (to < start) continue;
            TweenSlot& child = *item.tween;
            if (TargetGone(child)) continue;
            // The child gets its own local time: at timeline time 1.0 a tween placed at 0.25 is at
            // 0.75. Past its end CursorAt keeps returning the completed state, so a finished child
            // is skipped below.
            const Cursor c = CursorAt(child, double(to) - double(start));
            // An unstarted child is moved even if its cursor is already equal, because that move
            // captures its start values.
            if (child.Has(detail::TF_STARTED) && same(child, c)) continue;
            MoveTo(child, c, mode);
            if (s.Has(detail::TF_KILLED)) return;
        }
    } else {
        // Latest first matters when several tweens drive one property. If A took x from 0 to 1 and
        // B from 1 to 2, undoing B gives 1 and then A gives 0; the other order would leave 1.
        for (size_t i = items.size(); i-- > 0;) {
            detail::SequenceItem& item = items[i];
            if (!item.tween) continue;
            TweenSlot& child = *item.tween;
            if (!child.Has(detail::TF_STARTED) || TargetGone(child)) continue;
            const float start = st.leadIn + item.start;
            const Cursor c =
                to >= start ? CursorAt(child, double(to) - double(start)) : Cursor{0, 0.0f, false};
            if (same(child, c)) continue;
            MoveTo(child, c, Mode::Silent);
        }
    }
    st.cursor = to;
}

Sequence TweenManager::NewSequence() {
    // The duration starts at 0 and grows as items are added. There are no ops, since a sequence
    // has no value of its own to apply.
    TweenSlot& s = NewSlot(nullptr, 0.0f);
    s.flags |= detail::TF_SEQUENCE;
    s.ease = Ease::Linear;
    ::new (static_cast<void*>(s.payload)) SequenceState{};
    // Attached at once because seeking, sorting and killing use the item list without checking for
    // it.
    ExtraOf(s);
    active_.push_back({&s, s.generation});
    return Sequence(&s, s.generation);
}

void TweenManager::AddToSequence(TweenSlot& seq, int place, float seconds, TweenSlot& child) {
    if (seq.Has(detail::TF_STARTED | detail::TF_KILLED)) {
        Log::Warning("tweens: a sequence can only be built before it first plays");
        return;
    }
    // Walks up through the parents, so adding a sequence to one of its own descendants is refused
    // as well as adding it to itself. A loop would make seeking and killing recurse without end.
    for (TweenSlot* p = &seq; p; p = p->parent) {
        if (p == &child) {
            Log::Warning("tweens: a sequence cannot contain itself");
            return;
        }
    }
    if (child.manager != this) {
        Log::Warning("tweens: a sequence can only hold tweens of its own scene");
        return;
    }
    if (child.Has(detail::TF_KILLED | detail::TF_SEQUENCED | detail::TF_START_FIRED)) {
        Log::Warning("tweens: only a tween that has not run yet can join a sequence");
        return;
    }
    SequenceState& st = StateOf(seq);
    child.flags |= detail::TF_SEQUENCED | detail::TF_DELAY_DONE;
    child.parent = &seq;
    // The child still has an entry in active_ from its creation. Counting it as stale makes the
    // next update remove it.
    ++staleEntries_;
    if (child.loops < 0) {
        Log::Warning("tweens: an endless tween in a sequence plays one cycle");
        child.loops = 1;
    }
    const float at = place == int(Sequence::Place::Append) ? st.contentEnd
                     : place == int(Sequence::Place::Join) ? st.lastStart
                                                           : std::max(0.0f, seconds);
    // The child's delay moves into its place: appended at 0.5 with a delay of 0.2 it starts at
    // 0.7. lastStart keeps 0.5, so a tween joined to it does not inherit the delay.
    const float start = at + child.delay;
    child.delay = 0.0f;
    child.delayElapsed = 0.0f;
    const float span = child.duration * float(child.loops);
    seq.extra->items.push_back({start, span, &child, {}});
    st.lastStart = at;
    // The end only moves outward. A short tween inserted in the middle leaves it alone, and a
    // later Append still goes after the longest item.
    st.contentEnd = std::max(st.contentEnd, start + span);
    seq.duration = st.leadIn + st.contentEnd;
}

void TweenManager::AddCallbackToSequence(TweenSlot& seq, float seconds, detail::TweenCallback&& fn) {
    if (seq.Has(detail::TF_STARTED | detail::TF_KILLED)) {
        Log::Warning("tweens: a sequence can only be built before it first plays");
        return;
    }
    SequenceState& st = StateOf(seq);
    const float at = seconds < 0.0f ? st.contentEnd : seconds;
    // Callbacks take no time and leave lastStart untouched, so Join after a callback still lines
    // up with the last tween added.
    seq.extra->items.push_back({at, 0.0f, nullptr, std::move(fn)});
    st.contentEnd = std::max(st.contentEnd, at);
    seq.duration = st.leadIn + st.contentEnd;
}

void TweenManager::AddInterval(TweenSlot& seq, float seconds, bool atStart) {
    if (seq.Has(detail::TF_STARTED | detail::TF_KILLED)) {
        Log::Warning("tweens: a sequence can only be built before it first plays");
        return;
    }
    SequenceState& st = StateOf(seq);
    if (atStart) {
        // Shifts callbacks as well as tweens, and lastStart with them, so a following Join still
        // matches the last tween.
        for (auto& item : seq.extra->items) item.start += seconds;
        st.lastStart += seconds;
    }
    // An interval at the end adds no item; the longer timeline alone keeps the silence before the
    // next cycle.
    st.contentEnd += seconds;
    seq.duration = st.leadIn + st.contentEnd;
}

void TweenManager::SetSequenceDelay(TweenSlot& seq, float seconds) {
    SequenceState& st = StateOf(seq);
    st.leadIn = seconds;
    // The delay is part of each cycle's length, which is why it is waited again on every loop: 0.5
    // s of delay and 1.25 s of content make a cycle of 1.75 s.
    seq.duration = st.leadIn + st.contentEnd;
}

float TweenManager::SequenceDelay(const TweenSlot& seq) const {
    return StateOf(seq).leadIn;
}

// ---- control ----------------------------------------------------------------------------------

void TweenManager::Fire(TweenSlot& s, detail::TweenCallback TweenExtra::*which, const char* name) {
    detail::TweenCallback& fn = s.extra->*which;
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& ex) {
        ReportException(s, name, ex.what());
    } catch (...) {
        ReportException(s, name, "unknown exception");
    }
}

void TweenManager::ReportException(const TweenSlot& s, const char* where, const char* what) {
    std::string id;
    if (s.idKind == detail::TweenIdKind::Integer) {
        id = std::to_string(s.idValue);
    } else if (s.idKind == detail::TweenIdKind::Text) {
        // Ids are stored as numbers, so the text is found again by scanning the table, a cost paid
        // only when reporting an error. A message reads like: exception in tween OnUpdate of
        // "resetError": followed by the reason.
        for (const auto& [text, key] : textIds_)
            if (key == s.idValue) id = "\"" + text + "\"";
    }
    Log::Error("exception in tween {}{}{}: {}", where, id.empty() ? "" : " of ", id, what);
}

bool TweenManager::CompleteSlot(TweenSlot& s) {
    if (s.Has(detail::TF_KILLED | detail::TF_SEQUENCED)) return false;
    if (TargetGone(s)) {
        KillNow(s);
        return false;
    }
    if (s.loops < 0 || s.Has(detail::TF_COMPLETE)) return false;
    // Completing skips whatever delay is left.
    s.flags |= detail::TF_DELAY_DONE;
    s.delayElapsed = s.delay;
    MoveTo(s, {std::max(s.loops, 1), s.duration, true}, Mode::Complete);
    // True is returned even when a callback has since killed or rewound the tween, because the end
    // was reached.
    if (s.Has(detail::TF_KILLED) || !s.Has(detail::TF_COMPLETE)) return true;
    if (s.Has(detail::TF_AUTO_KILL)) {
        KillNow(s);
    } else {
        s.flags &= uint16_t(~detail::TF_PLAYING);
    }
    return true;
}

void TweenManager::KillSlot(TweenSlot& s, bool complete) {
    if (s.Has(detail::TF_KILLED | detail::TF_SEQUENCED)) return;
    if (complete) CompleteSlot(s);
    // Runs whether or not completion happened, so an endless tween is still killed. If completing
    // already killed it, this does nothing.
    KillNow(s);
}

// The flag and generation change before any callback, so inside the kill callback the tween's
// handles already read as dead and a second kill returns at once. The slot is only queued, leaving
// its callbacks and items intact for code that is still using them.
void TweenManager::KillNow(TweenSlot& s) {
    if (s.Has(detail::TF_KILLED)) return;
    s.flags |= detail::TF_KILLED;
    s.flags &= uint16_t(~detail::TF_PLAYING);
    ++s.generation;
    // A nested tween was already counted as stale when it joined its sequence.
    if (!s.Has(detail::TF_SEQUENCED)) ++staleEntries_;
    recycle_.push_back(&s);
    if (s.Has(detail::TF_SEQUENCE)) {
        auto& items = s.extra->items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].tween) KillNow(*items[i].tween);
    }
    // Children are killed first, so their kill callbacks come before the sequence's own.
    if (s.Has(detail::TF_CALLBACKS)) Fire(s, &TweenExtra::onKill, "OnKill");
}

void TweenManager::RewindSlot(TweenSlot& s) {
    if (s.Has(detail::TF_KILLED | detail::TF_SEQUENCED)) return;
    if (TargetGone(s)) {
        KillNow(s);
        return;
    }
    s.flags &= uint16_t(~detail::TF_PLAYING);
    s.delayElapsed = 0.0f;
    if (s.delay > 0.0f) s.flags &= uint16_t(~detail::TF_DELAY_DONE);
    // A tween that has not started has changed nothing on its target, and moving it would capture
    // start values too early, so only its counters are reset.
    if (s.Has(detail::TF_STARTED)) {
        MoveTo(s, {0, 0.0f, false}, Mode::Silent);
    } else {
        s.completedLoops = 0;
        s.position = 0.0f;
    }
}

void TweenManager::GotoSlot(TweenSlot& s, float seconds, bool andPlay) {
    if (s.Has(detail::TF_KILLED | detail::TF_SEQUENCED)) return;
    if (TargetGone(s)) {
        KillNow(s);
        return;
    }
    s.flags |= detail::TF_DELAY_DONE;
    s.delayElapsed = s.delay;
    // Silent, so the callbacks between the old and the new position are passed over. The start
    // callback still fires on the next normal update if it has not yet.
    MoveTo(s, CursorAt(s, seconds), Mode::Silent);
    if (s.Has(detail::TF_KILLED)) return;
    if (andPlay && !s.Has(detail::TF_COMPLETE)) {
        s.flags |= detail::TF_PLAYING;
    } else {
        s.flags &= uint16_t(~detail::TF_PLAYING);
    }
}

void TweenManager::MakeFrom(TweenSlot& s, const detail::TweenValue* v) {
    if (s.Has(detail::TF_KILLED | detail::TF_STARTED | detail::TF_SEQUENCED) || !s.ops) {
        Log::Warning("tweens: From() applies to a tween that has not started");
        return;
    }
    // The ops decide whether the tween supports this and whether the value's type fits; on refusal
    // the flags stay as they were.
    if (!s.ops->makeFrom(s, v)) {
        Log::Warning("tweens: this tween cannot be played as a from-tween (or from a value of that type)");
        return;
    }
    // Marking it started keeps MoveTo from capturing again, which would replace the values just
    // set up.
    s.flags |= detail::TF_FROM | detail::TF_STARTED;
}

TweenManager::Key TweenManager::TextKey(std::string_view id, bool create) const {
    auto it = textIds_.find(id);
    if (it != textIds_.end()) return {detail::TweenIdKind::Text, false, true, it->second, nullptr};
    // A lookup must not fill the table with unknown texts. The invalid key makes Control and
    // CountMatching return 0 straight away.
    if (!create) return {detail::TweenIdKind::Text, false, false, 0, nullptr};
    // Numbers follow the table size: the first text gets 1, the second 2. They stay unique only as
    // long as entries are not removed.
    const int64_t key = int64_t(textIds_.size()) + 1;
    textIds_.emplace(std::string(id), key);
    return {detail::TweenIdKind::Text, false, true, key, nullptr};
}

// A target key compares addresses, a key without a kind matches everything, and otherwise the
// kinds must agree too, so text number 1 does not match integer id 1.
bool TweenManager::Matches(const TweenSlot& s, const Key& key) {
    if (key.target) return s.targetKey == key.address;
    if (key.kind == detail::TweenIdKind::None) return true;
    return s.idKind == key.kind && s.idValue == key.value;
}

// Applies one operation to each matching top-level tween and returns a count. Kill, Rewind and
// Restart count each match; Complete, Pause and Play count only tweens whose state they changed.
int TweenManager::Control(const Key& key, Op op, bool complete) {
    if (!key.valid) return 0;
    Depth depth(*this);
    int count = 0;
    // Tweens created by callbacks during this call are not touched by it.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry e = active_[i];
        TweenSlot& s = *e.slot;
        if (s.generation != e.generation || s.Has(detail::TF_SEQUENCED | detail::TF_KILLED)) continue;
        if (!Matches(s, key)) continue;
        try {
            switch (op) {
                case Op::Kill:
                    KillSlot(s, complete);
                    ++count;
                    break;
                case Op::Complete:
                    if (CompleteSlot(s)) ++count;
                    break;
                case Op::Rewind:
                    RewindSlot(s);
                    ++count;
                    break;
                case Op::Restart:
                    RewindSlot(s);
                    // Rewinding pauses the tween, so the playing flag is set again, unless the
                    // target was gone and the tween has just been killed.
                    if (!s.Has(detail::TF_KILLED)) s.flags |= detail::TF_PLAYING;
                    ++count;
                    break;
                case Op::Pause:
                    if (s.Has(detail::TF_PLAYING)) {
                        s.flags &= uint16_t(~detail::TF_PLAYING);
                        ++count;
                    }
                    break;
                case Op::Play:
                    if (!s.Has(detail::TF_PLAYING) && !s.Has(detail::TF_COMPLETE)) {
                        s.flags |= detail::TF_PLAYING;
                        ++count;
                    }
                    break;
            }
        } catch (const std::exception& ex) {
            ReportException(s, "control", ex.what());
            KillNow(s);
        } catch (...) {
            ReportException(s, "control", "unknown exception");
            KillNow(s);
        }
    }
    return count;
}

// Paused and completed tweens that are still alive are counted. Nested ones are not, so a sequence
// counts as one whatever it holds.
int TweenManager::CountMatching(const Key& key) const {
    if (!key.valid) return 0;
    int count = 0;
    for (const Entry& e : active_) {
        const TweenSlot& s = *e.slot;
        if (s.generation != e.generation || s.Has(detail::TF_SEQUENCED | detail::TF_KILLED)) continue;
        if (Matches(s, key)) ++count;
    }
    return count;
}

int TweenManager::TweenCount(std::string_view id) const {
    return CountMatching(TextKey(id, false));
}
int TweenManager::TweenCount(int64_t id) const {
    return CountMatching(IntKey(id));
}
int TweenManager::ActiveCount() const {
    return CountMatching(Key{});
}

}  // namespace engine
