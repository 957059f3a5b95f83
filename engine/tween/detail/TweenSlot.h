#pragma once
// Internal storage of the tween library: one pooled slot per tween or sequence.
// Game code never includes this; it sees Tween / Sequence handles and TweenManager.
//
// A slot keeps what every update reads in its first cache line (timing state, the
// ops table of its kind, the target's life token) followed by an in-place buffer for
// the kind's own state (start and change values, the getter and setter). Rarely used
// parts (callbacks, sequence items, waypoints) live in a pooled TweenExtra that only
// tweens using them take.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"

namespace engine {

class TweenManager;

namespace detail {

struct TweenSlot;

// A value handed to From(value): converted to the tween's own value type.
struct TweenValue {
    enum class Kind : uint8_t { Float = 0, Vec2 = 1, Vec3 = 2, Vec4 = 3, Color = 4, Quat = 5 };
    Vec4 v{0.0f};
    Quat q{1.0f, 0.0f, 0.0f, 0.0f};
    Kind kind = Kind::Float;
};

// What a kind of tween does with its value; one static table per kind.
struct TweenOps {
    // Writes the value of the current cycle: `t` is the time fraction (0..1, already
    // reversed on backward cycles), `eased` the ease applied to it, `cycles` the
    // completed cycles an incremental loop adds.
    void (*apply)(TweenSlot&, float t, float eased, int cycles);
    // Reads the start value when the tween first starts (at creation for a from-tween).
    void (*capture)(TweenSlot&);
    // Turns the tween into a from-tween: jumps to the from value (`value`, or the end
    // value when null) and makes the current value the end. False if the kind cannot.
    bool (*makeFrom)(TweenSlot&, const TweenValue* value);
    void (*destroy)(TweenSlot&);
};

using TweenCallback = InlineFunction<void()>;

struct SequenceItem {
    float start = 0.0f;          // seconds from the start of the sequence's content
    float span = 0.0f;           // the nested tween's whole length (all its cycles)
    TweenSlot* tween = nullptr;  // null for a callback
    TweenCallback callback;
};

// Pooled side data of a slot. Vectors keep a small capacity from one user to the next;
// a long one (a shake of minutes holds thousands of waypoints) is given back, or every
// pooled slot that once served one would keep its size for the rest of the run.
struct TweenExtra {
    // Elements a vector may keep when its tween is recycled.
    static constexpr size_t KEPT_CAPACITY = 256;
    TweenCallback onStart, onUpdate, onStepComplete, onComplete, onKill;
    std::vector<SequenceItem> items;  // sequences
    std::vector<Vec3> points;         // shake offsets, path control points
    std::vector<float> times;         // shake segment ends, path length table

    void Clear() {
        onStart.Reset();
        onUpdate.Reset();
        onStepComplete.Reset();
        onComplete.Reset();
        onKill.Reset();
        ClearKeepingLittle(items);
        ClearKeepingLittle(points);
        ClearKeepingLittle(times);
    }
    // Bytes the vectors hold reserved.
    size_t ReservedBytes() const {
        return items.capacity() * sizeof(SequenceItem) + points.capacity() * sizeof(Vec3) +
               times.capacity() * sizeof(float);
    }

private:
    template <class V>
    static void ClearKeepingLittle(V& v) {
        if (v.capacity() > KEPT_CAPACITY)
            V().swap(v);
        else
            v.clear();
    }
};

enum TweenFlags : uint16_t {
    TF_PLAYING = 1 << 0,
    TF_DELAY_DONE = 1 << 1,
    TF_STARTED = 1 << 2,      // start values captured
    TF_START_FIRED = 1 << 3,  // the start callback ran (the first update after the delay)
    TF_COMPLETE = 1 << 4,
    TF_KILLED = 1 << 5,
    TF_SEQUENCED = 1 << 6,  // owned by a sequence
    TF_SEQUENCE = 1 << 7,
    TF_FROM = 1 << 8,
    TF_RELATIVE = 1 << 9,
    TF_UNSCALED = 1 << 10,
    TF_AUTO_KILL = 1 << 11,
    TF_CALLBACKS = 1 << 12,  // extra holds at least one callback
};

enum class TweenIdKind : uint8_t { None = 0, Text = 1, Integer = 2 };

inline constexpr size_t TWEEN_PAYLOAD_CAPACITY = 112;

struct alignas(64) TweenSlot {
    // ---- read by every update --------------------------------------------------------
    const TweenOps* ops = nullptr;  // null for sequences
    Life* targetLife = nullptr;     // retained; the tween dies with its target
    float position = 0.0f;          // seconds into the current cycle
    float duration = 0.0f;          // seconds per cycle
    float timeScale = 1.0f;
    int32_t completedLoops = 0;
    int32_t loops = 1;  // cycles in all; -1 for endless
    uint16_t flags = 0;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    uint32_t generation = 1;
    uint32_t reserved = 0;
    alignas(16) std::byte payload[TWEEN_PAYLOAD_CAPACITY];
    // ---- the rest ----------------------------------------------------------------------
    float delay = 0.0f;
    float delayElapsed = 0.0f;
    float overshoot = DEFAULT_EASE_OVERSHOOT;
    float period = DEFAULT_EASE_PERIOD;
    TweenExtra* extra = nullptr;
    TweenSlot* parent = nullptr;  // the sequence that owns it
    TweenManager* manager = nullptr;
    const void* targetKey = nullptr;
    int64_t idValue = 0;
    TweenIdKind idKind = TweenIdKind::None;

