// The typed shortcuts: nodes (position, rotation, scale), paths, jumps, shakes,
// punches and counting texts, each a payload on the generic tween core.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/SceneNode.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using detail::TweenSlot;

namespace {

// A plain int enum, because the TweenManager methods below take the property as an int. NodeValue,
// NodeShake and NodePunch hand these values on unchanged to ReadNode and WriteNode, which must
// agree on them.
enum NodeProperty : int { WORLD_POSITION = 0, LOCAL_POSITION = 1, LOCAL_SCALE = 2, LOCAL_EULER = 3 };

// Shared reader for the getters and the wobble's start value. A number outside the enum falls into
// the default branch and is read as local Euler angles.
Vec3 ReadNode(const SceneNode& n, int property) {
    switch (property) {
        case WORLD_POSITION:
            return n.Position();
        case LOCAL_POSITION:
            return n.LocalPosition();
        case LOCAL_SCALE:
            return n.LocalScale();
        default:
            return n.LocalEulerAngles();
    }
}

void WriteNode(SceneNode& n, int property, Vec3 v) {
    switch (property) {
        case WORLD_POSITION:
            n.SetPosition(v);
            break;
        case LOCAL_POSITION:
            n.SetLocalPosition(v);
            break;
        case LOCAL_SCALE:
            n.SetLocalScale(v);
            break;
        default:
            // Euler angles are written through a quaternion, so a later read may give different
            // numbers for the same orientation. The wobble avoids depending on that by reading its
            // start once and adding offsets to it.
            n.SetLocalRotation(EulerToQuat(v));
            break;
    }
}

struct NodeGet {
    SceneNode* node;
    int property;
    Vec3 operator()() const { return ReadNode(*node, property); }
};
struct NodeSet {
    SceneNode* node;
    int property;
    void operator()(Vec3 v) const { WriteNode(*node, property, v); }
};
// Tweens one component as a float, so the start and end values concern only that axis and the
// other two take no part in the interpolation.
struct NodeAxisGet {
    SceneNode* node;
    int property;
    int axis;
    float operator()() const { return ReadNode(*node, property)[axis]; }
};
struct NodeAxisSet {
    SceneNode* node;
    int property;
    int axis;
    void operator()(float v) const {
        // The whole vector is read again at each write, so the other two components keep whatever
        // value they have now. This lets tweens on different axes of one property run side by
        // side.
        Vec3 p = ReadNode(*node, property);
        p[axis] = v;
        WriteNode(*node, property, p);
    }
};

// Rounds each component to a whole number when snapping is on. Callers apply it to the final value
// just before writing, so rounding errors do not build up from update to update.
Vec3 Snap(Vec3 v, bool snapping) {
    return snapping ? glm::round(v) : v;
}

// ---- paths ----------------------------------------------------------------------------------

// extra.points: the waypoints as given, then (from the start) the control points with
// the mirrored end phantoms; extra.times: path length at each subdivision.
struct PathPayload {
    SceneNode* node;
    bool local;
    PathType type;
    int resolution;

    // Maps u in 0..1 to a position, giving every section between neighbouring points an equal
    // share of u whatever its length. Types other than Linear use a Catmull-Rom curve through the
    // points. With 4 real points there are 3 sections: u = 0.5 gives f = 1.5, so seg = 1 and v =
    // 0.5, the middle of the section from the second to the third point.
    static Vec3 Evaluate(const std::vector<Vec3>& c, PathType type, float u) {
        // c = [phantom, P0 .. Pm-1, phantom]
        const int m = int(c.size()) - 2;
        // A single real point leaves no section to interpolate. This happens when the only
        // waypoint coincides with the node's position at the start.
        if (m <= 1) return c[1];
        const int sections = m - 1;
        const float f = std::clamp(u, 0.0f, 1.0f) * float(sections);
        // At u = 1, f equals the section count; the min keeps seg on the last section with v = 1,
        // so c[seg + 3] stays inside the vector.
        const int seg = std::min(int(f), sections - 1);
        const float v = f - float(seg);
        const Vec3 &a = c[seg], &b = c[seg + 1], &p = c[seg + 2], &d = c[seg + 3];
        if (type == PathType::Linear) return b + (p - b) * v;
        return 0.5f * ((2.0f * b) + (p - a) * v + (2.0f * a - 5.0f * b + 4.0f * p - d) * (v * v) +
                       (3.0f * b - a - 3.0f * p + d) * (v * v * v));
    }

