/*
 * Cuts a triangle mesh in two along a plane and closes both halves with caps. CutMesh measures the
 * vertices against the plane, sorts or clips the triangles into two Pieces, and records where the
 * plane crosses the negative one. These segments are chained into loops, flattened to 2D and
 * filled by TriangulateLoops, which joins holes to their outlines through bridges and then clips
 * ears. The chaining compares positions bit for bit, so a cut point must be computed in the same
 * way wherever it occurs.
 */
#include "engine/slicing/MeshSlicer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {

// ---- plane -------------------------------------------------------------------------

bool SlicePlane::Valid() const {
    // A NaN or infinite component makes the length non-finite, so this one test covers the whole
    // normal.
    const float len = glm::length(normal);
    return std::isfinite(len) && std::isfinite(distance) && len > 1e-5f;
}

// Dividing both parts by the length keeps the same plane: normal (0,2,0) with distance 4 becomes
// (0,1,0) with 2, still y = 2. The normal must not be zero, so check Valid first.
SlicePlane SlicePlane::Normalized() const {
    const float len = glm::length(normal);
    return {normal / len, distance / len};
}

// The 3x3 part of m must be invertible. The inverse transpose keeps the normal upright under
// uneven scale: with x doubled, normal (1,1,0) turns into (0.5,1,0), while the in-plane direction
// (1,-1,0) turns into (2,-1,0), and their dot product is still 0.
SlicePlane SlicePlane::Transformed(const Mat4& m) const {
    // A point on the plane moves with m; the normal with m's inverse transpose.
    const float len2 = glm::dot(normal, normal);
    // The plane's nearest point to the origin. A zero normal would divide by zero, so the origin
    // stands in for it.
    const Vec3 point = len2 > 0.0f ? normal * (distance / len2) : Vec3(0.0f);
    const Vec3 p = Vec3(m * Vec4(point, 1.0f));
    const Vec3 n = glm::transpose(glm::inverse(glm::mat3(m))) * normal;
    return Through(p, n);
}

