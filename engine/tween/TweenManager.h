#pragma once
// The tween library: timed changes of values, nodes and anything with a getter and a
// setter. One TweenManager per scene (Scene::Tweens()); it advances every tween once
// per frame after Update (and after routines and invocations), in game time.
//
//   auto& tweens = Scene().Tweens();
//   // Tween its scale to 0 over 0.3 s (default ease OutQuad), then destroy the coin.
//   tweens.Scale(coin.Node(), 0.0f, 0.3f).OnComplete([this, coin = Ref(coin)] {
//       if (coin) Scene().Destroy(*coin);
//   });
//   // Scale from 0.8 to 1 over 0.5 s, ease out-bounce.
//   tweens.Scale(cell, 1.0f, 0.5f).From(0.8f).SetEase(Ease::OutBounce);
//   // Back and forth forever.
//   tweens.Scale(box, 1.15f, 1.0f).SetLoops(-1, LoopType::Yoyo);
//   // A shake played as a from-tween with an id; complete every one still running first.
//   tweens.Complete("resetError");
//   tweens.ShakeRotation(cell, 0.75f, 15, 15, 90, false, true).From().SetId("resetError");
//   // Any value through a getter and a setter, belonging to a component.
//   tweens.To([this] { return shake; }, [this](float v) { shake = v; }, power, 0.5f)
//       .SetEase(Ease::InOutQuad).SetTarget(*this);
//   // Count a coin text up, digits grouped ("1,234").
//   tweens.Count(from, to, 1.0f, [label](std::string_view text) { label->SetText(text); },
//                DigitGrouping::Thousands);
//   // Stop every tween on the node.
//   tweens.Kill(node);
//   // Timelines of tweens and callbacks: see Sequence.h.
//
// Adding a shortcut for another kind of value is one line on To() in the service that
// owns the value, setting the target so that control by target and the destroyed-target
// rule work. For example (UI, render and audio services):
//
//   Tween Fade(TweenManager& t, Image& image, float alpha, float seconds) {
//       return t.To([&image] { return image.color.a; },
//                   [&image](float a) { image.color.a = a; }, alpha, seconds).SetTarget(image);
//   }
//   Tween MaterialColor(TweenManager& t, Renderer& r, Material& m, int property, Color to, float seconds) {
//       return t.To([&m, property] { return m.GetColor(property); },
//                   [&m, property](Color c) { m.SetColor(property, c); }, to, seconds).SetTarget(r);
//   }
//   Tween Volume(TweenManager& t, AudioSource& s, float to, float seconds) {
//       return t.To([&s] { return s.Volume(); }, [&s](float v) { s.SetVolume(v); }, to, seconds)
//           .SetTarget(s);
//   }
//
// Getters and setters are stored in place in the tween's pooled slot (callbacks in
// pooled side data), so creating a tween allocates nothing once the pools are warm —
// keep captures to a few pointers or values. Value types of To(): float, Vec2, Vec3,
// Vec4, Color (per channel) and Quat (shortest way).
//
// Control by id (text or integer) or by target (any object: the address identifies
// it) reaches top-level tweens and sequences, not tweens nested in a sequence, and
// returns how many tweens it touched. Everything runs on the main thread; a tween
// callback may create, complete or kill any tween. Shakes draw from the scene's
// seeded random generator, so a run is reproducible from its seed.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/detail/TweenSlot.h"