    // Turns eased progress into travelled distance, then looks that up in the length table, so
    // equal steps of eased cover about equal distances even where waypoints are unevenly spaced.
    // Relies on Capture having added the phantoms and filled the table.
    static void Apply(PathPayload& p, TweenSlot& s, float, float eased, int) {
        const auto& c = s.extra->points;
        const auto& lengths = s.extra->times;
        const float total = lengths.back();
        const int subdivisions = int(lengths.size()) - 1;
        // Clamped, so an ease that overshoots stops at the path's ends instead of leaving it.
        const float target = std::clamp(eased, 0.0f, 1.0f) * total;
        // The subdivision whose length span holds the target length.
        const auto it = std::upper_bound(lengths.begin(), lengths.end(), target);
        // Example: lengths {0, 1, 4} and eased 0.5 give target 2. upper_bound finds the 4 at index
        // 2, so i = 1, frac = (2 - 1) / 3 and u = (1 + 0.333) / 2 = 0.667.
        int i = int(it - lengths.begin()) - 1;
        // When target equals the total length, upper_bound returns end() and i would be the last
        // entry, which has no successor; the clamp steps back to the last span.
        i = std::clamp(i, 0, subdivisions - 1);
        const float span = lengths[i + 1] - lengths[i];
        // Spans of zero length occur when neighbouring samples coincide, so the division is
        // guarded.
        const float frac = span > 0.0f ? (target - lengths[i]) / span : 0.0f;
        const Vec3 pos = Evaluate(c, p.type, (float(i) + frac) / float(subdivisions));
        if (p.local) {
            p.node->SetLocalPosition(pos);
        } else {
            p.node->SetPosition(pos);
        }
    }

    // Turns the given waypoints into control points and measures the path from the node's current
    // position. It rewrites points in place: a second run on the same slot would add the offset
    // and the phantoms again.
    static void Capture(PathPayload& p, TweenSlot& s) {
        auto& pts = s.extra->points;
        const Vec3 now = p.local ? p.node->LocalPosition() : p.node->Position();
        // Relative waypoints are each an offset from the start position, not from the waypoint
        // before. This must come before the start point is inserted, or the start would be shifted
        // too.
        if (s.Has(detail::TF_RELATIVE))
            for (Vec3& w : pts) w += now;
        // The node's position becomes the first point unless the path already begins there; a
        // duplicate would add a section of no length that still takes its share of u.
        if (pts.empty() || glm::distance(pts.front(), now) > 1e-6f) pts.insert(pts.begin(), now);
        const size_t n = pts.size();
        // The phantom mirrors the second point through the first. The curve's tangent at P0 is
        // then (P1 - (2 P0 - P1)) / 2 = P1 - P0, so it sets off straight toward P1. The far end
        // works the same way.
        const Vec3 first = n > 1 ? 2.0f * pts[0] - pts[1] : pts[0];
        const Vec3 last = n > 1 ? 2.0f * pts[n - 1] - pts[n - 2] : pts[n - 1];
        pts.insert(pts.begin(), first);
        pts.push_back(last);
        auto& lengths = s.extra->times;
        // Here n counts the start point but not the phantoms. Three waypoints plus the start at
        // resolution 10 give 40 subdivisions and 41 table entries.
        const int subdivisions = std::max(1, p.resolution * int(n));
        lengths.resize(size_t(subdivisions) + 1);
        lengths[0] = 0.0f;
        Vec3 prev = Evaluate(pts, p.type, 0.0f);
        for (int i = 1; i <= subdivisions; ++i) {
            const Vec3 q = Evaluate(pts, p.type, float(i) / float(subdivisions));
            // Running sum of chord lengths, so the table never decreases, as the binary search in
            // Apply requires. More resolution brings it closer to the true arc length.
            lengths[i] = lengths[i - 1] + glm::distance(prev, q);
            prev = q;
        }
    }

