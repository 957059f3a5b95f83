#pragma once
// One tile of a hexagon floor. A character touching it (a contact with its collider, or
// entering it when the collider is a trigger) starts its decay: the colours change over
// `hexagonDecayTime`, then the tile sinks 2.5 units, shrinks away and greys out over a
// second. On a regenerating floor the colours come back during that second (the tile
// can be touched again from then on) and, `regenTime` seconds after the fall began, the
// tile rises back to its resting place and size over one more second.
//
// The resting height and size are taken once, when the field sets the tile up; a tile
// touched again while it is still rising falls from where it is and still comes back
// to its resting place, never to where that later fall began.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Material.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class HexagonController final : public engine::Component {
public:
    engine::Color baseColor, outlineColor, touchedColor;
    float hexagonDecayTime = 1.0f;  // seconds
    float regenTime = 1.0f;         // seconds
    bool isRegenerating = false;
    bool isTouched = false;
    engine::Vec3 baseScale{1.0f};
    // The tile renderer's own instances of its first (body) and second (outline)
    // materials; set by SetHexagon.
    engine::Material* baseRenderer = nullptr;
    engine::Material* outlineRenderer = nullptr;
    // The local height the tile rests at (taken by SetHexagon).
    float restingY = 0.0f;

    static constexpr float FALL_DEPTH = 2.5f;
    static constexpr float FALL_TIME = 1.0f;
    static constexpr engine::Color GREY{0.5f, 0.5f, 0.5f, 1.0f};

    void SetHexagon(engine::Color setBaseColor, engine::Color setOutlineColor, engine::Color setTouchedColor,
                    float setHexagonDecayTime, bool setIsRegenerating, float setRegenTime,
                    engine::Vec3 setBaseScale);
    void HexagonTouched();

    void OnCollisionEnter(const engine::Collision& c) override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::Fields<HexagonController>& f) {
        f.Add("baseColor", &HexagonController::baseColor)
            .Add("outlineColor", &HexagonController::outlineColor)
            .Add("touchedColor", &HexagonController::touchedColor)
            .Add("hexagonDecayTime", &HexagonController::hexagonDecayTime)
            .Add("regenTime", &HexagonController::regenTime)
            .Add("isRegenerating", &HexagonController::isRegenerating)
            .Add("isTouched", &HexagonController::isTouched)
            .Add("baseScale", &HexagonController::baseScale);
    }

private:
    engine::MeshRenderer* Tile() const;
    void Fall();
    bool hasRestingY_ = false;
};

}  // namespace game