namespace engine {

class SceneNode;

enum class RotateMode : uint8_t {
    Fast = 0,           // the shortest way to the end rotation (never beyond 360 degrees)
    FastBeyond360 = 1,  // Euler angles interpolated as numbers: -360 about Z is a full turn
};

enum class PathType : uint8_t {
    Linear = 0,      // straight segments between the waypoints
    CatmullRom = 1,  // a smooth curve through every waypoint
};

struct PathOptions {
    PathType type = PathType::CatmullRom;
    // Length-table subdivisions per waypoint; the node moves at constant speed along
    // the path's length, as measured with resolution x waypoint count steps.
    int resolution = 10;
};

enum class DigitGrouping : uint8_t {
    None = 0,       // "1234567"
    Thousands = 1,  // "1,234,567"
};

// Shakes move the value through N = max(2, floor(vibrato x duration)) random
// waypoints and back to where it was when the shake started.
struct ShakeOptions {
    float strength = 1.0f;     // world units, degrees (rotation) or scale units
    int vibrato = 10;          // waypoints per second
    float randomness = 90.0f;  // degrees, 0 - 180
    bool snapping = false;     // round the value to whole numbers
    bool fadeOut = true;       // segments lengthen and the magnitude fades to 0
    bool planar = false;       // keep the offsets in the XY plane (screen-space shakes)
};

namespace detail {
template <class G>
using TweenValueOf = std::decay_t<std::invoke_result_t<G&>>;
template <class T>
concept TweenableValue = std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
    std::is_same_v<T, Vec4> || std::is_same_v<T, Color> || std::is_same_v<T, Quat>;
// Anything that can be a tween target: an object (or a pointer to one), not a text
// or a number.
template <class T>
concept TweenTargetObject = std::is_class_v<T> && !std::is_convertible_v<const T&, std::string_view> &&
                            !std::is_base_of_v<TweenHandle, T>;
template <class T>
concept TweenTarget = TweenTargetObject<T> ||
    (std::is_pointer_v<T>&& TweenTargetObject<std::remove_cv_t<std::remove_pointer_t<T>>>);

std::string_view FormatCount(double value, DigitGrouping grouping, char (&buffer)[32]);

template <class F>
struct CountPayload {
    F onText;
    double start;
    double change;
    double end;
    DigitGrouping grouping;

    static void Apply(CountPayload& p, TweenSlot&, float, float eased, int cycles) {
        char buffer[32];
        p.onText(FormatCount(TweenMad(p.start, p.change, eased + float(cycles)), p.grouping, buffer));
    }
    static void Capture(CountPayload& p, TweenSlot& s) {
        if (s.Has(TF_RELATIVE)) p.end = p.start + p.end;
        p.change = p.end - p.start;
    }
    static bool MakeFrom(CountPayload& p, TweenSlot& s, const TweenValue* v) {
        double given = 0.0;
        if (v && !TweenValueAs(*v, given)) return false;
        const double now = p.start;
        const double end = s.Has(TF_RELATIVE) ? now + p.end : p.end;
        p.start = v ? given : end;
        p.end = v ? end : now;
        p.change = p.end - p.start;
        char buffer[32];
        p.onText(FormatCount(p.start, p.grouping, buffer));
        return true;
    }
};
}  // namespace detail

class TweenManager final : public SceneService {
public:
    explicit TweenManager(Scene& scene);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void RunPhase(FramePhase phase, float dt) override;
    engine::Scene& OwnerScene() const { return scene_; }

    // ---- any value -------------------------------------------------------------------
    // Tweens the value read by `getter` to `end` over `seconds`, writing it through
    // `setter`. The start value is read when the tween starts (after its delay).
    template <class Getter, class Setter>
    Tween To(Getter getter, Setter setter, std::type_identity_t<detail::TweenValueOf<Getter>> end,
             float seconds);
    // A value from `from` to `to`, handed to `setter` (nothing is read).
    template <class Setter>
    Tween Value(float from, float to, float seconds, Setter setter);
    // Counts from `from` to `to`, handing `onText(std::string_view)` the eased value
    // rounded to a whole number (halves to the even neighbour) as text.
    template <class OnText>
    Tween Count(int64_t from, int64_t to, float seconds, OnText onText,
                DigitGrouping grouping = DigitGrouping::None);