    // Returns false without touching the payload: a path has no reversed form here.
    static bool MakeFrom(PathPayload&, TweenSlot&, const detail::TweenValue*) { return false; }
};

// ---- jumps -----------------------------------------------------------------------------------

struct JumpPayload {
    SceneNode* node;
    bool local;
    bool snapping;
    // At least 1, ensured by NodeJump; with 0, the half index in Apply would become -1.
    int jumps;
    float height;
    Vec3 start;
    Vec3 end;

    static float OutQuad(float t) { return t * (2.0f - t); }

    static void Apply(JumpPayload& p, TweenSlot&, float, float eased, int) {
        // Horizontal: linear over the jump's (eased) time. Vertical: 2 x jumps
        // back-and-forth rises of the jump height, each eased OutQuad, on top of an
        // OutQuad drift toward the end height.
        const float hops = float(2 * p.jumps);
        // With 2 jumps there are 4 halves. Eased 0.6 gives f = 2.4, so half = 2 and u = 0.4; an
        // even half rises, to height * 0.4 * 1.6 = 0.64 of the height.
        const float f = std::clamp(eased, 0.0f, 1.0f) * hops;
        // At eased 1 the index stays on the last half, an odd one with u = 1, whose rise is
        // OutQuad(0) = 0, so the node lands on the end height.
        const int half = std::min(int(f), 2 * p.jumps - 1);
        const float u = f - float(half);
        const float rise = p.height * OutQuad((half & 1) ? 1.0f - u : u);
        // The unclamped eased value is used here, so an overshooting ease carries x and z past the
        // end, while the y set next is clamped.
        Vec3 v = p.start + (p.end - p.start) * eased;
        v.y = p.start.y + rise + (p.end.y - p.start.y) * OutQuad(std::clamp(eased, 0.0f, 1.0f));
        v = Snap(v, p.snapping);
        if (p.local) {
            p.node->SetLocalPosition(v);
        } else {
            p.node->SetPosition(v);
        }
    }
    // Reads the start in the same space that Apply writes, and makes a relative end absolute by
    // adding it.
    static void Capture(JumpPayload& p, TweenSlot& s) {
        p.start = p.local ? p.node->LocalPosition() : p.node->Position();
        if (s.Has(detail::TF_RELATIVE)) p.end += p.start;
    }
    static bool MakeFrom(JumpPayload&, TweenSlot&, const detail::TweenValue*) { return false; }
};

// ---- shakes and punches ---------------------------------------------------------------------

// extra.points: offsets of the waypoints from the start value (the last is zero);
// extra.times: the end of each segment as a fraction of the duration.
struct WobblePayload {
    SceneNode* node;
    int property;
    bool snapping;
    int segment;  // where the last update was, to find the next one quickly
    Vec3 start;

    // Uses t, the raw progress compared with the segment ends, and ignores the eased value: the
    // slot's ease is applied within each segment instead of across the whole tween.
    static void Apply(WobblePayload& p, TweenSlot& s, float t, float, int) {
        const auto& offsets = s.extra->points;
        const auto& ends = s.extra->times;
        const int n = int(ends.size());
        // The search begins at the remembered segment and may walk either way, so time that runs
        // backwards or jumps is handled too. Both builders provide at least 2 segments, which
        // keeps n - 1 valid.
        int i = std::clamp(p.segment, 0, n - 1);
        while (i > 0 && t < ends[i - 1]) --i;
        while (i < n - 1 && t > ends[i]) ++i;
        p.segment = i;
        const float t0 = i > 0 ? ends[i - 1] : 0.0f;
        const float t1 = ends[i];
        // A segment without length counts as finished, which avoids dividing by zero.
        const float u = t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.0f, 1.0f) : 1.0f;
        // The ease receives the segment's own share of the duration in seconds, for eases that
        // depend on real time.
        const float k = EaseValue(s.ease, u, s.duration * (t1 - t0), s.overshoot, s.period);
        const Vec3 from = i > 0 ? offsets[i - 1] : Vec3(0.0f);
        // The offset first, so that the last segment lands on the start value exactly.
        const Vec3 offset = from + (offsets[i] - from) * k;
        WriteNode(*p.node, p.property, Snap(p.start + offset, p.snapping));
    }
    static void Capture(WobblePayload& p, TweenSlot&) { p.start = ReadNode(*p.node, p.property); }
    // Supports only the form without an explicit value; given one, it returns false and leaves the
    // waypoints alone.
    static bool MakeFrom(WobblePayload& p, TweenSlot& s, const detail::TweenValue* v) {
        if (v) return false;
        // Played backwards in time: start -> w[n-2] -> ... -> w[0] -> start, the
        // segment lengths reversed with them.
        Capture(p, s);
        auto& offsets = s.extra->points;
        auto& ends = s.extra->times;
        const size_t n = ends.size();
        if (n >= 2) {
            // The final zero offset stays in place, so the reversed wobble also ends on the start
            // value.
            std::reverse(offsets.begin(), offsets.end() - 1);
            // Turns ends into lengths, going from the back because each step needs its predecessor
            // still unchanged. Ends {0.2, 0.5, 1} become lengths {0.2, 0.3, 0.5}, reversed {0.5,
            // 0.3, 0.2}, and summed again {0.5, 0.8, 1}.
            for (size_t i = n - 1; i > 0; --i) ends[i] -= ends[i - 1];
            std::reverse(ends.begin(), ends.end());
            for (size_t i = 1; i < n; ++i) ends[i] += ends[i - 1];
            // Summing floats may miss 1 slightly, so the last end is pinned.
            ends[n - 1] = 1.0f;
        }
        return true;
    }
};

}  // namespace

