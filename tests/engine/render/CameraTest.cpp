// Camera projection: world -> screen pixels / viewport, both ways, in front of and
// behind the camera, and which camera is the main one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float T30 = 0.57735027f;  // tan(30 deg): half the vertical view at fov 60
constexpr float ASPECT = 720.0f / 1280.0f;

struct CameraWorld {
    engine::Scene scene{1};
    engine::Camera* camera = nullptr;
    explicit CameraWorld(Vec3 position = Vec3(0.0f), Vec3 euler = Vec3(0.0f)) {
        auto& o = scene.CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.Node().SetPosition(position);
        o.Node().SetEulerAngles(euler);
        camera = &o.AddComponent<engine::Camera>();
        camera->fieldOfView = 60.0f;
    }
};

void ExpectNear(Vec3 actual, Vec3 expected, float tol, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

TEST(CameraProjection, WorldToViewportAndScreen) {
    struct Case {
        const char* what;
        Vec3 cameraPosition, cameraEuler, world, viewport;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {0.5f, 0.5f, 10}},
        {"top right corner", {0, 0, 0}, {0, 0, 0}, {10 * T30 * ASPECT, 10 * T30, 10}, {1, 1, 10}},
        {"bottom left corner", {0, 0, 0}, {0, 0, 0}, {-10 * T30 * ASPECT, -10 * T30, 10}, {0, 0, 10}},
        {"half way up, twice as far", {0, 0, 0}, {0, 0, 0}, {0, 10 * T30, 20}, {0.5f, 0.75f, 20}},
        {"camera moved back", {2, 1, -10}, {0, 0, 0}, {2, 1, 0}, {0.5f, 0.5f, 10}},
        // Yaw 90 looks along +X; its right hand is -Z.
        {"turned to +X", {0, 0, 0}, {0, 90, 0}, {10, 0, -10 * T30 * ASPECT}, {1, 0.5f, 10}},
        // Pitched down 90 looks along -Y.
        {"looking down", {0, 5, 0}, {90, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 5}},
        // Behind the camera the depth is negative (and x, y come out mirrored).
        {"behind", {0, 0, 0}, {0, 0, 0}, {0, 0, -5}, {0.5f, 0.5f, -5}},
        {"behind and to the right", {0, 0, 0}, {0, 0, 0}, {5 * T30 * ASPECT, 0, -5}, {0, 0.5f, -5}},
    };
    for (const Case& c : cases) {
        CameraWorld w(c.cameraPosition, c.cameraEuler);
        ExpectNear(w.camera->WorldToViewportPoint(c.world), c.viewport, 2e-4f, c.what);
        Vec3 screen = w.camera->WorldToScreenPoint(c.world);
        ExpectNear(screen, {c.viewport.x * 720.0f, c.viewport.y * 1280.0f, c.viewport.z}, 0.15f, c.what);
    }
}

TEST(CameraProjection, ScreenToWorldUndoesWorldToScreen) {
    CameraWorld w({1, 3, -8}, {14, 20, 0});
    w.scene.Service<engine::Screen>().SetResolution(720, 1560);
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(2, -1, 3), Vec3(-4, 6, 10), Vec3(1, 3, -7.5f)}) {
        Vec3 s = w.camera->WorldToScreenPoint(p);
        ExpectNear(w.camera->ScreenToWorldPoint(s), p, 2e-3f, "screen round trip");
        Vec3 v = w.camera->WorldToViewportPoint(p);
        ExpectNear(w.camera->ViewportToWorldPoint(v), p, 2e-3f, "viewport round trip");
    }
    // A ray through the middle of the screen runs along the camera's view.
    engine::Ray r = w.camera->ScreenPointToRay({360, 780});
    ExpectNear(r.direction, w.camera->Node().Forward(), 1e-4f, "centre ray");
    // The screen size follows the resolution asked for: 1560 / 720 keeps the pixels square.
    EXPECT_EQ(w.camera->PixelHeight(), 1560);
    EXPECT_NEAR(w.camera->Aspect(), 720.0f / 1560.0f, 1e-6f);
}

TEST(CameraProjection, MainCameraIsTheActiveTaggedOne) {
    engine::Scene scene(1);
    auto& plain = scene.CreateObject("Plain");
    auto& plainCam = plain.AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(scene), &plainCam) << "an untagged camera stands in when none is tagged";
    auto& tagged = scene.CreateObject("Tagged");
    tagged.SetTag("MainCamera");
    auto& mainCam = tagged.AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(scene), &mainCam);
    tagged.SetActive(false);
    EXPECT_EQ(engine::Camera::Main(scene), &plainCam);
    plain.SetActive(false);
    EXPECT_EQ(engine::Camera::Main(scene), nullptr);
}

}  // namespace
