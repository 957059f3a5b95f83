#pragma once
// One off-screen arrow of the pointer panel: it follows one tracked scene node (an
// enemy's middle). While the node is out of the camera's view the arrow stands at the
// screen edge nearest to it (50 pixels in), turned to point at it, in the owner's
// colour; when the node comes into view the arrow shrinks away, and when the node is
// destroyed (its enemy died) it shrinks away for good.
//
// The arrow template carries the shown scale (0.775), so an arrow whose target starts
// off screen is visible at once; one whose target starts on screen shrinks to 0.
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class PointerArrow final : public engine::Component {
public:
    static constexpr float EDGE_MARGIN = 50.0f;
    static constexpr float SHOWN_SCALE = 0.775f;
    static constexpr float SHOW_SECONDS = 0.5f;
    static constexpr float HIDE_SECONDS = 0.25f;

    // The colours of an arrow for owner colour c.
    struct Colors {
        engine::Color body;                     // c
        engine::Color stroke;                   // 65 % toward black
        engine::Color label;                    // 97.5 % toward white
        std::array<uint8_t, 4> labelOutline{};  // 77.5 % toward black, 8-bit, ties to even
    };
    static Colors ColorsFor(engine::Color c);
    // Where the arrow stands and how it turns for a target at screen point `s` (pixels,
    // z its depth) on a screen of w × h: the point clamped 50 in from the edges, and the
    // angle about the screen axis (0 up, negative towards the right). Always finite.
    struct Placement {
        engine::Vec2 position{0.0f};
        float angle = 0.0f;
    };
    static Placement PlaceFor(engine::Vec3 s, int screenWidth, int screenHeight);
    // The angle (as in Placement) of an arrow at `from` pointing at screen point `s`.
    static float AngleTowards(engine::Vec3 s, engine::Vec2 from);
    // A viewport point (x, y 0…1 across the view, z the depth) is in view.
    static bool InView(engine::Vec3 viewport);

    engine::Ref<engine::Camera> mainCam;
    engine::Ref<engine::SceneNode> rotatingArrow;
    engine::Ref<engine::ui::Text> score;
    engine::Ref<engine::SceneNode> ownerObject;
    int screenSizeX = 0;
    int screenSizeY = 0;
    engine::Ref<engine::ui::Image> bgImage;
    engine::Ref<engine::ui::Image> stroke;
    bool isActive = false;

    void Start() override;
    void Update() override;

    // Starts tracking `owner` in `color`; nothing without an owner.
    void SetOwner(engine::SceneNode* owner, engine::Color color);
    void Track(engine::SceneNode& t);
    void TrackObject();
    bool IsTargetVisible(engine::Vec3 targetPos) const;
    void ArrowAppear();
    void ArrowDisappear();
    void RotateAndSnapArrow(engine::Vec3 screenPoint);
    void ColorizePointerArrow(engine::Color color);
    // Moves the arrow along its edge to `position` (the panel spreads arrows that would
    // stack), still pointing at its target.
    void SlideTo(engine::Vec2 position);
    // Where the arrow stands and the screen point it points at, as last placed.
    engine::Vec2 Position() const { return placed_; }

    static void Reflect(engine::Fields<PointerArrow>& f) {
        f.Add("rotatingArrow", &PointerArrow::rotatingArrow)
            .Add("score", &PointerArrow::score)
            .Add("bgImage", &PointerArrow::bgImage)
            .Add("stroke", &PointerArrow::stroke);
    }

private:
    engine::Vec3 aimedAt_{0.0f};
    engine::Vec2 placed_{0.0f};
};

}  // namespace game
