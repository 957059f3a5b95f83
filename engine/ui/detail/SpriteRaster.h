#pragma once
// The procedural sprite description and its rasteriser (anti-aliased by signed
// distance: every shape is a distance field evaluated per pixel).
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/ui/Sprite.h"

namespace engine::ui::detail {

enum class ShapeKind : int {
    Rect = 0,  // rounded with `radius`
    Circle = 1,
    Ellipse = 2,
    Ring = 3,  // `radius` outer, `width` thick, optional arc `startAngle`..`endAngle`
    Star = 4,
    Polygon = 5,  // `vertices`, or a regular polygon of `points` sides and `radius`
    Line = 6,     // `from`..`to`, `width` thick, round caps
    Stripes = 7,  // the rect of `center`/`size` split into bands of `colors`
};
enum class StrokeAlign : int { Center = 0, Inside = 1, Outside = 2 };
enum class BlendMode : int { Over = 0, Erase = 1 };
enum class GradientKind : int { None = 0, Linear = 1, Radial = 2 };
enum class StripeDirection : int { Horizontal = 0, Vertical = 1 };

struct GradientDesc {
    GradientKind kind = GradientKind::None;
    Vec2 from{0.0f};   // linear: start point; radial: centre
    Vec2 to{0.0f};     // linear: end point
    float radius = 0;  // radial
    std::vector<Color> colors;
    static void Reflect(Fields<GradientDesc>& f);
};

inline constexpr float UNSET = -1e30f;

struct ShapeDesc {
    ShapeKind shape = ShapeKind::Rect;
    Vec2 center{UNSET};  // unset: the sprite's centre
    Vec2 size{UNSET};    // Rect, Ellipse, Stripes; unset: the whole sprite
    float radius = 0;
    float innerRadius = 0;
    float width = 0;
    int points = 5;
    std::vector<Vec2> vertices;
    Vec2 from{0.0f}, to{0.0f};
    float startAngle = 0, endAngle = 360;  // degrees, counter-clockwise from +x
    float rotation = 0;                    // degrees, counter-clockwise about `center`
    Color fill{1, 1, 1, 1};
    GradientDesc gradient;
    Color stroke{0, 0, 0, 0};
    float strokeWidth = 0;
    StrokeAlign strokeAlign = StrokeAlign::Center;
    float feather = 1;  // edge softness in pixels (1: crisp anti-aliasing)
    BlendMode mode = BlendMode::Over;
    std::vector<Color> colors;  // Stripes, first band at the top (or left)
    StripeDirection direction = StripeDirection::Horizontal;
    static void Reflect(Fields<ShapeDesc>& f);
};

struct SpriteDesc {
    Vec2 size{0.0f};
    Vec4 border{0.0f};
    float pixelsPerUnit = 1;
    std::string png;  // a PNG beside the description instead of shapes
    Color background{0, 0, 0, 0};
    std::vector<ShapeDesc> shapes;
    static void Reflect(Fields<SpriteDesc>& f);
};

// Checks a description: its size and every shape; `ctx` names the faults.
void CheckSprite(const SpriteDesc& desc, LoadContext& ctx);
// The pixels of a checked description (as Sprite::Pixels gives them).
std::vector<uint8_t> DrawSprite(const SpriteDesc& desc);
// Checks the description and draws it into a new sprite.
Sprite Rasterise(const SpriteDesc& desc, LoadContext& ctx);

}  // namespace engine::ui::detail

ORB_ENUM_NAMES(engine::ui::detail::ShapeKind, {"Rect", engine::ui::detail::ShapeKind::Rect},
               {"Circle", engine::ui::detail::ShapeKind::Circle},
               {"Ellipse", engine::ui::detail::ShapeKind::Ellipse},
               {"Ring", engine::ui::detail::ShapeKind::Ring}, {"Star", engine::ui::detail::ShapeKind::Star},
               {"Polygon", engine::ui::detail::ShapeKind::Polygon},
               {"Line", engine::ui::detail::ShapeKind::Line},
               {"Stripes", engine::ui::detail::ShapeKind::Stripes});
ORB_ENUM_NAMES(engine::ui::detail::StrokeAlign, {"Center", engine::ui::detail::StrokeAlign::Center},
               {"Inside", engine::ui::detail::StrokeAlign::Inside},
               {"Outside", engine::ui::detail::StrokeAlign::Outside});
ORB_ENUM_NAMES(engine::ui::detail::BlendMode, {"Over", engine::ui::detail::BlendMode::Over},
               {"Erase", engine::ui::detail::BlendMode::Erase});
ORB_ENUM_NAMES(engine::ui::detail::GradientKind, {"None", engine::ui::detail::GradientKind::None},
               {"Linear", engine::ui::detail::GradientKind::Linear},
               {"Radial", engine::ui::detail::GradientKind::Radial});
ORB_ENUM_NAMES(engine::ui::detail::StripeDirection,
               {"Horizontal", engine::ui::detail::StripeDirection::Horizontal},
               {"Vertical", engine::ui::detail::StripeDirection::Vertical});