    // ---- nodes (target: the node) ------------------------------------------------------
    Tween Move(SceneNode& node, Vec3 to, float seconds);
    Tween MoveX(SceneNode& node, float to, float seconds);
    Tween MoveY(SceneNode& node, float to, float seconds);
    Tween MoveZ(SceneNode& node, float to, float seconds);
    Tween LocalMove(SceneNode& node, Vec3 to, float seconds);
    Tween LocalMoveX(SceneNode& node, float to, float seconds);
    Tween LocalMoveY(SceneNode& node, float to, float seconds);
    Tween LocalMoveZ(SceneNode& node, float to, float seconds);
    // Euler degrees (Z, then X, then Y, as everywhere in the engine).
    Tween Rotate(SceneNode& node, Vec3 toEuler, float seconds, RotateMode mode = RotateMode::Fast);
    Tween LocalRotate(SceneNode& node, Vec3 toEuler, float seconds, RotateMode mode = RotateMode::Fast);
    Tween RotateQuaternion(SceneNode& node, Quat to, float seconds);
    Tween LocalRotateQuaternion(SceneNode& node, Quat to, float seconds);
    // Local scale: uniform, per axis, or one axis.
    Tween Scale(SceneNode& node, float to, float seconds);
    Tween Scale(SceneNode& node, Vec3 to, float seconds);
    Tween ScaleX(SceneNode& node, float to, float seconds);
    Tween ScaleY(SceneNode& node, float to, float seconds);
    Tween ScaleZ(SceneNode& node, float to, float seconds);
    // Along waypoints (world or local positions); the node's position when the tween
    // starts is the first point unless it equals the first waypoint already.
    Tween Path(SceneNode& node, std::span<const Vec3> waypoints, float seconds, PathOptions options = {});
    Tween LocalPath(SceneNode& node, std::span<const Vec3> waypoints, float seconds,
                    PathOptions options = {});
    // `jumps` hops of `jumpHeight` (world units) while moving to `to`.
    Tween Jump(SceneNode& node, Vec3 to, float jumpHeight, int jumps, float seconds, bool snapping = false);
    Tween LocalJump(SceneNode& node, Vec3 to, float jumpHeight, int jumps, float seconds,
                    bool snapping = false);
    // Shakes of the local position, rotation (degrees) and scale. Segments are linear
    // (SetEase eases each one). From() plays the waypoints in reverse order.
    Tween ShakePosition(SceneNode& node, float seconds, ShakeOptions options = {});
    Tween ShakePosition(SceneNode& node, float seconds, float strength, int vibrato = 10,
                        float randomness = 90, bool snapping = false, bool fadeOut = true);
    Tween ShakeRotation(SceneNode& node, float seconds, ShakeOptions options = {.strength = 90.0f});
    Tween ShakeRotation(SceneNode& node, float seconds, float strength, int vibrato = 10,
                        float randomness = 90, bool snapping = false, bool fadeOut = true);
    Tween ShakeScale(SceneNode& node, float seconds, ShakeOptions options = {});
    Tween ShakeScale(SceneNode& node, float seconds, float strength, int vibrato = 10, float randomness = 90,
                     bool snapping = false, bool fadeOut = true);
    // Punches: out along `punch`, back past the start by `elasticity` (0 - 1) of the
    // fading magnitude, and so on, ending where it started. Segments ease OutQuad.
    Tween PunchPosition(SceneNode& node, Vec3 punch, float seconds, int vibrato = 10,
                        float elasticity = 1.0f);
    Tween PunchRotation(SceneNode& node, Vec3 punch, float seconds, int vibrato = 10,
                        float elasticity = 1.0f);
    Tween PunchScale(SceneNode& node, Vec3 punch, float seconds, int vibrato = 10, float elasticity = 1.0f);

    // ---- sequences -------------------------------------------------------------------
    Sequence NewSequence();

    // ---- control by id and target (top-level tweens; returns the count touched) ---------
    // A target is any object (its address identifies it: a node and its object are two
    // targets), a pointer to one, or a Ref (a Ref that reads as none matches nothing).
    int Kill(std::string_view id, bool complete = false) {
        return Control(TextKey(id, false), Op::Kill, complete);
    }
    int Kill(int64_t id, bool complete = false) { return Control(IntKey(id), Op::Kill, complete); }
    template <detail::TweenTarget T>
    int Kill(const T& target, bool complete = false) {
        return Control(TargetKey(target), Op::Kill, complete);
    }
    // Endless tweens are not completed (and not counted).
    int Complete(std::string_view id) { return Control(TextKey(id, false), Op::Complete); }
    int Complete(int64_t id) { return Control(IntKey(id), Op::Complete); }
    template <detail::TweenTarget T>
    int Complete(const T& target) {
        return Control(TargetKey(target), Op::Complete);
    }
    int Rewind(std::string_view id) { return Control(TextKey(id, false), Op::Rewind); }
    int Rewind(int64_t id) { return Control(IntKey(id), Op::Rewind); }
    template <detail::TweenTarget T>
    int Rewind(const T& target) {
        return Control(TargetKey(target), Op::Rewind);
    }
    int Restart(std::string_view id) { return Control(TextKey(id, false), Op::Restart); }
    int Restart(int64_t id) { return Control(IntKey(id), Op::Restart); }
    template <detail::TweenTarget T>
    int Restart(const T& target) {
        return Control(TargetKey(target), Op::Restart);
    }
    int Pause(std::string_view id) { return Control(TextKey(id, false), Op::Pause); }
    int Pause(int64_t id) { return Control(IntKey(id), Op::Pause); }
    template <detail::TweenTarget T>
    int Pause(const T& target) {
        return Control(TargetKey(target), Op::Pause);
    }
    int Play(std::string_view id) { return Control(TextKey(id, false), Op::Play); }
    int Play(int64_t id) { return Control(IntKey(id), Op::Play); }
    template <detail::TweenTarget T>
    int Play(const T& target) {
        return Control(TargetKey(target), Op::Play);
    }
    // How many live top-level tweens have the id or target (paused ones included).
    int TweenCount(std::string_view id) const;
    int TweenCount(int64_t id) const;
    template <detail::TweenTarget T>
    int TweenCount(const T& target) const {
        return CountMatching(TargetKey(target));
    }
    template <class K>
    bool IsTweening(const K& idOrTarget) const {
        return TweenCount(idOrTarget) > 0;
    }
    int KillAll(bool complete = false) { return Control(Key{}, Op::Kill, complete); }
    int CompleteAll() { return Control(Key{}, Op::Complete); }