// ---- counting texts ---------------------------------------------------------------------------

std::string_view detail::FormatCount(double value, DigitGrouping grouping, char (&buffer)[32]) {
    double r = std::nearbyint(value);  // halves to the even neighbour (the default rounding mode)
    // Written as a negated range test so that NaN, which fails every comparison, also becomes 0.
    // The bound lies inside the range of long long, so both the cast and the negation below are
    // defined.
    if (!(r > -9.0e18 && r < 9.0e18)) r = 0.0;
    const long long n = (long long)r;
    char digits[24];
    const auto res = std::to_chars(digits, digits + sizeof(digits), n < 0 ? -n : n);
    const int count = int(res.ptr - digits);
    char* out = buffer;
    if (n < 0) *out++ = '-';
    for (int i = 0; i < count; ++i) {
        // A comma goes in where the number of digits left is a multiple of 3: for 1234567 at i = 1
        // and i = 4, giving 1,234,567. The i > 0 test prevents a leading comma.
        if (grouping == DigitGrouping::Thousands && i > 0 && (count - i) % 3 == 0) *out++ = ',';
        *out++ = digits[i];
    }
    return {buffer, size_t(out - buffer)};
}

// ---- nodes ------------------------------------------------------------------------------------

Tween TweenManager::NodeValue(SceneNode& node, int property, int axis, Vec3 to, float seconds) {
    if (axis < 0) return To(NodeGet{&node, property}, NodeSet{&node, property}, to, seconds).SetTarget(node);
    return To(NodeAxisGet{&node, property, axis}, NodeAxisSet{&node, property, axis}, to[axis], seconds)
        .SetTarget(node);
}

Tween TweenManager::Move(SceneNode& node, Vec3 to, float seconds) {
    return NodeValue(node, WORLD_POSITION, -1, to, seconds);
}
Tween TweenManager::MoveX(SceneNode& node, float to, float seconds) {
    return NodeValue(node, WORLD_POSITION, 0, Vec3(to), seconds);
}
Tween TweenManager::MoveY(SceneNode& node, float to, float seconds) {
    return NodeValue(node, WORLD_POSITION, 1, Vec3(to), seconds);
}
Tween TweenManager::MoveZ(SceneNode& node, float to, float seconds) {
    return NodeValue(node, WORLD_POSITION, 2, Vec3(to), seconds);
}
Tween TweenManager::LocalMove(SceneNode& node, Vec3 to, float seconds) {
    return NodeValue(node, LOCAL_POSITION, -1, to, seconds);
}
Tween TweenManager::LocalMoveX(SceneNode& node, float to, float seconds) {
    return NodeValue(node, LOCAL_POSITION, 0, Vec3(to), seconds);
}
Tween TweenManager::LocalMoveY(SceneNode& node, float to, float seconds) {
    return NodeValue(node, LOCAL_POSITION, 1, Vec3(to), seconds);
}
Tween TweenManager::LocalMoveZ(SceneNode& node, float to, float seconds) {
    return NodeValue(node, LOCAL_POSITION, 2, Vec3(to), seconds);
}
Tween TweenManager::Scale(SceneNode& node, float to, float seconds) {
    return NodeValue(node, LOCAL_SCALE, -1, Vec3(to), seconds);
}
Tween TweenManager::Scale(SceneNode& node, Vec3 to, float seconds) {
    return NodeValue(node, LOCAL_SCALE, -1, to, seconds);
}
Tween TweenManager::ScaleX(SceneNode& node, float to, float seconds) {
    return NodeValue(node, LOCAL_SCALE, 0, Vec3(to), seconds);
}
Tween TweenManager::ScaleY(SceneNode& node, float to, float seconds) {
    return NodeValue(node, LOCAL_SCALE, 1, Vec3(to), seconds);
}
Tween TweenManager::ScaleZ(SceneNode& node, float to, float seconds) {
    return NodeValue(node, LOCAL_SCALE, 2, Vec3(to), seconds);
}

