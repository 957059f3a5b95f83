// Tween and sequence handles: thin checks in front of TweenManager.
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using detail::TweenSlot;

namespace {
// Nested tweens are moved only by their parent sequence, so the control calls and the setters that
// would change a placed item's length refuse them through this check.
bool Nested(const TweenSlot& s) {
    return s.Has(detail::TF_SEQUENCED);
}
}  // namespace

// KillNow raises the slot's generation and reuse of the slot does not reset it, so a handle made
// at generation 4 stops matching once the slot reads 5, even when another tween lives there by
// then.
TweenSlot* TweenHandle::Live() const {
    return slot_ && slot_->generation == gen_ ? slot_ : nullptr;
}

bool TweenHandle::IsActive() const {
    return Live() != nullptr;
}

bool TweenHandle::IsPlaying() const {
    const TweenSlot* s = Live();
    return s && s->Has(detail::TF_PLAYING);
}

bool TweenHandle::IsComplete() const {
    const TweenSlot* s = Live();
    return s && s->Has(detail::TF_COMPLETE);
}

bool TweenHandle::IsSequence() const {
    const TweenSlot* s = Live();
    return s && s->Has(detail::TF_SEQUENCE);
}

bool TweenHandle::IsNested() const {
    const TweenSlot* s = Live();
    return s && Nested(*s);
}

// An endless tween has loops of -1, which would otherwise give a negative length, so -1 is
// returned as a marker. Three loops of 0.5 s give 1.5. A sequence's duration also contains its
// delay.
float TweenHandle::Duration(bool includeLoops) const {
    const TweenSlot* s = Live();
    if (!s) return 0.0f;
    if (!includeLoops) return s->duration;
    return s->loops < 0 ? -1.0f : s->duration * float(s->loops);
}

float TweenHandle::Elapsed(bool includeLoops) const {
    const TweenSlot* s = Live();
    if (!s) return 0.0f;
    if (!includeLoops) return s->position;
    // On completion completedLoops equals loops and position equals duration, so the sum below
    // would count one cycle too many: with 3 loops of 0.5 s it would give 2.0 instead of 1.5.
    if (s->Has(detail::TF_COMPLETE)) return s->duration * float(std::max(s->loops, 1));
    return s->duration * float(s->completedLoops) + s->position;
}

float TweenHandle::ElapsedPercentage(bool includeLoops) const {
    const TweenSlot* s = Live();
    if (!s) return 0.0f;
    const bool complete = s->Has(detail::TF_COMPLETE);
    // Endless tweens have no total to divide by, so they fall through to the fraction of the
    // current cycle even when all loops are asked for.
    if (includeLoops && s->loops > 0) {
        const float total = s->duration * float(s->loops);
        // A zero length cannot be divided by; such a tween counts as 0 until it completes and as 1
        // from then on.
        if (total <= 0.0f) return complete ? 1.0f : 0.0f;
        return Elapsed(true) / total;
    }
    if (s->duration <= 0.0f) return complete ? 1.0f : 0.0f;
    return s->position / s->duration;
}

float TweenHandle::ElapsedDirectionalPercentage() const {
    const TweenSlot* s = Live();
    if (!s) return 0.0f;
    const float p = ElapsedPercentage(false);
    // A complete tween has completedLoops one past its last cycle, so the last index is rebuilt
    // from loops. A yoyo tween of 2 loops ends in cycle 1, which is odd, and reports 0 because it
    // finished back at its start.
    const int cycle = s->Has(detail::TF_COMPLETE) ? std::max(s->loops - 1, 0) : s->completedLoops;
    return s->loopType == LoopType::Yoyo && (cycle & 1) ? 1.0f - p : p;
}

int TweenHandle::CompletedLoops() const {
    const TweenSlot* s = Live();
    return s ? s->completedLoops : 0;
}

int TweenHandle::Loops() const {
    const TweenSlot* s = Live();
    return s ? s->loops : 0;
}

float TweenHandle::Delay() const {
    const TweenSlot* s = Live();
    if (!s) return 0.0f;
    // A sequence keeps its delay in its timeline state and leaves the slot's delay at 0, so it has
    // to be asked for through the manager.
    return s->Has(detail::TF_SEQUENCE) ? s->manager->SequenceDelay(*s) : s->delay;
}

TweenManager* TweenHandle::Manager() const {
    const TweenSlot* s = Live();
    return s ? s->manager : nullptr;
}

// ---- control ------------------------------------------------------------------------------

void TweenHandle::Play() {
    TweenSlot* s = Live();
    // A completed tween has nowhere left to go; it must be rewound or moved by Goto, which clears
    // the complete flag, before it can play again.
    if (s && !Nested(*s) && !s->Has(detail::TF_COMPLETE)) s->flags |= detail::TF_PLAYING;
}

void TweenHandle::Pause() {
    TweenSlot* s = Live();
    if (s && !Nested(*s)) s->flags &= uint16_t(~detail::TF_PLAYING);
}

