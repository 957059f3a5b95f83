/*
 * Keeps a table of the scene's virtual cameras by role and works on them through it. Awake
 * registers the manager and then fills the table, so lookups, binding and switching depend on it
 * having run. Binding aims all the cameras at one node, while switching only rewrites priorities.
 * The view tests and the shake use the Default entry whichever role is current, and the steering
 * limit is passed on to the active CastingView.
 */
#include "game/camera/CameraManager.h"

#include <stdexcept>
#include <string>

#include "engine/camera/CameraNoise.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "game/camera/CastingView.h"
#include "game/core/RootManager.h"

namespace game {

namespace {

// The comparison is exact, so an object named "default" or "Win 2" is refused just like an unknown
// name.
CameraState ParseCameraState(const std::string& name) {
    for (const auto& [text, state] : engine::EnumTraits<CameraState>::values)
        if (text == name) return state;
    throw std::invalid_argument("camera set-up: the virtual camera '" + name +
                                "' is not named after a camera state (Default, Win, Lose or Extra)");
}

}  // namespace

void CameraManager::Awake() {
    RootManager::cameraManager = this;
    RootManager::cameras = engine::Ref<Cameras>(this, LifeToken());
    SetupCameras();
}

engine::Vec3 CameraManager::KeepSphereInView(engine::Vec3 from, engine::Vec3 wanted, engine::Vec3 character,
                                             float radius) const {
    if (const CastingView* view = CastingView::active.Get())
        return view->KeepSphereInView(from, wanted, character, radius);
    return wanted;
}

// Unlike Camera(), this reports a missing camera with null and passes over entries whose camera is
// gone, so CastingView can ask every frame without handling an exception.
engine::VirtualCamera* CameraManager::PlayCamera() const {
    for (const CameraClass& c : cameras)
        if (c.state == CameraState::Default && c.camera) return c.camera.Get();
    return nullptr;
}

void CameraManager::SetupCameras() {
    std::vector<engine::VirtualCamera*> found;
    for (engine::VirtualCamera* c : Scene().FindComponents<engine::VirtualCamera>())
        if (c->Enabled()) found.push_back(c);
    // Clearing first makes a second call rebuild the table instead of adding each camera twice.
    cameras.clear();
    cameras.reserve(found.size());
    for (engine::VirtualCamera* camera : found) {
        const std::string& name = camera->Object().Name();
        auto* noise = camera->GetComponent<engine::CameraNoise>();
        if (!noise)
            throw std::invalid_argument("camera set-up: the virtual camera '" + name +
                                        "' has no CameraNoise");
        // Zero gains keep the picture still until CameraShake raises them. The component has to be
        // present even on cameras that are not shaken.
        noise->amplitudeGain = 0.0f;
        noise->frequencyGain = 0.0f;
        cameras.push_back({ParseCameraState(name), camera});
    }
}

engine::VirtualCamera& CameraManager::Camera(CameraState cameraState) const {
    for (const CameraClass& entry : cameras)
        if (entry.state == cameraState) return *entry.camera;
    throw std::out_of_range("no matching element: no camera has the state " +
                            std::string(engine::EnumName(cameraState)));
}

void CameraManager::BindAllCameras(engine::Ref<engine::SceneNode> cameraOwner, CameraState switchToState) {
    for (CameraClass& entry : cameras) {
        entry.camera->follow = cameraOwner;
        entry.camera->lookAt = cameraOwner;
    }
    // The current role starts as Default, so a first binding with Default leaves the priorities as
    // the cameras came with them.
    if (switchToState != currentCameraState) SwitchCameraTo(switchToState);
}

void CameraManager::SwitchCameraTo(CameraState desiredState) {
    for (CameraClass& entry : cameras) {
        if (entry.state == desiredState) {
            // Set only inside a match, so asking for a role that no camera has does not change the
            // recorded one.
            currentCameraState = desiredState;
            entry.camera->priority = 1;
        } else {
            entry.camera->priority = 0;
        }
    }
}

engine::Vec3 CameraManager::PlayViewportPoint(engine::Vec3 world) const {
    const engine::VirtualCamera& play = Camera(CameraState::Default);
    return engine::PoseViewportPoint(play.OwnPose(), Scene().Cameras().Aspect(),
                                     world);
}

bool CameraManager::InPlayView(engine::Vec3 world) const {
    const engine::Vec3 v = PlayViewportPoint(world);
    // The depth test is needed because a point behind the camera can also project into the 0 to 1
    // range. The edges count as inside: x = 1 passes, x = 1.01 does not.
    return v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

// Two tweens run one after the other, the second created when the first completes. With power 2,
// duration 0.6 and speed 300, the frequency gain becomes 3 and the amplitude climbs to 2 in 0.3 s,
// then falls to 0 in another 0.3 s.
void CameraManager::CameraShake(float shakePower, float shakeDuration, float shakeSpeed) {
    engine::Ref<engine::CameraNoise> noise(Camera(CameraState::Default).GetComponent<engine::CameraNoise>());
    noise->frequencyGain = shakeSpeed / 100.0f;
    auto& tweens = Scene().Tweens();
    const float half = shakeDuration / 2.0f;
    // Both tweens read their start from this field: the rise begins at 0 even after an earlier
    // shake, and the fall begins where the rise ended.
    shakeValue_ = 0.0f;
    tweens
        .To([this] { return shakeValue_; },
            [this, noise](float v) {
                shakeValue_ = v;
                // The Ref is tested on each step, so if the noise component goes away in mid-shake
                // the writes stop and only shakeValue_ runs on.
                if (noise) noise->amplitudeGain = v;
            },
            shakePower, half)
        .SetEase(engine::Ease::InOutQuad)
        .SetTarget(*this)
        .OnComplete([this, noise, half] {
            Scene()
                .Tweens()
                .To([this] { return shakeValue_; },
                    [this, noise](float v) {
                        shakeValue_ = v;
                        if (noise) {
                            noise->amplitudeGain = v;
                            noise->frequencyGain = v;
                        }
                    },
                    0.0f, half)
                .SetEase(engine::Ease::InOutQuad)
                .SetTarget(*this);
        });
}

}  // namespace game
