/*
 * Converts points between world, viewport and screen space for a perspective camera. The screen
 * functions only scale by the pixel size and leave the projection to their viewport counterparts,
 * which rest on ViewMatrix. An enabled camera is registered with the scene's renderer, where Main
 * looks it up.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Camera* Camera::Main(engine::Scene& scene) {
    return scene.Render().MainCamera();
}

int Camera::PixelWidth() const {
    return Scene().Service<Screen>().Width();
}
int Camera::PixelHeight() const {
    return Scene().Service<Screen>().Height();
}

Mat4 Camera::ViewMatrix() const {
    // The camera's frame without scale: right, up, forward.
    const SceneNode& n = Node();
    Mat4 world = glm::mat4_cast(n.Rotation());
    world[3] = Vec4(n.Position(), 1.0f);
    return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
    // LH matches the left-handed world, and NO maps depth to -1..1, OpenGL's clip range.
    return glm::perspectiveLH_NO(fieldOfView * DEG2RAD, Aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
    Vec4 clip = ProjectionMatrix() * view;
    // Points on the camera plane have no projection; keep them finite.
    float w = std::fabs(clip.w) < 1e-7f ? (clip.w < 0 ? -1e-7f : 1e-7f) : clip.w;
    // The third value is the view-space distance, not the projected depth, so that
    // ViewportToWorldPoint can take the result back.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * float(PixelWidth()), v.y * float(PixelHeight()), v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 vp) const {
    // A point at view depth z: x_view = ndc.x * z * tan(fov/2) * aspect.
    float t = std::tan(fieldOfView * DEG2RAD * 0.5f);
    // With a 60 degree view and aspect 2, the viewport point (1, 0.5, 10) gives view x = 10 *
    // 0.577 * 2 = 11.5 and y = 0.
    Vec3 view((vp.x * 2.0f - 1.0f) * vp.z * t * Aspect(), (vp.y * 2.0f - 1.0f) * vp.z * t, vp.z);
    return Vec3(glm::inverse(ViewMatrix()) * Vec4(view, 1.0f));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    return ViewportToWorldPoint({s.x / float(PixelWidth()), s.y / float(PixelHeight()), s.z});
}

Ray Camera::ScreenPointToRay(Vec2 s) const {
    Vec3 origin = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
    Vec3 far = ScreenToWorldPoint({s.x, s.y, nearClipPlane + 1.0f});
    // The two points are 1 apart in depth, but farther apart along a ray off the centre, hence the
    // normalize.
    return {origin, glm::normalize(far - origin)};
}

void Camera::OnEnable() {
    Scene().Render().AddCamera(*this);
}
void Camera::OnDisable() {
    Scene().Render().RemoveCamera(*this);
}

}  // namespace engine
