/*
 * Converts between Euler degrees, quaternions and matrices. EulerToQuat and QuatToEuler rely on
 * the same turn order, so a change to one needs the matching change in the other.
 */
#include "engine/core/Math.h"

#include <cmath>

namespace engine {

// t is not clamped; values outside 0 to 1 extrapolate.
Color Color::Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat AngleAxis(float degrees, Vec3 axis) {
    return glm::angleAxis(degrees * DEG2RAD, glm::normalize(axis));
}

Quat EulerToQuat(Vec3 d) {
    Quat qx = glm::angleAxis(d.x * DEG2RAD, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(d.y * DEG2RAD, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(d.z * DEG2RAD, Vec3(0, 0, 1));
    return qy * qx * qz;
}

// fmod keeps the sign, so -90 stays -90 and then becomes 270. Values just short of a full turn
// snap to 0, so rounding noise does not read as 359.9999.
static float Positive(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

Vec3 QuatToEuler(Quat q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m = Ry * Rx * Rz; m[col][row].
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all the turn into Y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Positive(x * RAD2DEG), Positive(y * RAD2DEG), Positive(z * RAD2DEG)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return QuatIdentity();
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // With up parallel to forward the cross product vanishes, so Z replaces up, and X serves as
    // right if that fails too.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Mat4 Compose(Vec3 p, Quat r, Vec3 s) {
    Mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1.0f);
    return m;
}

float WrapAngle(float d) {
    float r = std::fmod(d + 180.0f, 360.0f);
    // Keeps 180 in and -180 out: -180 gives remainder 0, then 360, then 180.
    if (r <= 0) r += 360.0f;
    return r - 180.0f;
}

}  // namespace engine
