#pragma once
// A virtual camera: one framing of the scene that the main camera's brain can show.
// It moves its own node: it follows a target at an offset and turns to keep a look-at
// target at a point of the screen, both with damping. The brain shows the enabled
// camera with the highest priority; among equal priorities, the one enabled last.
//
// Targets are weak: when a target is destroyed (or cleared) the camera stays where it
// is. A new target is taken up at once; damping smooths its movement after that.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

// Where a camera is and how wide it sees.
struct CameraPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
};

// The share of a gap that damping time `dampingTime` closes in `dt`: 99 % of it in
// `dampingTime` seconds, whatever the frame rate. 0 (or less) is no damping: 1.
float DampingFactor(float dampingTime, float dt);

class VirtualCamera final : public Component {
public:
    // Higher is shown first.
    int priority = 0;
    // The node the camera follows at `followOffset`; none leaves the camera where it is.
    Ref<SceneNode> follow;
    // The node the camera keeps at `screenPosition`; none keeps its rotation.
    Ref<SceneNode> lookAt;
    // Camera position relative to the follow target, world axes, world units.
    Vec3 followOffset{0.0f, 0.0f, -10.0f};
    // Per world axis, seconds for 99 % of a gap to close; 0 follows exactly.
    Vec3 followDamping{0.0f};
    // Seconds for 99 % of the look-at target's movement to be caught up; 0 aims exactly.
    float lookAtDamping = 0.0f;
    // Where the look-at target sits on the screen: (0, 0) bottom-left, (1, 1) top-right.
    Vec2 screenPosition{0.5f, 0.5f};
    // Vertical field of view in degrees.
    float fieldOfView = 60.0f;

    void OnEnable() override;
    void OnDisable() override;

    // The camera as it frames the scene now, before noise: its own framing, mixed
    // towards the overlay framing by the overlay's weight.
    CameraPose Pose() const;
    // The camera's own framing (its node and field of view), whatever overlay is mixed in.
    CameraPose OwnPose() const;
    // Another framing mixed into what this camera shows, by `weight` (0 shows the own
    // framing, 1 only the overlay). The node keeps following and aiming as before, so
    // the own framing stays what it would be without the overlay.
    void SetOverlay(const CameraPose& pose, float weight);
    void ClearOverlay() { overlayWeight_ = 0.0f; }
    float OverlayWeight() const { return overlayWeight_; }
    // The pose with this camera's noise (if it has an enabled CameraNoise) added in its
    // own space. The brain shows this; the node itself never carries the noise.
    CameraPose NoisyPose() const;

    // Moves and turns the camera for a frame of `dt` seconds. `aspect` is the width of
    // the screen over its height. Run by the camera system after LateUpdate.
    void UpdateCamera(float dt, float aspect);

    static void Reflect(Fields<VirtualCamera>& f) {
        f.Add("priority", &VirtualCamera::priority)
            .Add("follow", &VirtualCamera::follow)
            .Add("lookAt", &VirtualCamera::lookAt)
            .Add("followOffset", &VirtualCamera::followOffset)
            .Add("followDamping", &VirtualCamera::followDamping)
            .Add("lookAtDamping", &VirtualCamera::lookAtDamping)
            .Add("screenPosition", &VirtualCamera::screenPosition)
            .Add("fieldOfView", &VirtualCamera::fieldOfView);
    }

private:
    // What the camera last tracked, to tell a new target from a moving one.
    Ref<SceneNode> trackedFollow_;
    Ref<SceneNode> trackedLookAt_;
    Vec3 lookPoint_{0.0f};
    CameraPose overlay_;
    float overlayWeight_ = 0.0f;
};

// Where `world` falls in the view of a camera at `pose` with aspect `aspect` (width over
// height): x and y from 0 to 1 across the view, z the distance in front of the camera.
Vec3 PoseViewportPoint(const CameraPose& pose, float aspect, Vec3 world);
// Two framings mixed by `w` (0 all `a`, 1 all `b`): position and field of view
// linearly, rotation by slerp.
CameraPose MixPoses(const CameraPose& a, const CameraPose& b, float w);

// The rotation that keeps `target`, seen from `position`, at `screenPosition` of a
// camera with vertical field of view `fieldOfView` (degrees) and aspect `aspect`,
// upright. Returns `fallback` when the target is at the camera or straight above or below.
Quat AimRotation(Vec3 position, Vec3 target, Vec2 screenPosition, float fieldOfView, float aspect,
                 Quat fallback);

}  // namespace engine
