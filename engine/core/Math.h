#pragma once
// Math value types. World convention: X right, Y up, Z away from the viewer
// (left-handed, as the side view sees it). Rotations are quaternions, authored as
// Euler degrees applied Z first, then X, then Y. A character faces +X at yaw +90.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG2RAD = PI / 180.0f;
inline constexpr float RAD2DEG = 180.0f / PI;

// Colours are four floats from 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    Vec4 ToVec4() const { return {r, g, b, a}; }
    static Color FromVec4(Vec4 v) { return {v.x, v.y, v.z, v.w}; }
    // From 0-255 bytes.
    static constexpr Color Bytes(int r, int g, int b, int a = 255) {
        return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
    }
    static Color Lerp(Color a, Color b, float t);
};

inline Quat QuatIdentity() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}
Quat EulerToQuat(Vec3 degrees);
// Euler degrees in [0, 360) for a rotation, the inverse of EulerToQuat.
Vec3 QuatToEuler(Quat q);
Quat AngleAxis(float degrees, Vec3 axis);
// Rotation that turns +Z to `forward` with `up` as the vertical hint.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

Mat4 Compose(Vec3 position, Quat rotation, Vec3 scale);

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// Moves an angle in degrees into (-180, 180].
float WrapAngle(float degrees);

}  // namespace engine
