/*
 * Takes a floor tile through touch, decay, fall and, if it regenerates, rise. The collision and
 * trigger callbacks let only characters through to HexagonTouched, whose body colour tween calls
 * Fall when it completes. isTouched keeps a second touch from restarting the decay. SetHexagon has
 * to come first, since the rise returns to the height and scale it recorded.
 */
#include "game/arena/HexagonController.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTweens.h"
#include "game/character/CharMovement.h"

namespace game {

namespace {
// What counts as a touch: a character (the player's or an enemy's body).
bool IsCharacter(const engine::SceneObject& o) {
    // The walk up the parents lets a collider on a character's child object count as the
    // character.
    for (const engine::SceneObject* p = &o; p; p = p->Parent())
        if (p->CompareTag("Enemy") || p->GetComponent<CharMovement>()) return true;
    return false;
}
}  // namespace

engine::MeshRenderer* HexagonController::Tile() const {
    return GetComponent<engine::MeshRenderer>();
}

void HexagonController::SetHexagon(engine::Color setBaseColor, engine::Color setOutlineColor,
                                   engine::Color setTouchedColor, float setHexagonDecayTime, bool setIsRegenerating,
                                   float setRegenTime, engine::Vec3 setBaseScale) {
    baseColor = setBaseColor;
    outlineColor = setOutlineColor;
    touchedColor = setTouchedColor;
    hexagonDecayTime = setHexagonDecayTime;
    isRegenerating = setIsRegenerating;
    regenTime = setRegenTime;
    Node().SetLocalScale(setBaseScale);
    baseScale = Node().LocalScale();
    // Only the first call records the height, so setting up a tile again while it is sunk cannot
    // move its resting place. The scale is replaced on every call.
    if (!hasRestingY_) {
        restingY = Node().LocalPosition().y;
        hasRestingY_ = true;
    }
    engine::MeshRenderer& tile = *Tile();
    baseRenderer = &tile.GetMaterial(0);
    outlineRenderer = &tile.GetMaterial(1);
    baseRenderer->SetColor(baseColor);
    outlineRenderer->SetColor(outlineColor);
}

void HexagonController::HexagonTouched() {
    if (isTouched) return;
    isTouched = true;
    engine::MeshRenderer& tile = *Tile();
    auto& tweens = Scene().Tweens();
    // The outline (slot 1) takes on the body's colour while the body (slot 0) turns to the touched
    // one; only the body's tween leads on to the fall.
    engine::TweenColor(tweens, tile, baseColor, hexagonDecayTime, 1);
    engine::TweenColor(tweens, tile, touchedColor, hexagonDecayTime, 0).OnComplete([self = engine::Ref(this)] {
        if (self) self->Fall();
    });
}

void HexagonController::Fall() {
    engine::MeshRenderer& tile = *Tile();
    auto& tweens = Scene().Tweens();
    engine::SceneNode& node = Node();
    // A rise still under way (or still waiting) from an earlier fall stops here.
    tweens.Kill(node);
    // Depth counts from the current height: a tile resting at 0 but caught at -1 while rising
    // sinks to -3.5, and the rise below still aims for 0.
    tweens.LocalMoveY(node, node.LocalPosition().y - FALL_DEPTH, FALL_TIME);
    tweens.Scale(node, 0.0f, FALL_TIME);
    engine::TweenColor(tweens, tile, GREY, FALL_TIME, 0);
    // Leaving here keeps isTouched true, so further touches do nothing.
    if (!isRegenerating) return;
    engine::TweenColor(tweens, tile, outlineColor, FALL_TIME, 1);
    engine::TweenColor(tweens, tile, baseColor, FALL_TIME, 0).OnComplete([self = engine::Ref(this)] {
        if (self) self->isTouched = false;
    });
    // With regenTime 3, the rise runs from 3 to 4 seconds after the fall began.
    tweens.LocalMoveY(node, restingY, FALL_TIME).SetDelay(regenTime);
    tweens.Scale(node, baseScale, FALL_TIME).SetDelay(regenTime);
}

void HexagonController::OnCollisionEnter(const engine::Collision& c) {
    if (c.collider && IsCharacter(c.Object())) HexagonTouched();
}

void HexagonController::OnTriggerEnter(engine::Collider& other) {
    if (IsCharacter(other.Object())) HexagonTouched();
}

}  // namespace game