// Takes the goal in two forms, and the mode decides which is used: toEuler for FastBeyond360, the
// quaternion for other modes. The lambdas keep a raw pointer, so the node must be alive whenever
// they run.
Tween TweenManager::NodeRotation(SceneNode& node, bool local, Quat to, Vec3 toEuler, RotateMode mode,
                                 float seconds) {
    SceneNode* n = &node;
    if (mode == RotateMode::FastBeyond360) {
        // Euler angles as plain numbers, so that -360 about one axis is a whole turn.
        if (local) {
            return To([n] { return n->LocalEulerAngles(); },
                      [n](Vec3 e) { n->SetLocalRotation(EulerToQuat(e)); }, toEuler, seconds)
                .SetTarget(node);
        }
        return To([n] { return n->EulerAngles(); }, [n](Vec3 e) { n->SetRotation(EulerToQuat(e)); }, toEuler,
                  seconds)
            .SetTarget(node);
    }
    // A quaternion holds only an orientation, so a goal of 360 degrees about one axis is the same
    // as no turn here.
    if (local) {
        return To([n] { return n->LocalRotation(); }, [n](Quat q) { n->SetLocalRotation(q); }, to, seconds)
            .SetTarget(node);
    }
    return To([n] { return n->Rotation(); }, [n](Quat q) { n->SetRotation(q); }, to, seconds).SetTarget(node);
}

Tween TweenManager::Rotate(SceneNode& node, Vec3 toEuler, float seconds, RotateMode mode) {
    return NodeRotation(node, false, EulerToQuat(toEuler), toEuler, mode, seconds);
}
Tween TweenManager::LocalRotate(SceneNode& node, Vec3 toEuler, float seconds, RotateMode mode) {
    return NodeRotation(node, true, EulerToQuat(toEuler), toEuler, mode, seconds);
}
Tween TweenManager::RotateQuaternion(SceneNode& node, Quat to, float seconds) {
    // Only the quaternion counts in Fast mode; the zero Euler vector is an unused filler.
    return NodeRotation(node, false, to, Vec3(0.0f), RotateMode::Fast, seconds);
}
Tween TweenManager::LocalRotateQuaternion(SceneNode& node, Quat to, float seconds) {
    return NodeRotation(node, true, to, Vec3(0.0f), RotateMode::Fast, seconds);
}

// ---- paths and jumps ----------------------------------------------------------------------------

Tween TweenManager::NodePath(SceneNode& node, bool local, std::span<const Vec3> waypoints, float seconds,
                             PathOptions o) {
    // Without waypoints there is nothing to follow, but the caller still gets a tween of the
    // requested length, aimed at the node's present local position.
    if (waypoints.empty()) return LocalMove(node, node.LocalPosition(), seconds);
    Slot& s = NewSlot(&detail::PayloadOps<PathPayload>::table, seconds);
    // The resolution is raised to at least 1 here and again in the reserve below, which has to
    // match the table size that Capture computes.
    detail::EmplacePayload<PathPayload>(s, &node, local, o.type, std::max(1, o.resolution));
    auto& extra = ExtraOf(s);
    // Room for the start point and both phantoms, so starting does not allocate.
    extra.points.reserve(waypoints.size() + 3);
    extra.points.assign(waypoints.begin(), waypoints.end());
    // Sized for the largest table: one more point than the waypoints, for the start, plus the
    // entry for length 0. Capture may need less if the path already begins at the node.
    extra.times.reserve(size_t(std::max(1, o.resolution)) * (waypoints.size() + 1) + 1);
    return Launch(s).SetTarget(node);
}

