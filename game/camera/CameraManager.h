#pragma once
// Gives each virtual camera of the scene a role (from its object name), points all of
// them at the current character, switches roles by priorities, and shakes the default
// camera through its noise.
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/core/CameraState.h"
#include "game/core/Cameras.h"

namespace game {

// One entry of the camera table.
struct CameraClass {
    CameraState state = CameraState::Default;
    engine::Ref<engine::VirtualCamera> camera;
};

class CameraManager final : public engine::Component, public Cameras {
public:
    // One entry per virtual camera found at start-up, in the order found.
    std::vector<CameraClass> cameras;
    // The role last switched to.
    CameraState currentCameraState = CameraState::Default;

    // Registers in RootManager, then SetupCameras().
    void Awake() override;

    // Builds the table from every active virtual camera of the scene, muting each one's
    // noise. A camera named other than "Default", "Win", "Lose" or "Extra", or one
    // without a CameraNoise, throws std::invalid_argument; the table then holds the
    // cameras set up before it.
    void SetupCameras();

    // The first camera in the table with that role; std::out_of_range when none has it.
    engine::VirtualCamera& Camera(CameraState cameraState) const override;

    // Every camera follows and looks at `cameraOwner`; then switches to
    // `switchToState` unless that is already the current role.
    void BindAllCameras(engine::Ref<engine::SceneNode> cameraOwner, CameraState switchToState) override;
    // The first living camera of the Default role, or none.
    engine::VirtualCamera* PlayCamera() const override;

    // Cameras of that role get priority 1, all others 0. With no camera of that role
    // all become 0 and the current role stays.
    void SwitchCameraTo(CameraState desiredState) override;

    // The casting view's bound on the sphere's steering (CastingView::KeepSphereInView),
    // `wanted` itself when the scene has no casting view.
    engine::Vec3 KeepSphereInView(engine::Vec3 from, engine::Vec3 wanted, engine::Vec3 character,
                                  float radius) const override;

    // Shakes the Default camera through its noise: frequency gain = shakeSpeed / 100,
    // amplitude eased in-out up to shakePower over half the duration, then both gains
    // eased back to 0 over the other half.
    void CameraShake(float shakePower, float shakeDuration, float shakeSpeed);

    // Where `world` falls in the play view: the Default camera's own framing, whatever
    // the casting view widens it to (x, y 0 to 1 across the view, z the depth).
    engine::Vec3 PlayViewportPoint(engine::Vec3 world) const;
    // `world` lies inside the play view (in front of it, x and y within 0 to 1).
    bool InPlayView(engine::Vec3 world) const;

    static void Reflect(engine::Fields<CameraManager>&) {}

private:
    float shakeValue_ = 0.0f;
};

}  // namespace game