    // ---- state -----------------------------------------------------------------------
    // Live top-level tweens and sequences.
    int ActiveCount() const;
    // Slots in the pool (live, nested and free); grows only when every slot is taken.
    size_t PoolSize() const { return slotCount_; }
    // Bytes the pool keeps reserved for the side data (waypoints, sequence items) of
    // tweens that have ended, ready for the next ones.
    size_t PooledExtraBytes() const;
    // Multiplies the time of every tween.
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    float TimeScale() const { return timeScale_; }

private:
    friend class TweenHandle;
    friend class Sequence;
    using Slot = detail::TweenSlot;

    enum class Op : uint8_t { Kill = 0, Complete = 1, Rewind = 2, Restart = 3, Pause = 4, Play = 5 };
    struct Key {
        detail::TweenIdKind kind = detail::TweenIdKind::None;
        bool target = false;
        bool valid = true;
        int64_t value = 0;
        const void* address = nullptr;
    };
    Key TextKey(std::string_view id, bool create) const;
    static Key IntKey(int64_t id) { return {detail::TweenIdKind::Integer, false, true, id, nullptr}; }
    template <class T>
    static Key TargetKey(const T& target) {
        const void* address = detail::TargetAddress(target);
        return {detail::TweenIdKind::None, true, address != nullptr, 0, address};
    }
    static bool Matches(const Slot& s, const Key& key);
    int Control(const Key& key, Op op, bool complete = false);
    int CountMatching(const Key& key) const;

    // What a move along the timeline fires.
    enum class Mode : uint8_t {
        Update = 0,    // a frame update: every callback
        Complete = 1,  // Complete(): update and complete callbacks
        Silent = 2,    // Rewind, Goto and backward moves: none
    };
    struct Cursor {
        int32_t loops = 0;
        float position = 0.0f;
        bool complete = false;
    };

    // Pool.
    Slot& NewSlot(const detail::TweenOps* ops, float seconds);
    Tween Launch(Slot& s);
    detail::TweenExtra& ExtraOf(Slot& s);
    void Recycle(Slot& s);
    void FlushRecycled();
    // Held while tween code (and the callbacks it runs) is on the stack; killed slots
    // are recycled when the outermost one ends.
    struct Depth {
        TweenManager& m;
        explicit Depth(TweenManager& manager) : m(manager) { ++m.depth_; }
        ~Depth() {
            if (--m.depth_ == 0 && !m.recycle_.empty()) m.FlushRecycled();
        }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    };

    // Running.
    void Advance(Slot& s, float dt);
    void AdvanceSlow(Slot& s, float dt);
    Cursor CursorAfter(const Slot& s, float dt) const;
    Cursor CursorAt(const Slot& s, double seconds) const;
    void MoveTo(Slot& s, Cursor c, Mode mode);
    void ApplyValue(Slot& s);
    void ApplySequence(Slot& s, Cursor from, Mode mode);
    void SeekSequence(Slot& s, float local, Mode mode);
    void RewindSequenceContent(Slot& s);
    float SequenceLocal(const Slot& s, int cycle, float position) const;
    void Startup(Slot& s);
    void Fire(Slot& s, detail::TweenCallback detail::TweenExtra::*which, const char* name);
    bool TargetGone(const Slot& s) const { return s.targetLife && !s.targetLife->alive; }
    void ReportException(const Slot& s, const char* where, const char* what);

