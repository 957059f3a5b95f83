/*
 * Gives the camera tests a ready scene and the comparisons they share. A test adds cameras and
 * targets, changes their fields through the returned references, calls Step, and reads the shown
 * pose from the main camera's node, where the brain puts its result. Changes have no effect on
 * that pose until the next Step.
 */
#pragma once
// A tiny camera world: a brain on a main camera object and virtual cameras placed by
// hand, stepped in 1/60 s frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Scene.h"
#include "support/TestGame.h"

namespace cameratest {

// The tolerance applies to each axis, not to the distance; a tolerance of 0 asks for equal values.
inline void ExpectNear(engine::Vec3 actual, engine::Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Angle in degrees between two rotations (atan2 keeps small angles precise).
inline float AngleBetween(engine::Quat a, engine::Quat b) {
    // The rotation that leads from a to b. Taking the absolute value of w makes q and -q count as
    // the same rotation and keeps the result from 0 to 180. For a quarter turn both atan2
    // arguments are 0.707, giving 45 degrees, doubled to 90.
    const engine::Quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    return 2.0f * std::atan2(glm::length(engine::Vec3(d.x, d.y, d.z)), std::abs(d.w)) * engine::RAD2DEG;
}

struct CameraWorld {
    // Must stay the first member: the two references below are initialised in declaration order
    // from objects that live in this game's scene.
    testing_support::TestGame game;
    engine::SceneObject& mainCamera;
    engine::CameraBrain& brain;

    CameraWorld()
        : mainCamera(game.Scene().CreateObject("Main Camera")),
          brain(mainCamera.AddComponent<engine::CameraBrain>()) {
        mainCamera.SetTag("MainCamera");
    }

    engine::Scene& Scene() { return game.Scene(); }

    // Cameras become enabled in the order they are added, so of two with equal priority the later
    // one is shown.
    engine::VirtualCamera& AddCamera(const std::string& name, engine::Vec3 position, int priority,
                                     engine::Vec3 euler = engine::Vec3(0.0f)) {
        auto& o = Scene().CreateObject(name);
        o.Node().SetPosition(position);
        o.Node().SetEulerAngles(euler);
        auto& cam = o.AddComponent<engine::VirtualCamera>();
        cam.priority = priority;
        return cam;
    }

    // Returns the node, not the object, because that is what follow and lookAt are assigned from.
    engine::SceneNode& AddTarget(const std::string& name, engine::Vec3 position) {
        auto& o = Scene().CreateObject(name);
        o.Node().SetPosition(position);
        return o.Node();
    }

    engine::Vec3 ShownPosition() const { return mainCamera.Node().Position(); }
    engine::Quat ShownRotation() const { return mainCamera.Node().Rotation(); }
    void Step(int frames = 1) { game.Step(frames); }
};

}  // namespace cameratest