void TweenHandle::TogglePause() {
    if (IsPlaying()) {
        Pause();
    } else {
        Play();
    }
}

// Returns false for a dead, nested, endless or already complete tween, and when an exception ends
// the attempt. The slot may be killed inside CompleteSlot, yet s can still be used in the handler
// because KillNow only queues it for recycling.
bool TweenHandle::Complete() {
    TweenSlot* s = Live();
    if (!s) return false;
    TweenManager& m = *s->manager;
    TweenManager::Depth depth(m);
    try {
        return m.CompleteSlot(*s);
    } catch (const std::exception& ex) {
        m.ReportException(*s, "Complete", ex.what());
        m.KillNow(*s);
    }
    return false;
}

void TweenHandle::Kill(bool complete) {
    TweenSlot* s = Live();
    if (!s) return;
    TweenManager& m = *s->manager;
    TweenManager::Depth depth(m);
    try {
        m.KillSlot(*s, complete);
    } catch (const std::exception& ex) {
        m.ReportException(*s, "Kill", ex.what());
        // KillNow does nothing if the tween was already killed before the exception, so the kill
        // callback cannot fire twice.
        m.KillNow(*s);
    }
}

// Shares the pattern of the other control calls: find the live slot, hold a Depth for the duration
// of the work, and turn a standard exception into a log line and a killed tween.
void TweenHandle::Rewind() {
    TweenSlot* s = Live();
    if (!s) return;
    TweenManager& m = *s->manager;
    TweenManager::Depth depth(m);
    try {
        m.RewindSlot(*s);
    } catch (const std::exception& ex) {
        m.ReportException(*s, "Rewind", ex.what());
        m.KillNow(*s);
    }
}

// Rewind kills the tween if its target is gone. Play looks the slot up again, so in that case it
// finds a dead handle and does nothing.
void TweenHandle::Restart() {
    Rewind();
    Play();
}

void TweenHandle::Goto(float seconds, bool andPlay) {
    TweenSlot* s = Live();
    if (!s) return;
    TweenManager& m = *s->manager;
    TweenManager::Depth depth(m);
    try {
        // Goto clears or sets the playing flag itself, so a paused tween may be started and a
        // playing one stopped by this call.
        m.GotoSlot(*s, seconds, andPlay);
    } catch (const std::exception& ex) {
        m.ReportException(*s, "Goto", ex.what());
        m.KillNow(*s);
    }
}

// ---- set-up ---------------------------------------------------------------------------------

void TweenHandle::DoSetEase(Ease ease, float overshoot, float period) {
    TweenSlot* s = Live();
    if (!s) return;
    s->ease = ease;
    s->overshoot = overshoot;
    s->period = period;
}

void TweenHandle::DoSetDelay(float seconds) {
    TweenSlot* s = Live();
    // Once the start callback stage has passed the delay is history. A nested tween's delay was
    // already turned into its start offset, so a change here could no longer reach the timeline;
    // set it before adding the tween.
    if (!s || Nested(*s) || s->Has(detail::TF_START_FIRED)) return;
    // Written as a negated comparison so that NaN becomes 0 as well as negative values.
    if (!(seconds > 0.0f)) seconds = 0.0f;
    if (s->Has(detail::TF_SEQUENCE)) {
        s->manager->SetSequenceDelay(*s, seconds);
        return;
    }
    s->delay = seconds;
    s->delayElapsed = 0.0f;
    // The flag tells the update to skip the waiting step, so it has to agree with the delay:
    // cleared when there is time to wait, set when there is none.
    if (seconds > 0.0f) {
        s->flags &= uint16_t(~detail::TF_DELAY_DONE);
    } else {
        s->flags |= detail::TF_DELAY_DONE;
    }
}

void TweenHandle::DoSetLoops(int loops, LoopType type) {
    TweenSlot* s = Live();
    // The parent computed a nested tween's span from its loops when it was added, so they are
    // fixed from then on.
    if (!s || Nested(*s)) return;
    s->loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    s->loopType = type;
}

void TweenHandle::DoSetRelative(bool relative) {
    TweenSlot* s = Live();
    // The start value is already captured once the tween has started. From() also marks the tween
    // as started, so SetRelative has to be called before it to have an effect.
    if (!s || s->Has(detail::TF_STARTED)) return;
    if (relative) {
        s->flags |= detail::TF_RELATIVE;
    } else {
        s->flags &= uint16_t(~detail::TF_RELATIVE);
    }
}

void TweenHandle::DoSetId(std::string_view id) {
    TweenSlot* s = Live();
    if (!s) return;
    s->idKind = detail::TweenIdKind::Text;
    // Text ids are stored as small integers handed out by the manager, created here on first use,
    // so matching later compares numbers instead of strings.
    s->idValue = s->manager->TextKey(id, true).value;
}