namespace {

// ---- exact position keys ------------------------------------------------------------
// Points made on one edge are computed the same way from the same values wherever they
// appear, so equal points are equal to the bit.
struct Key {
    uint32_t x, y, z;
    bool operator==(const Key&) const = default;
};
// Collisions cost time but not correctness, since Key equality compares the full bits.
struct KeyHash {
    size_t operator()(const Key& k) const {
        return size_t(k.x) * 73856093u ^ size_t(k.y) * 19349663u ^ size_t(k.z) * 83492791u;
    }
};
Key KeyOf(Vec3 p) {
    p += Vec3(0.0f);  // -0 and +0 are one point
    Key k;
    std::memcpy(&k.x, &p.x, 4);
    std::memcpy(&k.y, &p.y, 4);
    std::memcpy(&k.z, &p.z, 4);
    return k;
}

// Blends from a at t = 0 to b at t = 1. Opposite normals can cancel to almost nothing; a's normal
// is then used rather than dividing by zero. The outline normal falls back on the finished
// v.normal, so it has to come second.
MeshVertex Mix(const MeshVertex& a, const MeshVertex& b, float t) {
    MeshVertex v;
    v.position = a.position * (1.0f - t) + b.position * t;
    const Vec3 n = a.normal * (1.0f - t) + b.normal * t;
    const float len = glm::length(n);
    v.normal = len > 1e-8f ? n / len : a.normal;
    v.uv = a.uv * (1.0f - t) + b.uv * t;
    const Vec3 o = a.outlineNormal * (1.0f - t) + b.outlineNormal * t;
    const float olen = glm::length(o);
    v.outlineNormal = olen > 1e-8f ? o / olen : v.normal;
    return v;
}

// One piece being built: its vertices and the triangles of each body sub-mesh.
struct Piece {
    std::vector<MeshVertex> vertices;
    // One index list per source sub-mesh. A list may stay empty but keeps its place, so sub-mesh
    // numbers mean the same in both halves as in the source.
    std::vector<std::vector<uint32_t>> ranges;
    std::vector<int> fromOriginal;                  // original vertex -> piece vertex
    std::unordered_map<uint64_t, uint32_t> onEdge;  // (negative end, positive end) -> piece vertex
    // Counts just the triangles that were kept, to tell whether this side has a body at all.
    size_t triangles = 0;
};

// A corner of a clipped triangle. The position travels along so that emit can spot zero-size
// triangles without a lookup.
struct PolyPoint {
    uint32_t index;  // in the piece
    Vec3 position;
};

// Positive when b lies counter-clockwise from a, zero when they are parallel. The orientation
// tests below rest on this sign.
float Cross2(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Shoelace sum: positive for a counter-clockwise loop, negative for a clockwise one. The products
// are taken in double because large terms nearly cancel when a small loop lies far from the
// origin.
double SignedArea(const std::vector<Vec2>& pts, const std::vector<uint32_t>& loop) {
    double a = 0.0;
    for (size_t i = 0, n = loop.size(); i < n; ++i) {
        const Vec2 p = pts[loop[i]], q = pts[loop[(i + 1) % n]];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a * 0.5;
}

// Counts the edges crossed by a ray from p towards +x; an odd count means inside. Comparing with >
// on both ends counts a corner at the ray's height once and skips level edges, so the division
// never meets b.y == a.y.
bool InsideLoop(const std::vector<Vec2>& pts, const std::vector<uint32_t>& loop, Vec2 p) {
    bool in = false;
    for (size_t i = 0, n = loop.size(), j = n - 1; i < n; j = i++) {
        const Vec2 a = pts[loop[i]], b = pts[loop[j]];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Segments ab and cd cross at a point inside both (touching at an end does not count).
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = Cross2(b - a, c - a), d2 = Cross2(b - a, d - a);
    const float d3 = Cross2(d - c, a - c), d4 = Cross2(d - c, b - c);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Direction d leaves vertex p (between a before it and b after it, counter-clockwise)
// into the polygon.
bool LocallyInside(Vec2 a, Vec2 p, Vec2 b, Vec2 d) {
    const Vec2 toA = a - p, toB = b - p;
    if (Cross2(p - a, b - p) >= 0.0f) return Cross2(toB, d) > 0.0f && Cross2(d, toA) > 0.0f;
    return !(Cross2(toA, d) > 0.0f && Cross2(d, toB) > 0.0f);
}

// Joins `hole` into `poly` through a bridge from the hole's rightmost point to a
// polygon point it can see.
void BridgeHole(const std::vector<Vec2>& pts, std::vector<uint32_t>& poly, const std::vector<uint32_t>& hole,
                const std::vector<const std::vector<uint32_t>*>& others) {
    size_t mi = 0;
    for (size_t i = 1; i < hole.size(); ++i)
        if (pts[hole[i]].x > pts[hole[mi]].x) mi = i;
    const Vec2 m = pts[hole[mi]];
    std::vector<size_t> order(poly.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto dist2 = [&](size_t i) {
        const Vec2 d = pts[poly[i]] - m;
        return glm::dot(d, d);
    };
    // Nearest first, so the first point that passes the tests gives the shortest usable bridge.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return dist2(a) < dist2(b); });
    auto crossesLoop = [&](const std::vector<uint32_t>& loop, Vec2 p) {
        for (size_t i = 0, n = loop.size(); i < n; ++i)
            if (SegmentsCross(m, p, pts[loop[i]], pts[loop[(i + 1) % n]])) return true;
        return false;
    };
    // If no point passes, the nearest one is used, so the hole is still merged.
    size_t best = order.front();
    for (size_t pi : order) {
        const Vec2 p = pts[poly[pi]];
        const size_t n = poly.size();
        if (!LocallyInside(pts[poly[(pi + n - 1) % n]], p, pts[poly[(pi + 1) % n]], m - p)) continue;
        if (crossesLoop(poly, p) || crossesLoop(hole, p)) continue;
        bool blocked = false;
        for (const auto* o : others) blocked = blocked || crossesLoop(*o, p);
        if (blocked) continue;
        best = pi;
        break;
    }
    std::vector<uint32_t> merged;
    merged.reserve(poly.size() + hole.size() + 2);
    // The bridge is walked in both directions, so both its ends appear twice. Outline A B C D
    // joined at B to hole H0 H1 H2 at H2 gives A B H2 H0 H1 H2 B C D: 4 + 3 + 2 entries.
    merged.insert(merged.end(), poly.begin(), poly.begin() + std::ptrdiff_t(best) + 1);
    // Runs one step past the hole's size to come back to its starting point.
    for (size_t k = 0; k <= hole.size(); ++k) merged.push_back(hole[(mi + k) % hole.size()]);
    merged.push_back(poly[best]);
    merged.insert(merged.end(), poly.begin() + std::ptrdiff_t(best) + 1, poly.end());
    poly.swap(merged);
}

// Inside or on the border: a point on the ear's far side would be left on a T-junction.
bool InsideOrOn(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross2(b - a, p - a) >= 0.0f && Cross2(c - b, p - b) >= 0.0f && Cross2(a - c, p - c) >= 0.0f;
}

// Ear clipping of one counter-clockwise polygon (points may repeat where holes are bridged in).
void ClipEars(const std::vector<Vec2>& pts, std::vector<uint32_t> poly, std::vector<uint32_t>& out) {
    size_t n = poly.size();
    if (n < 3) return;
    std::vector<size_t> prev(n), next(n);
    for (size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    auto cornerCross = [&](size_t i) {
        const Vec2 a = pts[poly[prev[i]]], b = pts[poly[i]], c = pts[poly[next[i]]];
        return Cross2(b - a, c - b);
    };
    // An ear is a convex corner whose triangle holds no other remaining point. The box test is a
    // cheap first filter.
    auto isEar = [&](size_t i) {
        if (cornerCross(i) <= 0.0f) return false;
        const uint32_t ia = poly[prev[i]], ib = poly[i], ic = poly[next[i]];
        const Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
        const Vec2 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
        for (size_t j = next[next[i]]; j != prev[i]; j = next[j]) {
            const Vec2 p = pts[poly[j]];
            if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y) continue;
            // Bridging repeats points, so a copy of one of the ear's own corners must not block
            // it.
            if (p == a || p == b || p == c) continue;
            if (InsideOrOn(p, a, b, c)) return false;
        }
        return true;
    };
    // stall counts the corners refused since the last cut. When it reaches n, the whole ring has
    // been tried.
    size_t i = 0, stall = 0;
    while (n > 3) {
        if (isEar(i) || stall >= n) {
            if (stall >= n) {
                // Nothing is a clean ear (rounding on nearly straight runs): take the
                // most convex corner so the loop still closes.
                size_t bestI = i;
                // The fallback removes a corner too, so n shrinks and the loop is sure to end.
                float bestCross = cornerCross(i);
                for (size_t j = next[i]; j != i; j = next[j])
                    if (cornerCross(j) > bestCross) bestCross = cornerCross(j), bestI = j;
                i = bestI;
            }
            out.insert(out.end(), {poly[prev[i]], poly[i], poly[next[i]]});
            next[prev[i]] = next[i];
            prev[next[i]] = prev[i];
            // Step back, because the cut changed the corner before the ear and may have made it an
            // ear.
            i = prev[i];
            --n;
            stall = 0;
        } else {
            i = next[i];
            ++stall;
        }
    }
    out.insert(out.end(), {poly[prev[i]], poly[i], poly[next[i]]});
}

}  // namespace

// Counter-clockwise loops are outlines and clockwise ones holes; loops with no area or fewer than
// three points are passed over. Triangles are appended to out as indices into pts.
void TriangulateLoops(const std::vector<Vec2>& pts, const std::vector<std::vector<uint32_t>>& loops,
                      std::vector<uint32_t>& out) {
    struct Outline {
        size_t loop;
        double area;
        std::vector<size_t> holes;
    };
    std::vector<Outline> outlines;
    std::vector<size_t> holes;
    std::vector<double> areas(loops.size());
    for (size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].size() < 3) continue;
        areas[i] = SignedArea(pts, loops[i]);
        if (areas[i] > 0.0) outlines.push_back({i, areas[i], {}});
        else if (areas[i] < 0.0) holes.push_back(i);
    }
    // A hole goes to the smallest outline around its first point. With an island of area 9
    // standing in an opening of an outline of area 100, a hole in the island lies within both and
    // goes to the island. A hole within no outline is left out.
    for (size_t h : holes) {
        // The hole's rightmost point is off any outline it is bridged to.
        const Vec2 probe = pts[loops[h][0]];
        Outline* home = nullptr;
        for (Outline& o : outlines)
            if ((!home || o.area < home->area) && InsideLoop(pts, loops[o.loop], probe)) home = &o;
        if (home) home->holes.push_back(h);
    }
    for (Outline& o : outlines) {
        std::vector<uint32_t> poly = loops[o.loop];
        auto rightmost = [&](size_t h) {
            float x = -INFINITY;
            for (uint32_t i : loops[h]) x = std::max(x, pts[i].x);
            return x;
        };
        // Holes reaching furthest right are merged first. Later ones can then bridge to them, as
        // their points are part of poly by that time.
        std::sort(o.holes.begin(), o.holes.end(), [&](size_t a, size_t b) { return rightmost(a) > rightmost(b); });
        for (size_t k = 0; k < o.holes.size(); ++k) {
            std::vector<const std::vector<uint32_t>*> later;
            for (size_t r = k + 1; r < o.holes.size(); ++r) later.push_back(&loops[o.holes[r]]);
            BridgeHole(pts, poly, loops[o.holes[k]], later);
        }
        ClipEars(pts, std::move(poly), out);
    }
}

// Returns early, before cut is set, when the plane is invalid, the mesh is empty or one side would
// get no triangles. The source mesh is only read. Half 0 is the negative side, half 1 the positive
// side.
MeshCut CutMesh(const Mesh& mesh, const SlicePlane& rawPlane, CapPlacement caps) {
    MeshCut result;
    if (!rawPlane.Valid() || mesh.vertices.empty()) return result;
    // Distances must be in mesh units, or the tolerance below would scale with the length of the
    // normal.
    const SlicePlane plane = rawPlane.Normalized();
    const size_t vertexCount = mesh.vertices.size();

    // Signed distances; points within a hair of the plane lie on it (and count as the
    // positive side, so no sliver is made of them).
    const Bounds& b = mesh.LocalBounds();
    // Float error grows with the coordinates, so the tolerance does too: a size of 10 at 90 from
    // the origin gives 1e-4. The bounds must be up to date.
    const float eps = 1e-6f * std::max(1.0f, glm::length(b.Size()) + glm::length(b.center));
    std::vector<float> dist(vertexCount);
    bool anyNegative = false, anyPositive = false;
    for (size_t i = 0; i < vertexCount; ++i) {
        float d = plane.SignedDistance(mesh.vertices[i].position);
        if (std::abs(d) <= eps) d = 0.0f;
        dist[i] = d;
        anyNegative = anyNegative || d < 0.0f;
        anyPositive = anyPositive || d > 0.0f;
    }
    // A mesh that merely touches the plane has vertices on one side at most and is left uncut.
    if (!anyNegative || !anyPositive) return result;

    const int rangeCount = mesh.SubMeshCount();
    Piece pieces[2];
    for (Piece& p : pieces) {
        p.vertices.reserve(vertexCount / 2 + 16);
        p.ranges.resize(size_t(rangeCount));
        p.fromOriginal.assign(vertexCount, -1);
        p.onEdge.reserve(64);
    }
    std::vector<std::pair<Vec3, Vec3>> segments;  // the negative piece's cap edges
    std::vector<Vec3> segmentOutline;              // the side's outline normal at each edge's start

    // Copies a source vertex into the piece on first use and returns the same copy later, so
    // shared vertices stay shared.
    auto original = [&](Piece& p, uint32_t vi) -> PolyPoint {
        int& slot = p.fromOriginal[vi];
        if (slot < 0) {
            slot = int(p.vertices.size());
            p.vertices.push_back(mesh.vertices[vi]);
        }
        return {uint32_t(slot), mesh.vertices[vi].position};
    };
    // The new vertex is keyed and blended from the negative end to the positive one, whichever way
    // the triangle runs. Neighbouring triangles therefore share it, and both halves get the same
    // position to the bit.
    auto onEdge = [&](Piece& p, uint32_t neg, uint32_t pos) -> PolyPoint {
        const uint64_t key = (uint64_t(neg) << 32) | pos;
        auto [it, added] = p.onEdge.try_emplace(key, uint32_t(p.vertices.size()));
        if (added) {
            // neg lies strictly below zero and pos at or above it, so the divisor is not zero and
            // t is above 0 and at most 1. Distances -1 and 3 give -1 / -4 = 0.25; a pos on the
            // plane gives t = 1, exactly its own position.
            const float t = dist[neg] / (dist[neg] - dist[pos]);
            p.vertices.push_back(Mix(mesh.vertices[neg], mesh.vertices[pos], t));
        }
        return {it->second, p.vertices[it->second].position};
    };
    // Clipping at a vertex on the plane yields corners in the same place. Distances -1, 0 and 2
    // give the positive side a cut point on top of the middle vertex, and the empty triangle
    // between them is dropped here.
    auto emit = [&](Piece& p, int range, const PolyPoint& a, const PolyPoint& c, const PolyPoint& d) {
        if (a.position == c.position || c.position == d.position || d.position == a.position) return;
        p.ranges[size_t(range)].insert(p.ranges[size_t(range)].end(), {a.index, c.index, d.index});
        ++p.triangles;
    };

    for (int r = 0; r < rangeCount; ++r) {
        const Mesh::SubMesh range = mesh.SubMeshAt(r);
        const uint32_t end = std::min(range.firstIndex + range.indexCount, uint32_t(mesh.indices.size()));
        for (uint32_t k = range.firstIndex; k + 3 <= end; k += 3) {
            const uint32_t tri[3] = {mesh.indices[k], mesh.indices[k + 1], mesh.indices[k + 2]};
            int negatives = 0;
            for (uint32_t v : tri) negatives += dist[v] < 0.0f ? 1 : 0;
            // Whole triangles go straight to one piece. One lying flat in the plane has no
            // negatives and goes to the positive side.
            if (negatives == 3 || negatives == 0) {
                Piece& p = pieces[negatives == 3 ? 0 : 1];
                emit(p, r, original(p, tri[0]), original(p, tri[1]), original(p, tri[2]));
                continue;
            }
            for (int side = 0; side < 2; ++side) {
                Piece& p = pieces[side];
                // The two tests are exact opposites, so a vertex at distance 0 belongs to one side
                // only.
                auto inside = [&](uint32_t v) { return side == 0 ? dist[v] < 0.0f : dist[v] >= 0.0f; };
                // A triangle cut by one plane leaves three corners on one side and four on the
                // other.
                PolyPoint poly[4];
                int count = 0;
                Vec3 enter{0.0f}, exit{0.0f}, enterOutline{0.0f};
                // Walks the edges in order, adding the crossing point first and then the end
                // vertex if it is inside. This keeps the source winding.
                for (int e = 0; e < 3; ++e) {
                    const uint32_t s = tri[e], t = tri[(e + 1) % 3];
                    const bool sIn = inside(s), tIn = inside(t);
                    if (sIn != tIn) {
                        const bool sNegative = dist[s] < 0.0f;
                        const PolyPoint cutPoint = sNegative ? onEdge(p, s, t) : onEdge(p, t, s);
                        poly[count++] = cutPoint;
                        if (side == 0) {
                            (tIn ? enter : exit) = cutPoint.position;
                            if (tIn) enterOutline = p.vertices[cutPoint.index].outlineNormal;
                        }
                    }
                    if (tIn) poly[count++] = original(p, t);
                }
                for (int f = 1; f + 1 < count; ++f) emit(p, r, poly[0], poly[f], poly[f + 1]);
                // The piece's own border runs from exit to enter, so the cap edge is stored the
                // other way round; the cap then faces outward along +normal. If both points
                // coincide, the triangle touches the plane at one corner and adds no edge.
                if (side == 0 && !(enter == exit)) {
                    segments.emplace_back(enter, exit);
                    segmentOutline.push_back(enterOutline);
                }
            }
        }
    }
    if (pieces[0].triangles == 0 || pieces[1].triangles == 0) return result;

    // Chain the cut edges into loops.
    std::unordered_map<Key, uint32_t, KeyHash> head;
    head.reserve(segments.size() * 2);
    std::vector<uint32_t> chainNext(segments.size(), UINT32_MAX);
    for (uint32_t s = 0; s < segments.size(); ++s) {
        auto [it, added] = head.try_emplace(KeyOf(segments[s].first), s);
        if (!added) {
            chainNext[s] = it->second;
            it->second = s;
        }
    }
    std::vector<char> used(segments.size(), 0);
    std::vector<Vec3> capPoints, capOutline;
    std::vector<std::vector<uint32_t>> loops;
    // Follows segments from end to start until the walk is back at its first point. Each segment
    // is used once, even where two loops touch in a point.
    for (uint32_t s = 0; s < segments.size(); ++s) {
        if (used[s]) continue;
        used[s] = 1;
        std::vector<uint32_t> loop{uint32_t(capPoints.size())};
        capPoints.push_back(segments[s].first);
        capOutline.push_back(segmentOutline[s]);
        const Key start = KeyOf(segments[s].first);
        Vec3 end = segments[s].second;
        bool closed = false;
        for (size_t guard = 0; guard <= segments.size(); ++guard) {
            const Key k = KeyOf(end);
            if (k == start) {
                closed = true;
                break;
            }
            auto it = head.find(k);
            uint32_t found = UINT32_MAX;
            for (uint32_t c = it == head.end() ? UINT32_MAX : it->second; c != UINT32_MAX; c = chainNext[c])
                if (!used[c]) {
                    found = c;
                    break;
                }
            if (found == UINT32_MAX) break;  // an open edge: the mesh was not closed there
            used[found] = 1;
            loop.push_back(uint32_t(capPoints.size()));
            capPoints.push_back(segments[found].first);
            capOutline.push_back(segmentOutline[found]);
            end = segments[found].second;
        }
        if (closed && loop.size() >= 3) loops.push_back(std::move(loop));
        else {
            // Drops the points of this unfinished chain. They are the last ones added, so cutting
            // back to its first index leaves earlier loops intact.
            capPoints.resize(loop.front());
            capOutline.resize(loop.front());
        }
    }

    // The cap in plane coordinates: u x v = normal, so counter-clockwise faces +normal.
    const Vec3 n = plane.normal;
    // The helper axis must not be close to parallel with n, or the cross product would be too
    // short to normalize well.
    const Vec3 helper = std::abs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    const Vec3 u = glm::normalize(glm::cross(helper, n));
    const Vec3 v = glm::cross(n, u);
    std::vector<Vec2> flat(capPoints.size());
    for (size_t i = 0; i < capPoints.size(); ++i) flat[i] = {glm::dot(capPoints[i], u), glm::dot(capPoints[i], v)};
    std::vector<uint32_t> capTriangles;
    TriangulateLoops(flat, loops, capTriangles);

    // The cap is triangulated once and used by both halves, facing +normal on the negative half
    // and -normal on the positive one.
    for (int side = 0; side < 2; ++side) {
        Piece& p = pieces[side];
        Mesh& out = side == 0 ? result.negative : result.positive;
        // Cap vertices are separate copies placed after the body's, because they need their own
        // normal and uv for a hard edge.
        const uint32_t capBase = uint32_t(p.vertices.size());
        const Vec3 capNormal = side == 0 ? n : -n;
        for (size_t i = 0; i < capPoints.size(); ++i) {
            MeshVertex cv;
            cv.position = capPoints[i];
            cv.normal = capNormal;
            // Along the cut edge the outline leans out of both the cap and the side.
            const Vec3 side = capOutline[i] - capNormal * glm::dot(capOutline[i], capNormal);
            const Vec3 o = capNormal + side;
            cv.outlineNormal = glm::length(o) > 1e-6f ? glm::normalize(o) : capNormal;
            // The uv are plane coordinates in mesh units, so they can leave 0..1, and a texture
            // keeps its scale whatever the size of the cut.
            cv.uv = flat[i];
            p.vertices.push_back(cv);
        }
        std::vector<uint32_t> cap;
        cap.reserve(capTriangles.size());
        for (size_t t = 0; t + 2 < capTriangles.size(); t += 3) {
            const uint32_t a = capBase + capTriangles[t], b1 = capBase + capTriangles[t + 1],
                           c = capBase + capTriangles[t + 2];
            // Swapping two corners turns the triangle round for the half whose cap faces the other
            // way.
            if (side == 0) cap.insert(cap.end(), {a, b1, c});
            else cap.insert(cap.end(), {a, c, b1});
        }
        out.vertices = std::move(p.vertices);
        size_t total = cap.size();
        for (const auto& r : p.ranges) total += r.size();
        out.indices.reserve(total);
        for (int r = 0; r < rangeCount; ++r) {
            const uint32_t first = uint32_t(out.indices.size());
            out.indices.insert(out.indices.end(), p.ranges[size_t(r)].begin(), p.ranges[size_t(r)].end());
            // The cap must go in before the sub-mesh's length is taken below, so that it counts as
            // part of the last one.
            if (caps == CapPlacement::LastSubMesh && r == rangeCount - 1)
                out.indices.insert(out.indices.end(), cap.begin(), cap.end());
            out.subMeshes.push_back({first, uint32_t(out.indices.size()) - first});
        }
        // The cap's sub-mesh is added even if no loop closed, so its number is the source's
        // sub-mesh count in either case.
        if (caps == CapPlacement::OwnSubMesh) {
            const uint32_t first = uint32_t(out.indices.size());
            out.indices.insert(out.indices.end(), cap.begin(), cap.end());
            out.subMeshes.push_back({first, uint32_t(cap.size())});
        } else if (mesh.subMeshes.empty()) {
            // A source without a sub-mesh list gives halves without one, the cap being part of the
            // single index run.
            out.subMeshes.clear();
        }
        // Outline normals came along with the vertices: only the bounds are new.
        out.RecalculateBounds();
        out.MarkChanged();
    }
    result.cut = true;
    return result;
}

}  // namespace engine