Tween TweenManager::Path(SceneNode& node, std::span<const Vec3> waypoints, float seconds,
                         PathOptions options) {
    return NodePath(node, false, waypoints, seconds, options);
}
Tween TweenManager::LocalPath(SceneNode& node, std::span<const Vec3> waypoints, float seconds,
                              PathOptions options) {
    return NodePath(node, true, waypoints, seconds, options);
}

Tween TweenManager::NodeJump(SceneNode& node, bool local, Vec3 to, float height, int jumps, float seconds,
                             bool snapping) {
    Slot& s = NewSlot(&detail::PayloadOps<JumpPayload>::table, seconds);
    // The values follow the member order of JumpPayload. The zero vector fills start until Capture
    // reads the real position.
    detail::EmplacePayload<JumpPayload>(s, &node, local, snapping, std::max(1, jumps), height, Vec3(0.0f),
                                        to);
    return Launch(s).SetTarget(node);
}

Tween TweenManager::Jump(SceneNode& node, Vec3 to, float jumpHeight, int jumps, float seconds,
                         bool snapping) {
    return NodeJump(node, false, to, jumpHeight, jumps, seconds, snapping);
}
Tween TweenManager::LocalJump(SceneNode& node, Vec3 to, float jumpHeight, int jumps, float seconds,
                              bool snapping) {
    return NodeJump(node, true, to, jumpHeight, jumps, seconds, snapping);
}

// ---- shakes and punches ---------------------------------------------------------------------------

namespace {
// Vibrato is waypoints per second: 10 over 0.5 seconds gives 5. At least 2 are needed, one swing
// and the return to the start; the upper limit bounds the memory used and keeps the cast to int in
// range.
int WaypointCount(int vibrato, float seconds) {
    const float n = std::floor(float(vibrato) * seconds);
    return n < 2.0f ? 2 : int(std::min(n, 100000.0f));
}

// Segment ends as fractions of the duration: equal, or growing 1, 2, ..., n.
void SegmentEnds(std::vector<float>& ends, int n, bool growing) {
    ends.resize(size_t(n));
    // Multiplied as floats, since 100000 * 100001 would overflow an int. For n = 4 the growing sum
    // is 10 and the ends are 0.1, 0.3, 0.6 and 1; equal segments give 0.25, 0.5, 0.75 and 1.
    const float sum = growing ? float(n) * float(n + 1) * 0.5f : float(n);
    float acc = 0.0f;
    for (int i = 0; i < n; ++i) {
        acc += growing ? float(i + 1) : 1.0f;
        ends[size_t(i)] = acc / sum;
    }
    ends[size_t(n) - 1] = 1.0f;
}
}  // namespace

// Builds the random waypoints at creation; the start value they are added to comes later, from
// Capture. The draws use the scene's generator, so changing their number or order also changes
// what that generator yields afterwards.
Tween TweenManager::NodeShake(SceneNode& node, int property, float seconds, const ShakeOptions& o) {
    Slot& s = NewSlot(&detail::PayloadOps<WobblePayload>::table, seconds);
    detail::EmplacePayload<WobblePayload>(s, &node, property, o.snapping, 0, Vec3(0.0f));
    s.ease = Ease::Linear;
    auto& extra = ExtraOf(s);
    const int n = WaypointCount(o.vibrato, seconds);
    // With fadeOut the segments lengthen as the swings shrink, so the shake slows down while it
    // dies away.
    SegmentEnds(extra.times, n, o.fadeOut);
    extra.points.resize(size_t(n));
    const float randomness = std::clamp(o.randomness, 0.0f, 180.0f);
    const float decay = o.strength / float(n);
    float magnitude = o.strength;
    RandomGenerator& random = scene_.Random();
    float angle = random.Range(0.0f, 360.0f);
    for (int i = 0; i < n - 1; ++i) {
        // Each swing points roughly opposite to the last, off by up to the randomness. At 0 the
        // node moves back and forth along one line; at 180 any direction is possible.
        if (i > 0) angle = angle - 180.0f + random.Range(-randomness, randomness);
        Vec3 offset = Vec3(std::cos(angle * DEG2RAD), std::sin(angle * DEG2RAD), 0.0f) * magnitude;
        // Tilts the offset out of the XY plane about the Y axis. Planar shakes skip this draw as
        // well as the tilt.
        if (!o.planar) offset = AngleAxis(random.Range(-randomness, randomness), Vec3(0, 1, 0)) * offset;
        extra.points[size_t(i)] = offset;
        // Strength 4 with n = 4 gives magnitudes 4, 3 and 2, followed by the zero waypoint.
        if (o.fadeOut) magnitude -= decay;
    }
    extra.points[size_t(n) - 1] = Vec3(0.0f);
    return Launch(s).SetTarget(node);
}

