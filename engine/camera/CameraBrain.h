#pragma once
// The brain on the main camera object: shows the live virtual camera (the enabled one
// with the highest priority; ties go to the one enabled most recently) by writing the
// object's node transform and a field of view. When the live camera changes it blends
// position, rotation and field of view from the old view to the new one. Runs after
// LateUpdate, so the view never lags a frame behind what it follows.
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

enum class CameraBlendStyle : int { Cut = 0, EaseInOut = 1, Linear = 2 };

// How the brain goes from one live camera to the next.
struct CameraBlend {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2.0f;  // seconds; 0 or less cuts
    static void Reflect(Fields<CameraBlend>& f) {
        f.Add("style", &CameraBlend::style).Add("time", &CameraBlend::time);
    }
};

// The eased share of the new view at `t` (0 to 1) of a blend: 3t² − 2t³ for EaseInOut.
float BlendWeight(CameraBlendStyle style, float t);

class CameraBrain final : public Component {
public:
    CameraBlend defaultBlend;
    // Screen width over height, used to place look-at targets off centre sideways.
    float aspect = 720.0f / 1280.0f;  // used when the brain's object has no render Camera

    void OnEnable() override;
    void OnDisable() override;

    // The camera shown now (the one being blended to during a blend); none before the
    // first camera went live.
    VirtualCamera* ActiveCamera() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }
    // The eased share of the new view in the running blend; 1 when not blending.
    float BlendProgress() const;
    // What the brain shows: the node carries position and rotation, this the rest.
    const CameraPose& Output() const { return output_; }
    float OutputFieldOfView() const { return output_.fieldOfView; }

    // Picks the live camera and writes the view. Run by the camera system.
    void UpdateBrain(float dt);

    static void Reflect(Fields<CameraBrain>& f) {
        f.Add("defaultBlend", &CameraBrain::defaultBlend).Add("aspect", &CameraBrain::aspect);
    }

private:
    void Show(const CameraPose& pose);

    Ref<VirtualCamera> live_;
    bool hasOutput_ = false;
    CameraPose output_;
    // The blend: from a living camera when it still exists, else from a pose held still
    // (the old camera's last pose, or where an interrupted blend had got to).
    bool blending_ = false;
    Ref<VirtualCamera> blendFrom_;
    CameraPose fromPose_;
    CameraBlend blend_;
    float blendElapsed_ = 0.0f;
};

}  // namespace engine

ORB_ENUM_NAMES(engine::CameraBlendStyle, {"Cut", engine::CameraBlendStyle::Cut},
               {"EaseInOut", engine::CameraBlendStyle::EaseInOut},
               {"Linear", engine::CameraBlendStyle::Linear});
