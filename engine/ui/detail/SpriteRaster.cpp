/*
 * Draws a sprite description into 8-bit RGBA pixels, shape by shape in list order, so a later
 * shape covers or erases earlier ones. For a shape, ShapeField fills in unset defaults and gives a
 * pixel box, a signed distance (negative inside) and a fill colour; Coverage turns the distance
 * into a weight from 0 to 1, and BlendOver mixes the colour in. The picture stays in floats until
 * the last shape is done. Rasterise checks the description before drawing; DrawSprite checks
 * nothing itself, so a direct caller must run CheckSprite first.
 */
#include "engine/ui/detail/SpriteRaster.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"

namespace engine::ui::detail {

void GradientDesc::Reflect(Fields<GradientDesc>& f) {
    f.Add("kind", &GradientDesc::kind)
        .Add("from", &GradientDesc::from)
        .Add("to", &GradientDesc::to)
        .Add("radius", &GradientDesc::radius)
        .Add("colors", &GradientDesc::colors);
}

// Check reports faults under these same key names, so a key renamed here must be renamed there
// too.
void ShapeDesc::Reflect(Fields<ShapeDesc>& f) {
    f.Add("shape", &ShapeDesc::shape)
        .Add("center", &ShapeDesc::center)
        .Add("size", &ShapeDesc::size)
        .Add("radius", &ShapeDesc::radius)
        .Add("innerRadius", &ShapeDesc::innerRadius)
        .Add("width", &ShapeDesc::width)
        .Add("points", &ShapeDesc::points)
        .Add("vertices", &ShapeDesc::vertices)
        .Add("from", &ShapeDesc::from)
        .Add("to", &ShapeDesc::to)
        .Add("startAngle", &ShapeDesc::startAngle)
        .Add("endAngle", &ShapeDesc::endAngle)
        .Add("rotation", &ShapeDesc::rotation)
        .Add("fill", &ShapeDesc::fill)
        .Add("gradient", &ShapeDesc::gradient)
        .Add("stroke", &ShapeDesc::stroke)
        .Add("strokeWidth", &ShapeDesc::strokeWidth)
        .Add("strokeAlign", &ShapeDesc::strokeAlign)
        .Add("feather", &ShapeDesc::feather)
        .Add("mode", &ShapeDesc::mode)
        .Add("colors", &ShapeDesc::colors)
        .Add("direction", &ShapeDesc::direction);
}

void SpriteDesc::Reflect(Fields<SpriteDesc>& f) {
    f.Add("size", &SpriteDesc::size)
        .Add("border", &SpriteDesc::border)
        .Add("pixelsPerUnit", &SpriteDesc::pixelsPerUnit)
        .Add("png", &SpriteDesc::png)
        .Add("background", &SpriteDesc::background)
        .Add("shapes", &SpriteDesc::shapes);
}

namespace {

// At this limit on both sides DrawSprite's float buffer holds 4096 x 4096 pixels of 16 bytes, 256
// MiB.
constexpr int MAX_SPRITE_SIZE = 4096;

// Colour is not premultiplied by alpha: BlendOver divides by the resulting alpha to keep it so,
// and Erase can change `a` alone.
struct Vec4f {
    float r, g, b, a;
};

// Signed distance to a polygon (negative inside), even-odd rule.
float PolygonDistance(const std::vector<Vec2>& v, Vec2 p) {
    // Squared distances are compared, so one root at the end is enough. Reads v[0]: the polygon
    // must not be empty.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i];
        Vec2 w = p - v[i];
        float len2 = glm::dot(e, e);
        // `b` runs from the edge's nearest point to p. Two equal neighbouring vertices give len2 =
        // 0; the edge then counts as a single point instead of dividing by zero.
        Vec2 b = w - e * (len2 > 0 ? std::clamp(glm::dot(w, e) / len2, 0.0f, 1.0f) : 0.0f);
        d = std::min(d, glm::dot(b, b));
        // Flips the sign for an edge that a horizontal ray from p crosses; an odd number of flips
        // means inside. One end is tested with >= and the other with <, so a vertex exactly at p's
        // height is not counted for both of its edges.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Distance to a box centred on the origin, its corners rounded by r, which is cut to the shorter
// half side. With half (10, 5) and r 2, the point (12, 0) gives q = (4, -3), so 4 + 0 - 2 = 2
// pixels outside.
float RoundedBoxDistance(Vec2 p, Vec2 half, float r) {
    r = std::min(r, std::min(half.x, half.y));
    Vec2 q = glm::abs(p) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float EllipseDistance(Vec2 p, Vec2 radii) {
    // A first-order estimate: exact on the axes, close enough near the edge for AA.
    radii = glm::max(radii, Vec2(1e-3f));
    float k0 = glm::length(p / radii);
    float k1 = glm::length(p / (radii * radii));
    // At the centre both lengths are 0 and the quotient below would be 0 / 0; the nearest edge is
    // the shorter radius away.
    if (k1 < 1e-6f) return -std::min(radii.x, radii.y);
    return k0 * (k0 - 1.0f) / k1;
}

// `v` as a whole number from `lo` to `hi`. A shape far outside the sprite has bounds and
// stripe positions no int holds (or NaN, from sums of huge numbers): they stop at the ends.
int ClampToInt(float v, int lo, int hi) {
    // Written as a negated test because comparisons with NaN are false: NaN returns `lo` here and
    // never reaches the cast, which is undefined for it.
    if (!(v > float(lo))) return lo;
    if (!(v < float(hi))) return hi;
    return int(v);
}

// fmod keeps the sign of its argument, so -90 stays -90 and needs the added turn to become 270.
float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

// Signed pixel distance to the wedge from `start` sweeping `span` degrees
// (counter-clockwise), measured along the arc at the point's radius.
float WedgeDistance(Vec2 p, float start, float span) {
    float r = glm::length(p);
    // A full turn has no edges, so it must never win the max() in Distance.
    if (span >= 360.0f) return -1e9f;
    float a = WrapDegrees(std::atan2(p.y, p.x) * RAD2DEG - start);
    // Up to 90 degrees the nearest point of a wedge edge is straight across, r * sin(deg): 5
    // pixels at r = 10 and 30 degrees. Beyond that the nearest point is the tip, r away.
    auto arcPx = [&](float deg) { return deg >= 90.0f ? r : r * std::sin(deg * DEG2RAD); };
    if (a <= span) return -arcPx(std::min(a, span - a));
    return arcPx(std::min(a - span, 360.0f - a));
}

// One shape made ready for per-pixel queries. It keeps a reference to the ShapeDesc, which must
// outlive it. Points passed in are sprite pixels; Local moves them into the shape's own unrotated
// frame, centred on 0.
class ShapeField {
public:
    ShapeField(const ShapeDesc& s, Vec2 spriteSize) : s_(s) {
        // Only x is compared with UNSET, so x decides for both coordinates.
        center_ = s.center.x == UNSET ? spriteSize * 0.5f : s.center;
        size_ = s.size.x == UNSET ? spriteSize : s.size;
        // Negative because the sample point is turned back, not the shape forward: with rotation
        // 90, a point 10 above the centre becomes (10, 0) in Local.
        float rot = -s.rotation * DEG2RAD;
        cos_ = std::cos(rot);
        sin_ = std::sin(rot);
        if (s.shape == ShapeKind::Star) {
            int n = std::max(2, s.points);
            float inner = s.innerRadius > 0 ? s.innerRadius : s.radius * 0.5f;
            for (int i = 0; i < 2 * n; ++i) {
                // Starts at 90 degrees, so the first tip points up. Outer and inner corners
                // alternate, 2 * n in all, half a tip's step apart.
                float ang = PI * 0.5f + float(i) * PI / float(n);
                float r = (i % 2 == 0) ? s.radius : inner;
                poly_.push_back({std::cos(ang) * r, std::sin(ang) * r});
            }
        } else if (s.shape == ShapeKind::Polygon) {
            if (!s.vertices.empty()) {
                // Given vertices are in sprite pixels; taking off the centre puts them in the
                // frame Local returns.
                for (Vec2 v : s.vertices) poly_.push_back(v - center_);
            } else {
                int n = std::max(3, s.points);
                for (int i = 0; i < n; ++i) {
                    float ang = PI * 0.5f + float(i) * 2.0f * PI / float(n);
                    poly_.push_back({std::cos(ang) * s.radius, std::sin(ang) * s.radius});
                }
            }
        }
    }

    Vec2 Local(Vec2 p) const {
        Vec2 d = p - center_;
        return {d.x * cos_ - d.y * sin_, d.x * sin_ + d.y * cos_};
    }

    float Distance(Vec2 p) const {
        Vec2 q = Local(p);
        switch (s_.shape) {
            case ShapeKind::Rect:
            case ShapeKind::Stripes:
                return RoundedBoxDistance(q, size_ * 0.5f, s_.radius);
            case ShapeKind::Circle:
                return glm::length(q) - s_.radius;
            case ShapeKind::Ellipse:
                return EllipseDistance(q, size_ * 0.5f);
            case ShapeKind::Ring: {
                // The band is centred on `mid`: radius 10 and width 4 give mid = 8, and the
                // distance is 0 at 6 and at 10. The max() with the wedge keeps only what lies in
                // both.
                float mid = s_.radius - s_.width * 0.5f;
                float d = std::abs(glm::length(q) - mid) - s_.width * 0.5f;
                float span = s_.endAngle - s_.startAngle;
                if (span < 360.0f) d = std::max(d, WedgeDistance(q, s_.startAngle, span));
                return d;
            }
            case ShapeKind::Star:
            case ShapeKind::Polygon:
                return PolygonDistance(poly_, q);
            case ShapeKind::Line: {
                Vec2 a = s_.from - center_, b = s_.to - center_;
                Vec2 e = b - a, w = q - a;
                float len2 = glm::dot(e, e);
                // Clamping t to the segment measures points past an end from that end, which makes
                // the caps round.
                float t = len2 > 0 ? std::clamp(glm::dot(w, e) / len2, 0.0f, 1.0f) : 0.0f;
                return glm::length(w - e * t) - s_.width * 0.5f;
            }
        }
        return 1e9f;
    }

    // Pixel bounds the shape can touch (inclusive), before clipping to the sprite.
    void Bounds(float& x0, float& y0, float& x1, float& y1) const {
        // Room for what is painted outside the edge: half the feather, and the whole stroke width
        // when it is aligned outside. Too small a pad would cut soft edges off straight.
        float pad = std::max(s_.feather, 1.0f) + s_.strokeWidth + 2.0f;
        float ext = 0;
        switch (s_.shape) {
            case ShapeKind::Rect:
            case ShapeKind::Stripes:
            case ShapeKind::Ellipse:
                // Half the diagonal reaches the corners at any rotation, so the box need not be
                // turned.
                ext = glm::length(size_) * 0.5f;
                break;
            case ShapeKind::Circle:
            case ShapeKind::Ring:
            case ShapeKind::Star:
                ext = s_.radius;
                break;
            case ShapeKind::Polygon:
                for (Vec2 v : poly_) ext = std::max(ext, glm::length(v));
                break;
            case ShapeKind::Line: {
                float e = s_.width * 0.5f + pad;
                // Lines rotate about `center`; take the rotated end points.
                Vec2 c = center_;
                // The inverse of Local's turn: it takes the ends from the description to where
                // they appear in the sprite.
                auto rot = [&](Vec2 p) {
                    Vec2 d = p - c;
                    return Vec2(d.x * cos_ + d.y * sin_, -d.x * sin_ + d.y * cos_) + c;
                };
                Vec2 a = rot(s_.from), b = rot(s_.to);
                x0 = std::min(a.x, b.x) - e;
                x1 = std::max(a.x, b.x) + e;
                y0 = std::min(a.y, b.y) - e;
                y1 = std::max(a.y, b.y) + e;
                return;
            }
        }
        x0 = center_.x - ext - pad;
        x1 = center_.x + ext + pad;
        y0 = center_.y - ext - pad;
        y1 = center_.y + ext + pad;
    }

    // Takes p in sprite pixels. Stripes turn with the shape because they go through Local;
    // gradient points are compared with p directly, so a gradient stays put when its shape
    // rotates.
    Vec4f FillColor(Vec2 p) const {
        if (s_.shape == ShapeKind::Stripes && !s_.colors.empty()) {
            Vec2 q = Local(p) + size_ * 0.5f;
            int n = int(s_.colors.size());
            float t = s_.direction == StripeDirection::Horizontal ? 1.0f - q.y / std::max(size_.y, 1e-3f)
                                                                  : q.x / std::max(size_.x, 1e-3f);
            // Three bands on a height of 30: y = 25 from the bottom gives t = 0.17, so band 0, the
            // top one. Soft edges also ask for points outside the rect, which take the nearest
            // band.
            int i = ClampToInt(std::floor(t * float(n)), 0, n - 1);
            const Color& c = s_.colors[size_t(i)];
            return {c.r, c.g, c.b, c.a};
        }
        const GradientDesc& g = s_.gradient;
        if (g.kind != GradientKind::None && g.colors.size() >= 2) {
            float t = 0;
            if (g.kind == GradientKind::Linear) {
                Vec2 e = g.to - g.from;
                float len2 = glm::dot(e, e);
                t = len2 > 0 ? glm::dot(p - g.from, e) / len2 : 0.0f;
            } else {
                t = g.radius > 0 ? glm::length(p - g.from) / g.radius : 0.0f;
            }
            t = (t > 0.0f ? std::min(t, 1.0f) : 0.0f) * float(g.colors.size() - 1);  // NaN: 0
            // With three colours t = 0.75 scales to 1.5: i = 1, halfway between the second and
            // third. At the very end t is 2, and the cap keeps i + 1 a valid index with a mix of
            // 1.
            size_t i = std::min(size_t(t), g.colors.size() - 2);
            Color c = Color::Lerp(g.colors[i], g.colors[i + 1], t - float(i));
            return {c.r, c.g, c.b, c.a};
        }
        return {s_.fill.r, s_.fill.g, s_.fill.b, s_.fill.a};
    }

private:
    const ShapeDesc& s_;
    Vec2 center_, size_;
    float cos_ = 1, sin_ = 0;
    std::vector<Vec2> poly_;
};

// The edge itself gets 0.5, and the ramp is `feather` pixels wide, never under 1. With feather 4,
// a point 1 pixel outside gets 0.25.
float Coverage(float d, float feather) {
    float f = std::max(feather, 1.0f);
    return std::clamp(0.5f - d / f, 0.0f, 1.0f);
}

void BlendOver(Vec4f& dst, Vec4f src, float cov) {
    float sa = src.a * cov;
    // Past this test outA is above 0, so the divisions hold even on a fully transparent
    // destination, which simply takes the source colour.
    if (sa <= 0) return;
    float outA = sa + dst.a * (1.0f - sa);
    float k = dst.a * (1.0f - sa);
    dst.r = (src.r * sa + dst.r * k) / outA;
    dst.g = (src.g * sa + dst.g * k) / outA;
    dst.b = (src.b * sa + dst.b * k) / outA;
    dst.a = outA;
}

// Tests only the fields the shape's kind depends on, then the stroke and gradient that any kind
// may have. Rect and Ellipse add nothing, since their size falls back to the whole sprite.
void Check(const ShapeDesc& s, LoadContext& ctx) {
    auto need = [&](bool ok, const char* field, const char* what) {
        if (!ok) {
            LoadContext::Scope at(ctx, field);
            ctx.Fail(what);
        }
    };
    switch (s.shape) {
        case ShapeKind::Circle:
        case ShapeKind::Star:
            need(s.radius > 0, "radius", "must be above 0");
            break;
        case ShapeKind::Ring:
            need(s.radius > 0, "radius", "must be above 0");
            need(s.width > 0 && s.width <= s.radius, "width", "must be above 0 and at most the radius");
            break;
        case ShapeKind::Polygon:
            need(!s.vertices.empty() ? s.vertices.size() >= 3 : s.radius > 0, "vertices",
                 "a polygon needs 3 or more vertices, or a radius and a number of points");
            break;
        case ShapeKind::Line:
            need(s.width > 0, "width", "must be above 0");
            break;
        case ShapeKind::Stripes:
            need(!s.colors.empty(), "colors", "stripes need at least one colour");
            break;
        default:
            break;
    }
    need(s.strokeWidth >= 0, "strokeWidth", "must not be negative");
    need(s.gradient.kind == GradientKind::None || s.gradient.colors.size() >= 2, "gradient",
         "a gradient needs two or more colors");
}

}  // namespace

void CheckSprite(const SpriteDesc& desc, LoadContext& ctx) {
    // Rounded just as DrawSprite and Rasterise round, so the size tested is the size drawn: 0.4
    // becomes 0 and fails, 0.5 becomes 1 and passes.
    int w = int(std::lround(desc.size.x)), h = int(std::lround(desc.size.y));
    if (w <= 0 || h <= 0 || w > MAX_SPRITE_SIZE || h > MAX_SPRITE_SIZE) {
        LoadContext::Scope at(ctx, "size");
        ctx.Fail(Format("a sprite is 1 to {} pixels on each side", MAX_SPRITE_SIZE));
    }
    for (size_t i = 0; i < desc.shapes.size(); ++i) {
        LoadContext::Scope at(ctx, "shapes");
        LoadContext::Index idx(ctx, i);
        Check(desc.shapes[i], ctx);
    }
}

Sprite Rasterise(const SpriteDesc& desc, LoadContext& ctx) {
    CheckSprite(desc, ctx);
    Sprite out;
    out.width = int(std::lround(desc.size.x));
    out.height = int(std::lround(desc.size.y));
    out.border = desc.border;
    out.pixelsPerUnit = desc.pixelsPerUnit;
    out.SetPixels(DrawSprite(desc));
    return out;
}

std::vector<uint8_t> DrawSprite(const SpriteDesc& desc) {
    const int w = int(std::lround(desc.size.x)), h = int(std::lround(desc.size.y));
    std::vector<Vec4f> buf(size_t(w) * size_t(h),
                           Vec4f{desc.background.r, desc.background.g, desc.background.b, desc.background.a});
    const Vec2 spriteSize{float(w), float(h)};
    for (const ShapeDesc& s : desc.shapes) {
        ShapeField field(s, spriteSize);
        float fx0, fy0, fx1, fy1;
        field.Bounds(fx0, fy0, fx1, fy1);
        // The differing limits make the loops empty for a shape wholly outside: off the left side
        // x1 is -1, off the right side x0 is w.
        int x0 = ClampToInt(std::floor(fx0), 0, w), y0 = ClampToInt(std::floor(fy0), 0, h);
        int x1 = ClampToInt(std::ceil(fx1), -1, w - 1), y1 = ClampToInt(std::ceil(fy1), -1, h - 1);
        const bool hasFill =
            s.fill.a > 0 || s.gradient.kind != GradientKind::None || s.shape == ShapeKind::Stripes;
        const bool hasStroke = s.strokeWidth > 0 && s.stroke.a > 0;
        // Moves the stroke's middle line off the edge. A width of 4 covers distances -4 to 0 when
        // inside, 0 to 4 when outside and -2 to 2 when centred.
        float strokeOffset = s.strokeAlign == StrokeAlign::Inside    ? -s.strokeWidth * 0.5f
                             : s.strokeAlign == StrokeAlign::Outside ? s.strokeWidth * 0.5f
                                                                     : 0.0f;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // Sampled at the pixel's centre, so an edge on a whole coordinate stays sharp at
                // feather 1.
                Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                float d = field.Distance(p);
                Vec4f& dst = buf[size_t(y) * size_t(w) + size_t(x)];
                // Erasing lowers alpha and leaves the colour; the shape's fill and gradient are
                // not used. An outside stroke widens the hole by its width.
                if (s.mode == BlendMode::Erase) {
                    float outer = hasStroke && s.strokeAlign == StrokeAlign::Outside ? d - s.strokeWidth : d;
                    dst.a *= 1.0f - Coverage(outer, s.feather);
                    continue;
                }
                if (hasFill) {
                    // An outside stroke frames the fill; keep the fill inside its own edge.
                    float cov = Coverage(d, s.feather);
                    if (cov > 0) BlendOver(dst, field.FillColor(p), cov);
                }
                // Drawn after the fill so that it lies on top where the two overlap.
                if (hasStroke) {
                    float ds = std::abs(d - strokeOffset) - s.strokeWidth * 0.5f;
                    float cov = Coverage(ds, s.feather);
                    if (cov > 0) BlendOver(dst, {s.stroke.r, s.stroke.g, s.stroke.b, s.stroke.a}, cov);
                }
            }
        }
    }
    std::vector<uint8_t> out(buf.size() * 4);
    // Clamped first, since a colour above 1 would wrap round in the cast to a byte. 0.5 becomes
    // 128.
    auto to8 = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < buf.size(); ++i) {
        out[i * 4 + 0] = to8(buf[i].r);
        out[i * 4 + 1] = to8(buf[i].g);
        out[i * 4 + 2] = to8(buf[i].b);
        out[i * 4 + 3] = to8(buf[i].a);
    }
    return out;
}

}  // namespace engine::ui::detail