Tween TweenManager::ShakePosition(SceneNode& node, float seconds, ShakeOptions options) {
    return NodeShake(node, LOCAL_POSITION, seconds, options);
}
Tween TweenManager::ShakePosition(SceneNode& node, float seconds, float strength, int vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
    // The braces fill ShakeOptions by position, so this list depends on the order of its members.
    return NodeShake(node, LOCAL_POSITION, seconds,
                     {strength, vibrato, randomness, snapping, fadeOut, false});
}
Tween TweenManager::ShakeRotation(SceneNode& node, float seconds, ShakeOptions options) {
    return NodeShake(node, LOCAL_EULER, seconds, options);
}
Tween TweenManager::ShakeRotation(SceneNode& node, float seconds, float strength, int vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
    return NodeShake(node, LOCAL_EULER, seconds, {strength, vibrato, randomness, snapping, fadeOut, false});
}
Tween TweenManager::ShakeScale(SceneNode& node, float seconds, ShakeOptions options) {
    return NodeShake(node, LOCAL_SCALE, seconds, options);
}
Tween TweenManager::ShakeScale(SceneNode& node, float seconds, float strength, int vibrato, float randomness,
                               bool snapping, bool fadeOut) {
    return NodeShake(node, LOCAL_SCALE, seconds, {strength, vibrato, randomness, snapping, fadeOut, false});
}

// Builds a fixed swing along the punch vector without random numbers, played by the same payload
// as the shakes. Segments lengthen toward the end, and each is eased OutQuad, fast at first and
// slowing into the waypoint.
Tween TweenManager::NodePunch(SceneNode& node, int property, Vec3 punch, float seconds, int vibrato,
                              float elasticity) {
    Slot& s = NewSlot(&detail::PayloadOps<WobblePayload>::table, seconds);
    detail::EmplacePayload<WobblePayload>(s, &node, property, false, 0, Vec3(0.0f));
    s.ease = Ease::OutQuad;
    auto& extra = ExtraOf(s);
    const int n = WaypointCount(vibrato, seconds);
    SegmentEnds(extra.times, n, true);
    extra.points.resize(size_t(n));
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    const float strength = glm::length(punch);
    // A zero punch has no direction; the guard avoids dividing by zero and leaves a wobble that
    // stays at the start value.
    const Vec3 dir = strength > 0.0f ? punch / strength : Vec3(0.0f);
    const float decay = strength / float(n);
    float magnitude = strength;
    for (int i = 0; i < n - 1; ++i) {
        // Out along the punch, back past the start by the elasticity, out again, fading.
        extra.points[size_t(i)] = (i & 1) ? -dir * (magnitude * elasticity) : dir * magnitude;
        magnitude -= decay;
    }
    extra.points[size_t(n) - 1] = Vec3(0.0f);
    return Launch(s).SetTarget(node);
}

Tween TweenManager::PunchPosition(SceneNode& node, Vec3 punch, float seconds, int vibrato, float elasticity) {
    return NodePunch(node, LOCAL_POSITION, punch, seconds, vibrato, elasticity);
}
Tween TweenManager::PunchRotation(SceneNode& node, Vec3 punch, float seconds, int vibrato, float elasticity) {
    // The punch is in Euler angles here, added component by component to the captured local
    // angles.
    return NodePunch(node, LOCAL_EULER, punch, seconds, vibrato, elasticity);
}
Tween TweenManager::PunchScale(SceneNode& node, Vec3 punch, float seconds, int vibrato, float elasticity) {
    return NodePunch(node, LOCAL_SCALE, punch, seconds, vibrato, elasticity);
}

}  // namespace engine
