/*
 * Turns a sprite, or a plain colour, into quads or a triangle fan for the mesh builder. Populate
 * settles the rectangle and the atlas region, then emits one quad itself or hands over to
 * DrawSliced or DrawFilled. DrawFilled in turn calls DrawSliced with a clip rectangle when a bar
 * has borders to keep. Positions and texture coordinates are always cut together, so a partial
 * fill uncovers the picture instead of squeezing it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {

void Image::Reflect(Fields<Image>& f) {
    f.Inherit<Graphic>()
        .Add("sprite", &Image::sprite)
        .Add("imageType", &Image::type)
        .Add("fillMethod", &Image::fillMethod)
        .Add("fillOrigin", &Image::fillOrigin)
        .Add("fillAmount", &Image::fillAmount)
        .Add("fillClockwise", &Image::fillClockwise)
        .Add("preserveAspect", &Image::preserveAspect);
}

void Image::SetFillAmount(float amount) {
    fillAmount = Clamp01(amount);
}

void Image::SetNativeSize() {
    if (sprite) Rect().SetSize(sprite->NativeSize());
}

void Image::Populate(UiMeshBuilder& b) {
    UiRect r = Rect().Rect();
    const auto& region = b.RegionOf(sprite.Shared());
    const Color c = DrawColor();
    // Shrinks the longer side about the centre: a 200 by 100 sprite (ratio 2) in a 300 by 100
    // rectangle has 3 > 2, so the width becomes 200. Sliced frames are left out because they are
    // meant to stretch.
    if (preserveAspect && sprite && type != ImageType::Sliced && sprite->height > 0 && r.Height() > 0) {
        float want = float(sprite->width) / float(sprite->height);
        Vec2 size = r.Size(), center = r.Center();
        if (size.x / size.y > want)
            size.x = size.y * want;
        else
            size.y = size.x / want;
        r = {center - size * 0.5f, center + size * 0.5f};
    }
    switch (type) {
        case ImageType::Sliced:
            // Without borders there is nothing to slice, and the plain quad below is drawn.
            if (sprite && sprite->HasBorder()) {
                DrawSliced(b, r, region.uv, region.page, c, nullptr);
                return;
            }
            break;
        case ImageType::Filled:
            DrawFilled(b, r, region.uv, region.page, c);
            return;
        case ImageType::Simple:
            break;
    }
    b.Quad(r.min, r.max, region.uv, c, region.page);
}

// Needs a sprite, which callers check first. With a null clip all nine pieces are drawn whole.
void Image::DrawSliced(UiMeshBuilder& b, const UiRect& r, Vec4 uv, int page, Color c, const UiRect* clip) {
    const Sprite& s = *sprite;
    const Vec4 px = s.border;  // left, bottom, right, top
    Vec4 units = px / s.pixelsPerUnit;
    // A rectangle smaller than its borders shrinks them in proportion.
    float sx = units.x + units.z > r.Width() ? r.Width() / (units.x + units.z) : 1.0f;
    // Keeps the inner edges from crossing: borders of 30 and 30 in a height of 40 are scaled by 40
    // / 60 to 20 each.
    float sy = units.y + units.w > r.Height() ? r.Height() / (units.y + units.w) : 1.0f;
    units.x *= sx;
    units.z *= sx;
    units.y *= sy;
    units.w *= sy;
    const float du = uv.z - uv.x, dv = uv.w - uv.y;
    const float xs[4] = {r.min.x, r.min.x + units.x, r.max.x - units.z, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + units.y, r.max.y - units.w, r.max.y};
    // The picture is cut at the unscaled border pixels, so a shrunken border still shows its whole
    // part of the sprite.
    const float us[4] = {uv.x, uv.x + du * px.x / float(s.width), uv.z - du * px.z / float(s.width), uv.z};
    const float vs[4] = {uv.y, uv.y + dv * px.y / float(s.height), uv.w - dv * px.w / float(s.height), uv.w};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            Vec2 mn(xs[i], ys[j]), mx(xs[i + 1], ys[j + 1]);
            Vec4 q(us[i], vs[j], us[i + 1], vs[j + 1]);
            if (clip) {
                // A fill cuts the frame: trim the piece and its picture alike.
                Vec2 cmn = glm::max(mn, clip->min), cmx = glm::min(mx, clip->max);
                if (cmx.x <= cmn.x || cmx.y <= cmn.y) continue;
                // Maps a cut position to its texture coordinate: a piece from 0 to 20 with u from
                // 0.2 to 0.4, cut at 15, gives 0.35.
                auto at = [](float a, float b, float ta, float tb, float v) {
                    return b > a ? ta + (tb - ta) * (v - a) / (b - a) : ta;
                };
                q = Vec4(at(mn.x, mx.x, q.x, q.z, cmn.x), at(mn.y, mx.y, q.y, q.w, cmn.y),
                         at(mn.x, mx.x, q.x, q.z, cmx.x), at(mn.y, mx.y, q.y, q.w, cmx.y));
                mn = cmn;
                mx = cmx;
            }
            b.Quad(mn, mx, q, c, page);
        }
    }
}

void Image::DrawFilled(UiMeshBuilder& b, const UiRect& r, Vec4 uv, int page, Color c) {
    // Clamped again because fillAmount can be set directly, without SetFillAmount.
    const float f = Clamp01(fillAmount);
    if (f <= 0) return;
    const Vec2 size = r.Size();
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        UiRect part = r;
        Vec4 puv = uv;
        const bool horizontal = fillMethod == FillMethod::Horizontal;
        const int axis = horizontal ? 0 : 1;
        if (sprite && sprite->HasBorder()) {
            // A framed picture (a rounded bar) keeps its ends; the fill cuts it.
            if (fillOrigin == 0)
                part.max[axis] = r.min[axis] + size[axis] * f;
            else
                part.min[axis] = r.max[axis] - size[axis] * f;
            // Passes the full rectangle, with the filled part only as the clip. Slicing the part
            // itself would move the far border along with the fill and squeeze both ends when
            // little is filled.
            DrawSliced(b, r, uv, page, c, &part);
            return;
        }
        // The texture range ends at the same share as the quad: with u from 0.2 to 0.6 and f =
        // 0.25, it stops at 0.3.
        if (fillOrigin == 0) {
            part.max[axis] = r.min[axis] + size[axis] * f;
            (horizontal ? puv.z : puv.w) =
                (horizontal ? uv.x : uv.y) + (horizontal ? uv.z - uv.x : uv.w - uv.y) * f;
        } else {
            part.min[axis] = r.max[axis] - size[axis] * f;
            (horizontal ? puv.x : puv.y) =
                (horizontal ? uv.z : uv.w) - (horizontal ? uv.z - uv.x : uv.w - uv.y) * f;
        }
        b.Quad(part.min, part.max, puv, c, page);
        return;
    }
    // On a full turn the fan's first and last edge points would coincide, so a plain quad does the
    // job.
    if (f >= 1.0f) {
        b.Quad(r.min, r.max, uv, c, page);
        return;
    }
    // Radial: a fan from the centre over the part of the rectangle the sweep covers.
    const Vec2 center = r.Center(), half = size * 0.5f;
    // An empty rectangle has no fan, and the texture step below divides by its size.
    if (half.x <= 0 || half.y <= 0) return;
    // Bottom, right, top, left, in degrees counterclockwise from the right, which is why a
    // clockwise fill has direction -1.
    const float startDeg[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
    const float start = startDeg[std::clamp(fillOrigin, 0, 3)];
    const float dir = fillClockwise ? -1.0f : 1.0f;
    const float sweep = 360.0f * f;
    auto edgePoint = [&](float deg) {
        Vec2 d(std::cos(deg * DEG2RAD), std::sin(deg * DEG2RAD));
        // Stretches the direction until it meets the nearer side. A ray parallel to a pair of
        // sides never meets them, so 1e30 takes that axis out of the minimum.
        float k = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f,
                           std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f);
        return center + d * k;
    };
    // Holds at most seven points: the centre, two edge points and four corners.
    Vec2 pts[8];
    int n = 0;
    pts[n++] = center;
    pts[n++] = edgePoint(start);
    const Vec2 corners[4] = {{r.max.x, r.max.y}, {r.min.x, r.max.y}, {r.min.x, r.min.y}, {r.max.x, r.min.y}};
    struct Corner {
        float t;
        Vec2 p;
    } found[4];
    int nc = 0;
    for (const Vec2& k : corners) {
        float a = std::atan2(k.y - center.y, k.x - center.x) * RAD2DEG;
        // Degrees from the start to this corner, along the sweep. Adding 720 keeps fmod's input
        // positive. Starting at the top (90) and going clockwise, a square's top right corner at
        // 45 gives (45 - 90) * -1 = 45, so a quarter fill, sweeping 90, includes it.
        float t = std::fmod((a - start) * dir + 720.0f, 360.0f);
        // Strict at both ends: a corner exactly at the start or end is already there as an edge
        // point.
        if (t > 0 && t < sweep) found[nc++] = {t, k};
    }
    // The corners are listed by position, but the fan needs them in the order the sweep reaches
    // them, or its triangles would overlap.
    for (int i = 1; i < nc; ++i)
        for (int j = i; j > 0 && found[j].t < found[j - 1].t; --j) std::swap(found[j], found[j - 1]);
    for (int i = 0; i < nc; ++i) pts[n++] = found[i].p;
    pts[n++] = edgePoint(start + dir * sweep);
    Vec2 uvs[8];
    for (int i = 0; i < n; ++i) {
        Vec2 t = (pts[i] - r.min) / size;
        uvs[i] = Vec2(uv.x + (uv.z - uv.x) * t.x, uv.y + (uv.w - uv.y) * t.y);
    }
    b.Fan(pts, uvs, n, c, page);
}

}  // namespace engine::ui
