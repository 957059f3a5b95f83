#pragma once
// The cameras as the game's bodies and flow see them: the roles to switch to, and the
// casting view's bound on the sphere's steering. The camera manager (game/camera)
// implements it and registers it in RootManager::cameras.
#include <algorithm>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Math.h"
#include "game/core/CameraState.h"

namespace game {

class Cameras {
public:
    // The virtual camera of a role, and the switch to one.
    virtual engine::VirtualCamera& Camera(CameraState cameraState) const = 0;
    virtual void SwitchCameraTo(CameraState desiredState) = 0;
    // Every camera follows and looks at `cameraOwner`, then switches to `switchToState`.
    virtual void BindAllCameras(engine::Ref<engine::SceneNode> cameraOwner, CameraState switchToState) = 0;
    // The first living camera of the Default role (the play view), or none.
    virtual const engine::VirtualCamera* PlayCamera() const = 0;
    // Where the sphere may go when steered from `from` towards `wanted` with the
    // character's feet at `character`, so that both stay on screen in the widest casting
    // view (`wanted` itself without a casting view).
    virtual engine::Vec3 KeepSphereInView(engine::Vec3 from, engine::Vec3 wanted, engine::Vec3 character,
                                          float radius) const = 0;
    // The radius of a sphere of `scale` as the views frame it.
    static float ShownRadius(float scale) { return std::max(0.3f, 0.55f * scale); }

protected:
    ~Cameras() = default;
};

}  // namespace game