void TweenHandle::DoSetId(int64_t id) {
    TweenSlot* s = Live();
    if (!s) return;
    s->idKind = detail::TweenIdKind::Integer;
    s->idValue = id;
}

void TweenHandle::DoSetTarget(const void* key, detail::Life* life) {
    TweenSlot* s = Live();
    if (!s) return;
    // The new token is retained before the old one is released. If both are the same token and
    // this slot held its last reference, the other order would free it first.
    detail::Retain(life);
    detail::Release(s->targetLife);
    s->targetLife = life;
    s->targetKey = key;
}

void TweenHandle::DoSetUpdate(bool ignoreTimeScale) {
    TweenSlot* s = Live();
    if (!s) return;
    if (ignoreTimeScale) {
        s->flags |= detail::TF_UNSCALED;
    } else {
        s->flags &= uint16_t(~detail::TF_UNSCALED);
    }
}

void TweenHandle::DoSetTimeScale(float scale) {
    TweenSlot* s = Live();
    // Negative values and NaN become 0, which freezes the tween without pausing it. The scale is
    // applied to top-level tweens only; nested ones follow their sequence's time.
    if (s) s->timeScale = scale > 0.0f ? scale : 0.0f;
}

// Read only after a top-level tween completes. Nested tweens stay alive after their end whatever
// this says, since the sequence may need to rewind them for its next cycle.
void TweenHandle::DoSetAutoKill(bool autoKill) {
    TweenSlot* s = Live();
    if (!s) return;
    if (autoKill) {
        s->flags |= detail::TF_AUTO_KILL;
    } else {
        s->flags &= uint16_t(~detail::TF_AUTO_KILL);
    }
}

// A null value asks for the plain From() that swaps the current and end values. The target is
// changed during this call, not at the first update.
void TweenHandle::DoFrom(const detail::TweenValue* value) {
    TweenSlot* s = Live();
    if (!s) return;
    TweenManager& m = *s->manager;
    TweenManager::Depth depth(m);
    try {
        m.MakeFrom(*s, value);
    } catch (const std::exception& ex) {
        m.ReportException(*s, "From", ex.what());
        m.KillNow(*s);
    }
}

void TweenHandle::DoSetCallback(Callback which, InlineFunction<void()>&& fn) {
    TweenSlot* s = Live();
    if (!s) return;
    detail::TweenExtra& extra = s->manager->ExtraOf(*s);
    switch (which) {
        case Callback::Start:
            extra.onStart = std::move(fn);
            break;
        case Callback::Update:
            extra.onUpdate = std::move(fn);
            break;
        case Callback::StepComplete:
            extra.onStepComplete = std::move(fn);
            break;
        case Callback::Complete:
            extra.onComplete = std::move(fn);
            break;
        case Callback::Kill:
            extra.onKill = std::move(fn);
            break;
    }
    // Callbacks are looked up only when this flag is set, which also takes the tween off the fast
    // update path. ExtraOf has run by now, so the flag implies that the extra block exists.
    s->flags |= detail::TF_CALLBACKS;
}

// ---- sequences ------------------------------------------------------------------------------

Sequence Sequence::Append(const TweenHandle& tween) {
    DoAdd(Place::Append, 0.0f, tween);
    return *this;
}

Sequence Sequence::Join(const TweenHandle& tween) {
    DoAdd(Place::Join, 0.0f, tween);
    return *this;
}

Sequence Sequence::Insert(float seconds, const TweenHandle& tween) {
    DoAdd(Place::Insert, seconds, tween);
    return *this;
}

void Sequence::DoAdd(Place place, float seconds, const TweenHandle& tween) {
    TweenSlot* s = Live();
    if (!s) return;
    TweenSlot* child = TweenManager::LiveSlot(tween);
    if (!child) {
        Log::Warning("tweens: a dead tween cannot join a sequence");
        return;
    }
    // Place travels as an int and is compared with the enum values again in AddToSequence, which
    // also checks that the child belongs to the same manager.
    s->manager->AddToSequence(*s, int(place), seconds, *child);
}

Sequence Sequence::AppendInterval(float seconds) {
    TweenSlot* s = Live();
    // Zero, negative and NaN lengths are dropped here, so the timeline cannot shrink through an
    // interval.
    if (s && seconds > 0.0f) s->manager->AddInterval(*s, seconds, false);
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) {
    TweenSlot* s = Live();
    if (s && seconds > 0.0f) s->manager->AddInterval(*s, seconds, true);
    return *this;
}

// A negative time means the current end of the timeline. AppendCallback passes -1 for this, while
// InsertCallback clamps negatives to 0 so they cannot be mistaken for it.
void Sequence::DoInsertCallback(float seconds, InlineFunction<void()>&& fn) {
    TweenSlot* s = Live();
    if (s) s->manager->AddCallbackToSequence(*s, seconds, std::move(fn));
}

}  // namespace engine
