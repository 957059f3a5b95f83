/*
 * Turns the live virtual camera's pose into the node's transform and the Camera's field of view.
 * Each update compares that camera with the last one shown, starts, advances or ends a blend, then
 * passes one pose to Show. The pose stored there is also where an interrupted blend resumes.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/camera/CameraSystem.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

namespace engine {

// EaseInOut leaves the switch for the shared formula: t = 0.25 gives 0.0625 × 2.5 = 0.156.
float BlendWeight(CameraBlendStyle style, float t) {
    t = Clamp01(t);
    switch (style) {
        case CameraBlendStyle::Cut:
            return 1.0f;
        case CameraBlendStyle::Linear:
            return t;
        case CameraBlendStyle::EaseInOut:
            break;
    }
    return t * t * (3.0f - 2.0f * t);
}

void CameraBrain::OnEnable() {
    Scene().Cameras().Add(*this);
}

void CameraBrain::OnDisable() {
    if (auto* system = Scene().FindService<CameraSystem>()) system->Remove(*this);
}

float CameraBrain::BlendProgress() const {
    if (!blending_) return 1.0f;
    // No division by zero: a blend starts only with a time above 0, and blend_ is a copy that
    // later edits to defaultBlend don't touch.
    return BlendWeight(blend_.style, blendElapsed_ / blend_.time);
}

void CameraBrain::UpdateBrain(float dt) {
    VirtualCamera* next = Scene().Cameras().LiveCamera();
    if (!next) {
        // Nothing to show: the view stays where it was.
        live_.Reset();
        blending_ = false;
        return;
    }

    if (next != live_.Get()) {
        // The first camera cuts, having no earlier view. After a spell with no live camera,
        // hasOutput_ is still true, so the next one blends from the held view.
        const bool canBlend =
            hasOutput_ && defaultBlend.style != CameraBlendStyle::Cut && defaultBlend.time > 0.0f;
        if (canBlend) {
            VirtualCamera* previous = live_.Get();
            if (blending_ || !previous) {
                // Mid-blend (or the old camera is gone): start from what is shown now.
                blendFrom_.Reset();
                fromPose_ = output_;
            } else {
                blendFrom_ = previous;
                fromPose_ = previous->NoisyPose();
            }
            blend_ = defaultBlend;
            // This frame adds no dt, so the blend opens at weight 0, exactly on the old view.
            blendElapsed_ = 0.0f;
            blending_ = true;
        } else {
            blending_ = false;
        }
        live_ = next;
    } else if (blending_) {
        blendElapsed_ += dt;
        // The tolerance keeps rounding in the summed dt from costing an extra frame.
        if (blendElapsed_ + 1e-5f >= blend_.time) blending_ = false;
    }

    const CameraPose target = next->NoisyPose();
    if (!blending_) {
        Show(target);
        return;
    }
    if (VirtualCamera* from = blendFrom_.Get()) fromPose_ = from->NoisyPose();
    Show(MixPoses(fromPose_, target, BlendProgress()));
}

void CameraBrain::Show(const CameraPose& pose) {
    output_ = pose;
    hasOutput_ = true;
    Node().SetPositionAndRotation(pose.position, pose.rotation);
    if (auto* camera = GetComponent<Camera>()) camera->fieldOfView = pose.fieldOfView;
}

}  // namespace engine