    // Control of one slot.
    bool CompleteSlot(Slot& s);
    void KillSlot(Slot& s, bool complete);
    void KillNow(Slot& s);
    void RewindSlot(Slot& s);
    void GotoSlot(Slot& s, float seconds, bool andPlay);
    void MakeFrom(Slot& s, const detail::TweenValue* v);

    // Sequences.
    static Slot* LiveSlot(const TweenHandle& h) { return h.Live(); }
    void AddToSequence(Slot& seq, int place, float seconds, Slot& tween);
    void AddCallbackToSequence(Slot& seq, float seconds, detail::TweenCallback&& fn);
    void AddInterval(Slot& seq, float seconds, bool atStart);
    void SetSequenceDelay(Slot& seq, float seconds);
    float SequenceDelay(const Slot& seq) const;

    // Shortcut helpers.
    Tween NodeValue(SceneNode& node, int property, int axis, Vec3 to, float seconds);
    Tween NodeRotation(SceneNode& node, bool local, Quat to, Vec3 toEuler, RotateMode mode, float seconds);
    Tween NodePath(SceneNode& node, bool local, std::span<const Vec3> waypoints, float seconds,
                   PathOptions o);
    Tween NodeJump(SceneNode& node, bool local, Vec3 to, float height, int jumps, float seconds,
                   bool snapping);
    Tween NodeShake(SceneNode& node, int property, float seconds, const ShakeOptions& o);
    Tween NodePunch(SceneNode& node, int property, Vec3 punch, float seconds, int vibrato, float elasticity);

    engine::Scene& scene_;
    float timeScale_ = 1.0f;
    // Stable storage: slots never move, so handles and sequences hold plain pointers.
    std::vector<std::unique_ptr<Slot[]>> slotBlocks_;
    size_t slotCount_ = 0;
    std::vector<Slot*> freeSlots_;
    std::vector<std::unique_ptr<detail::TweenExtra>> extras_;
    std::vector<detail::TweenExtra*> freeExtras_;
    // Top-level tweens in creation order; an entry whose generation no longer matches
    // its slot's (killed, or taken by a sequence) is skipped and compacted away.
    struct Entry {
        Slot* slot;
        uint32_t generation;
    };
    std::vector<Entry> active_;
    size_t staleEntries_ = 0;
    std::vector<Slot*> recycle_;
    int depth_ = 0;
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, int64_t, IdHash, std::equal_to<>> textIds_;
};

// ---- templates ---------------------------------------------------------------------------

template <class Getter, class Setter>
Tween TweenManager::To(Getter getter, Setter setter, std::type_identity_t<detail::TweenValueOf<Getter>> end,
                       float seconds) {
    using T = detail::TweenValueOf<Getter>;
    static_assert(detail::TweenableValue<T>, "To() tweens float, Vec2, Vec3, Vec4, Color or Quat values");
    static_assert(std::is_invocable_v<Setter&, T>, "the setter must take the getter's value type");
    if constexpr (std::is_same_v<T, Quat>) {
        using P = detail::QuatPayload<Getter, Setter>;
        Slot& s = NewSlot(&detail::PayloadOps<P>::table, seconds);
        detail::EmplacePayload<P>(s, std::move(setter), QuatIdentity(), end, std::move(getter));
        return Launch(s);
    } else {
        using P = detail::ValuePayload<T, Getter, Setter>;
        Slot& s = NewSlot(&detail::PayloadOps<P>::table, seconds);
        detail::EmplacePayload<P>(s, std::move(setter), end, end, end, std::move(getter));
        return Launch(s);
    }
}

template <class Setter>
Tween TweenManager::Value(float from, float to, float seconds, Setter setter) {
    auto getter = [from] { return from; };
    return To(getter, std::move(setter), to, seconds);
}

template <class OnText>
Tween TweenManager::Count(int64_t from, int64_t to, float seconds, OnText onText, DigitGrouping grouping) {
    static_assert(std::is_invocable_v<OnText&, std::string_view>,
                  "Count() hands the text as a std::string_view");
    using P = detail::CountPayload<OnText>;
    Slot& s = NewSlot(&detail::PayloadOps<P>::table, seconds);
    detail::EmplacePayload<P>(s, std::move(onText), double(from), double(to - from), double(to), grouping);
    return Launch(s);
}

}  // namespace engine