    bool Has(uint16_t f) const { return (flags & f) != 0; }
};

// ---- payloads ------------------------------------------------------------------------

template <class P>
constexpr bool PAYLOAD_INLINE = sizeof(P) <= TWEEN_PAYLOAD_CAPACITY && alignof(P) <= 16;

template <class P>
P& PayloadOf(TweenSlot& s) {
    if constexpr (PAYLOAD_INLINE<P>) {
        return *std::launder(reinterpret_cast<P*>(s.payload));
    } else {
        return **std::launder(reinterpret_cast<P**>(s.payload));
    }
}

template <class P, class... A>
P& EmplacePayload(TweenSlot& s, A&&... args) {
    if constexpr (PAYLOAD_INLINE<P>) {
        return *::new (static_cast<void*>(s.payload)) P{std::forward<A>(args)...};
    } else {
        P* p = new P{std::forward<A>(args)...};
        ::new (static_cast<void*>(s.payload)) P*(p);
        return *p;
    }
}

// The ops table of payload type P, which provides static Apply(P&, TweenSlot&, t, eased,
// cycles), Capture(P&, TweenSlot&) and MakeFrom(P&, TweenSlot&, const TweenValue*).
template <class P>
struct PayloadOps {
    static void Apply(TweenSlot& s, float t, float eased, int cycles) {
        P::Apply(PayloadOf<P>(s), s, t, eased, cycles);
    }
    static void Capture(TweenSlot& s) { P::Capture(PayloadOf<P>(s), s); }
    static bool MakeFrom(TweenSlot& s, const TweenValue* v) { return P::MakeFrom(PayloadOf<P>(s), s, v); }
    static void Destroy(TweenSlot& s) {
        if constexpr (PAYLOAD_INLINE<P>) {
            PayloadOf<P>(s).~P();
        } else {
            delete &PayloadOf<P>(s);
        }
    }
    static constexpr TweenOps table{&Apply, &Capture, &MakeFrom, &Destroy};
};

// ---- plain values through a getter and a setter ---------------------------------------

inline float TweenAdd(float a, float b) {
    return a + b;
}
inline Vec2 TweenAdd(Vec2 a, Vec2 b) {
    return a + b;
}
inline Vec3 TweenAdd(Vec3 a, Vec3 b) {
    return a + b;
}
inline Vec4 TweenAdd(Vec4 a, Vec4 b) {
    return a + b;
}
inline Color TweenAdd(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
inline double TweenAdd(double a, double b) {
    return a + b;
}
inline float TweenSub(float a, float b) {
    return a - b;
}
inline Vec2 TweenSub(Vec2 a, Vec2 b) {
    return a - b;
}
inline Vec3 TweenSub(Vec3 a, Vec3 b) {
    return a - b;
}
inline Vec4 TweenSub(Vec4 a, Vec4 b) {
    return a - b;
}
inline Color TweenSub(Color a, Color b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
inline double TweenSub(double a, double b) {
    return a - b;
}
inline float TweenMad(float s, float c, float k) {
    return s + c * k;
}
inline Vec2 TweenMad(Vec2 s, Vec2 c, float k) {
    return s + c * k;
}
inline Vec3 TweenMad(Vec3 s, Vec3 c, float k) {
    return s + c * k;
}
inline Vec4 TweenMad(Vec4 s, Vec4 c, float k) {
    return s + c * k;
}
inline Color TweenMad(Color s, Color c, float k) {
    return {s.r + c.r * k, s.g + c.g * k, s.b + c.b * k, s.a + c.a * k};
}
inline double TweenMad(double s, double c, float k) {
    return s + c * double(k);
}

template <class T>
bool TweenValueAs(const TweenValue& v, T& out) {
    using K = TweenValue::Kind;
    if constexpr (std::is_same_v<T, float>) {
        if (v.kind != K::Float) return false;
        out = v.v.x;
    } else if constexpr (std::is_same_v<T, Vec2>) {
        if (v.kind == K::Quat || v.kind == K::Color) return false;
        out = v.kind == K::Float ? Vec2(v.v.x) : Vec2(v.v);
    } else if constexpr (std::is_same_v<T, Vec3>) {
        if (v.kind == K::Quat || v.kind == K::Color || v.kind == K::Vec2) return false;
        out = v.kind == K::Float ? Vec3(v.v.x) : Vec3(v.v);
    } else if constexpr (std::is_same_v<T, Vec4>) {
        if (v.kind != K::Vec4 && v.kind != K::Float) return false;
        out = v.kind == K::Float ? Vec4(v.v.x) : v.v;
    } else if constexpr (std::is_same_v<T, Color>) {
        if (v.kind != K::Color && v.kind != K::Vec4) return false;
        out = Color::FromVec4(v.v);
    } else if constexpr (std::is_same_v<T, Quat>) {
        if (v.kind != K::Quat) return false;
        out = v.q;
    } else if constexpr (std::is_same_v<T, double>) {
        if (v.kind != K::Float) return false;
        out = double(v.v.x);
    } else {
        return false;
    }
    return true;
}

// T in {float, Vec2, Vec3, Vec4, Color}: start + change x eased. Set first so that a
// float tween's setter and values share the slot's first cache line.
template <class T, class Getter, class Setter>
struct ValuePayload {
    Setter set;
    T start;
    T change;
    T end;
    Getter get;

    static void Apply(ValuePayload& p, TweenSlot&, float, float eased, int cycles) {
        p.set(TweenMad(p.start, p.change, eased + float(cycles)));
    }
    static void Capture(ValuePayload& p, TweenSlot& s) {
        p.start = p.get();
        if (s.Has(TF_RELATIVE)) p.end = TweenAdd(p.start, p.end);
        p.change = TweenSub(p.end, p.start);
    }
    static bool MakeFrom(ValuePayload& p, TweenSlot& s, const TweenValue* v) {
        T given{};
        if (v && !TweenValueAs(*v, given)) return false;
        const T now = p.get();
        const T end = s.Has(TF_RELATIVE) ? TweenAdd(now, p.end) : p.end;
        // From(): from the end value back to the current one. From(v): from v to the end value.
        p.start = v ? given : end;
        p.end = v ? end : now;
        p.change = TweenSub(p.end, p.start);
        p.set(p.start);
        return true;
    }
};

// Rotations by quaternion: the shortest way from start to end.
template <class Getter, class Setter>
struct QuatPayload {
    Setter set;
    Quat start;
    Quat end;
    Getter get;

    static void Apply(QuatPayload& p, TweenSlot&, float, float eased, int) {
        p.set(glm::normalize(glm::slerp(p.start, p.end, eased)));
    }
    static void Capture(QuatPayload& p, TweenSlot& s) {
        p.start = p.get();
        if (s.Has(TF_RELATIVE)) p.end = p.start * p.end;
    }
    static bool MakeFrom(QuatPayload& p, TweenSlot& s, const TweenValue* v) {
        Quat given{1.0f, 0.0f, 0.0f, 0.0f};
        if (v && !TweenValueAs(*v, given)) return false;
        const Quat now = p.get();
        const Quat end = s.Has(TF_RELATIVE) ? now * p.end : p.end;
        p.start = v ? given : end;
        p.end = v ? end : now;
        p.set(p.start);
        return true;
    }
};

}  // namespace detail
}  // namespace engine
