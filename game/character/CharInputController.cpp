#include "game/character/CharInputController.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "game/character/CharCaster.h"
#include "game/character/CharMovement.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"

namespace game {

bool CharInputController::LevelInPlay() {
    // A character outside any level (no gameplay manager) is never in play.
    const engine::Ref<GameplayManager> flow = gameplayManager();
    return flow && flow->gameState == GameState::InGame;
}

engine::Vec2 CharInputController::JoystickAxes() const {
    const engine::ui::Joystick* stick = joystick.Get();
    return stick ? engine::Vec2(stick->Horizontal(), stick->Vertical()) : engine::Vec2(0.0f);
}

void CharInputController::Start() {
    movement = GetComponent<CharMovement>();
    caster = GetComponent<CharCaster>();
    if (engine::SceneObject* tagged = Scene().FindWithTag("Joystick"))
        joystick = tagged->GetComponent<engine::ui::Joystick>();
}

void CharInputController::Update() {
    if (!LevelInPlay()) return;
    const engine::Vec2 stick = JoystickAxes();
    const bool casting = stick.x != 0.0f || stick.y != 0.0f;
    if (casting) {
        caster->CastTowards(stick.x, stick.y);
        if (engine::SceneObject* sphere = caster->activeKirbyAttack.Get())
            movement->LookTowards(sphere->Node().Position());
    } else {
        caster->EndCasting();
    }
    isTouching = TouchSteering() && !casting;
    // Before the first sideways slide (axis still exactly 0) a held finger runs the way
    // the character faces: a new character faces right, into the level.
    const float steer = xAxis != 0.0f ? xAxis : (movement->rotation > 0.0f ? 1.0f : -1.0f);
    movement->MoveTowards(isTouching, steer);
}

bool CharInputController::TouchSteering() {
    const engine::Input& input = Scene().Service<engine::Input>();
    // The anchor is where the finger went down, also when its first slide came in the
    // same frame (a quick tap-and-swipe).
    if (input.PointerDown()) touchStartPosition = touchPosition = input.PointerDownPosition();
    if (!input.PointerHeld()) {
        const bool right = input.KeyHeld(engine::Key::D) || input.KeyHeld(engine::Key::Right);
        const bool left = input.KeyHeld(engine::Key::A) || input.KeyHeld(engine::Key::Left);
        if (right != left) xAxis = right ? 1.0f : -1.0f;
        return right || left;
    }
    touchPosition = input.PointerPosition();
    const float width = touchWidthPercent * float(Scene().Service<engine::Screen>().Width()) / 100.0f;
    const float raw = (touchPosition.x - touchStartPosition.x) / width;
    const float clamped = std::clamp(raw, -1.0f, 1.0f);
    if (glm::distance(touchStartPosition, touchPosition) > width / 2.0f)
        touchStartPosition = {touchPosition.x - 0.25f * width * clamped, touchPosition.y};
    if (raw != 0.0f) xAxis = clamped;
    return true;
}

}  // namespace game
