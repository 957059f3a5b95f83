#pragma once
// A perspective camera. The world is left-handed (X right, Y up, Z away from the
// viewer); a camera with no rotation looks along +Z. The scene's main camera is the
// active one whose object is tagged "MainCamera" (else the first active camera).
//
// Screen points are pixels of the render space (Screen::Width x Height), origin at the
// bottom-left; viewport points go from 0 to 1 across the view. In both, z is the
// distance in front of the camera along its view direction (world units): negative
// for points behind it.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1};  // unit length
};

class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 500.0f;
    // The sky drawn behind everything: a vertical gradient.
    Color skyTopColor{0.40f, 0.70f, 0.97f, 1.0f};
    Color skyBottomColor{0.87f, 0.95f, 1.0f, 1.0f};

    static void Reflect(Fields<Camera>& f) {
        f.Add("fieldOfView", &Camera::fieldOfView)
            .Add("nearClipPlane", &Camera::nearClipPlane)
            .Add("farClipPlane", &Camera::farClipPlane)
            .Add("skyTopColor", &Camera::skyTopColor)
            .Add("skyBottomColor", &Camera::skyBottomColor);
    }

    // The scene's main camera, or nullptr when it has none.
    static Camera* Main(engine::Scene& scene);

    // Render-space size this camera draws to (the screen's).
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const { return float(PixelWidth()) / float(PixelHeight()); }

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    // Inverses: x, y on screen (or viewport) and z the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Ray ScreenPointToRay(Vec2 screen) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
