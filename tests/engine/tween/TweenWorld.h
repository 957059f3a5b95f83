#pragma once
// The smallest world a tween test needs: a scene, its tween service, a float to
// animate and nodes to move. Time moves only through Step / Frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace tween_tests {

using namespace engine;

class TweenWorld : public ::testing::Test {
protected:
    Scene scene{7};
    TweenManager& tweens = scene.Tweens();
    float value = 0.0f;
    std::vector<std::string> log;

    // A float tween of `value`.
    Tween ValueTo(float end, float seconds) {
        return tweens.To([this] { return value; }, [this](float v) { value = v; }, end, seconds);
    }
    SceneNode& MakeNode(const char* name = "Node", Vec3 position = Vec3(0.0f)) {
        SceneObject& o = scene.CreateObject(name);
        o.Node().SetLocalPosition(position);
        return o.Node();
    }
    // Frames of exactly `dt` seconds (binary fractions keep sums exact).
    void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) scene.Frame(dt);
    }
    static constexpr float FRAME = 1.0f / 60.0f;
};

}  // namespace tween_tests
