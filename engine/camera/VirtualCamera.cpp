/*
 * Turns a camera's targets into a pose in two separate stages. UpdateCamera works on the node: it
 * settles the position from the follow target, then aims from that new position and writes both
 * back. Pose and NoisyPose only read, starting from the node and adding first the overlay, then
 * the noise, so neither feeds back into the next update's damping.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraNoise.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Scene.h"

namespace engine {

// Exponential decay, so split frames add up: with a damping time of 1, a `dt` of 0.5 gives 0.9,
// and two such steps leave 0.1 × 0.1 = 0.01 of the gap.
float DampingFactor(float dampingTime, float dt) {
    if (dampingTime <= 0.0f) return 1.0f;
    if (dt <= 0.0f) return 0.0f;
    static const float LN_001 = std::log(0.01f);
    return 1.0f - std::exp(LN_001 * dt / dampingTime);
}

Quat AimRotation(Vec3 position, Vec3 target, Vec2 screenPosition, float fieldOfView, float aspect, Quat fallback) {
    const Vec3 toTarget = target - position;
    const float len = glm::length(toTarget);
    if (len < 1e-5f) return fallback;
    const Vec3 d = toTarget / len;
    // A vertical direction has no heading, so the yaw below would be arbitrary.
    if (std::sqrt(d.x * d.x + d.z * d.z) < 1e-4f) return fallback;
    // The target's direction as the camera must see it: tangents of its offset from the
    // view centre, then the yaw-then-pitch rotation (no roll) that turns it onto `d`.
    const float halfHeight = std::tan(0.5f * fieldOfView * DEG2RAD);
    const Vec3 l = glm::normalize(Vec3((screenPosition.x - 0.5f) * 2.0f * halfHeight * aspect,
                                       (screenPosition.y - 0.5f) * 2.0f * halfHeight, 1.0f));
    // Pitch: l.y·cos(p) − l.z·sin(p) = d.y.
    const float r = std::sqrt(l.y * l.y + l.z * l.z);
    // A screen point far to the side makes r small, and a steep target can then push d.y / r past
    // 1; the clamp avoids NaN and gives the nearest pitch. For a centred target with d.y = 0.5 the
    // pitch is -30°, so looking up is negative.
    const float pitch = std::atan2(l.y, l.z) - std::asin(std::clamp(d.y / r, -1.0f, 1.0f));
    // Yaw: turn the pitched direction's heading onto the target's.
    const float pitchedZ = l.y * std::sin(pitch) + l.z * std::cos(pitch);
    const float yaw = std::atan2(d.x, d.z) - std::atan2(l.x, pitchedZ);
    return glm::normalize(glm::angleAxis(yaw, Vec3(0, 1, 0)) * glm::angleAxis(pitch, Vec3(1, 0, 0)));
}

void VirtualCamera::OnEnable() {
    Scene().Cameras().Add(*this);
}

void VirtualCamera::OnDisable() {
    if (auto* system = Scene().FindService<CameraSystem>()) system->Remove(*this);
}

CameraPose MixPoses(const CameraPose& a, const CameraPose& b, float w) {
    CameraPose out;
    out.position = glm::mix(a.position, b.position, w);
    out.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, w));
    out.fieldOfView = Lerp(a.fieldOfView, b.fieldOfView, w);
    return out;
}

Vec3 PoseViewportPoint(const CameraPose& pose, float aspect, Vec3 world) {
    const Vec3 view = glm::inverse(pose.rotation) * (world - pose.position);
    const float t = std::tan(0.5f * pose.fieldOfView * DEG2RAD);
    // Points on the camera plane have no projection; keep them finite.
    const float z = std::fabs(view.z) < 1e-7f ? (view.z < 0 ? -1e-7f : 1e-7f) : view.z;
    // z keeps its sign and is not the adjusted value: callers need it to reject points behind the
    // camera, whose x and y come out mirrored.
    return {view.x / (z * t * aspect) * 0.5f + 0.5f, view.y / (z * t) * 0.5f + 0.5f, view.z};
}

CameraPose VirtualCamera::OwnPose() const {
    const SceneNode& n = Node();
    return {n.Position(), n.Rotation(), fieldOfView};
}

CameraPose VirtualCamera::Pose() const {
    const CameraPose own = OwnPose();
    // The stored overlay may be stale after ClearOverlay, so weight 0 must not read it.
    if (overlayWeight_ <= 0.0f) return own;
    return MixPoses(own, overlay_, overlayWeight_);
}

void VirtualCamera::SetOverlay(const CameraPose& pose, float weight) {
    overlay_ = pose;
    overlayWeight_ = Clamp01(weight);
}

CameraPose VirtualCamera::NoisyPose() const {
    CameraPose pose = Pose();
    const CameraNoise* noise = GetComponent<CameraNoise>();
    if (!noise || !noise->IsActiveAndEnabled()) return pose;
    const CameraNoise::Offset off = noise->CurrentOffset();
    // Uses the rotation before noise; swapping these two steps would let the shake's turn bend its
    // shift.
    pose.position += pose.rotation * off.position;
    pose.rotation = glm::normalize(pose.rotation * EulerToQuat(off.rotation));
    return pose;
}

void VirtualCamera::UpdateCamera(float dt, float aspect) {
    if (!follow && !lookAt) {
        // Forgetting the targets makes a later one, even the same node, snap instead of glide.
        trackedFollow_.Reset();
        trackedLookAt_.Reset();
        return;
    }
    SceneNode& node = Node();
    Vec3 position = node.Position();
    Quat rotation = node.Rotation();

    if (SceneNode* target = follow.Get()) {
        const Vec3 desired = target->Position() + followOffset;
        if (trackedFollow_.Get() != target) {
            position = desired;
            trackedFollow_ = follow;
        } else {
            for (int axis = 0; axis < 3; ++axis)
                position[axis] += (desired[axis] - position[axis]) * DampingFactor(followDamping[axis], dt);
        }
    } else {
        trackedFollow_.Reset();
    }

    if (SceneNode* target = lookAt.Get()) {
        const Vec3 point = target->Position();
        if (trackedLookAt_.Get() != target) {
            lookPoint_ = point;
            trackedLookAt_ = lookAt;
        } else {
            // Damps the aimed-at point, not the rotation, so the camera's own movement is
            // compensated at once.
            lookPoint_ += (point - lookPoint_) * DampingFactor(lookAtDamping, dt);
        }
        rotation = AimRotation(position, lookPoint_, screenPosition, fieldOfView, aspect, rotation);
    } else {
        trackedLookAt_.Reset();
    }

    node.SetPositionAndRotation(position, rotation);
}

}  // namespace engine
