/*
 * Gives animation tests a small scene whose results can be worked out by hand. The fixture writes
 * its clips and controller as JSON files, opens a game on that directory, builds the puppet and
 * attaches the listener and animator to its root. A test then sets parameters, steps frames, and
 * reads back the state, the arm's angles or the events heard. The object and component pointers
 * are borrowed from the game's scene and are valid only while the game lives.
 */
#pragma once
// A tiny animated world: a one-arm puppet, three clips and a controller written into
// a temporary resource store, and a component that writes down the events it gets.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Scene.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace animtest {

struct Heard {
    std::string name;
    int value;
    bool operator==(const Heard&) const = default;
};

class Listener : public engine::Component {
public:
    std::vector<Heard> heard;
    bool throws = false;
    void OnAnimationEvent(std::string_view name, int value) override {
        heard.push_back({std::string(name), value});
        // The event is recorded before the throw, so a test can still see that it arrived.
        if (throws) throw std::runtime_error("listener broke");
    }
};

// "Wave" loops over 1 s with steps at 0.25 (1) and 0.75 (2); "Hold" plays 0.5 s once
// with "Done" at 0.4; "Rest" is still; "Lift" holds the arm up; "Blink" scales the eye.
inline const char* kWave = R"({"length": 1.0, "loop": true,
  "tracks": {"Arm": {"rotation": [[0, 0, 0, 0], [0.5, 90, 0, 0]]}},
  "events": [{"time": 0.75, "name": "Step", "int": 2}, {"time": 0.25, "name": "Step", "int": 1}]})";
// The arm turns about Z here but about X in Wave and Lift, so ArmX and ArmZ show which clip is
// driving it. Without a "loop" entry the clip plays once.
inline const char* kHold = R"({"length": 0.5,
  "tracks": {"Arm": {"rotation": [[0, 0, 0, 0], [0.5, 0, 0, 90]]}},
  "events": [{"time": 0.4, "name": "Done"}]})";
inline const char* kRest =
    R"({"length": 1.0, "loop": true, "tracks": {"Arm": {"rotation": [[0, 0, 0, 0]]}}})";
inline const char* kLift =
    R"({"length": 1.0, "loop": true, "tracks": {"Arm": {"rotation": [[0, 90, 0, 0]]}}})";
// This moves only the eye, so the Face layer that plays it never competes with the Body layer for
// the arm.
inline const char* kBlink =
    R"({"length": 1.0, "loop": true, "tracks": {"Eye": {"scale": [[0, 1, 0.5, 1]]}}})";
// Busy is a bool, so it would stay set after sending the puppet to Hold; resetOnEntry clears it on
// arrival. Hold then leaves for Rest by exit time alone, with no condition. Lift and High share
// one clip, so only the state's name tells them apart. "Level > 2" is first met at 3.
inline const char* kPuppet = R"({
  "parameters": {"Go": "trigger", "Stop": "trigger", "Lift": "trigger", "Busy": "bool", "Calm": "bool",
                 "Level": {"type": "int", "default": 0}},
  "layers": [
    {"name": "Body", "entry": "Rest",
     "states": [
       {"name": "Rest", "clip": "res:Clips/Rest"},
       {"name": "Wave", "clip": "res:Clips/Wave"},
       {"name": "Hold", "clip": "res:Clips/Hold", "resetOnEntry": ["Busy"]},
       {"name": "Lift", "clip": "res:Clips/Lift"},
       {"name": "High", "clip": "res:Clips/Lift"}
     ],
     "transitions": [
       {"from": "Any", "to": "Hold", "when": ["Busy"], "duration": 0},
       {"from": "Any", "to": "Lift", "when": ["Lift"], "duration": 0.2},
       {"from": "Any", "to": "High", "when": ["Level > 2"], "duration": 0},
       {"from": "Rest", "to": "Wave", "when": ["Go"], "duration": 0},
       {"from": "Wave", "to": "Rest", "when": ["Stop"], "duration": 0},
       {"from": "Wave", "to": "Rest", "when": ["Calm"], "exitTime": 0.5, "duration": 0},
       {"from": "Lift", "to": "Wave", "when": ["Go"], "duration": 0.2},
       {"from": "Hold", "to": "Rest", "exitTime": 0.95, "duration": 0}
     ]},
    {"name": "Face", "weight": 1, "entry": "Blink",
     "states": [{"name": "Blink", "clip": "res:Clips/Blink"}]}
  ]})";

class AnimWorld : public ::testing::Test {
protected:
    // Declared before the game, so it is destroyed after it and the files outlast everything that
    // loads from them.
    testing_support::TempDir dir{"orbcast-anim"};
    std::unique_ptr<testing_support::TestGame> game;
    engine::SceneObject* puppet = nullptr;
    engine::SceneObject* arm = nullptr;
    engine::SceneObject* eye = nullptr;
    engine::Animator* animator = nullptr;
    Listener* listener = nullptr;

    void SetUp() override {
        // The file names must match the controller's references: "res:Clips/Wave" is
        // Clips/Wave.anim.json, and loading "Puppet" below finds Puppet.controller.json.
        dir.Write("Clips/Wave.anim.json", kWave);
        dir.Write("Clips/Hold.anim.json", kHold);
        dir.Write("Clips/Rest.anim.json", kRest);
        dir.Write("Clips/Lift.anim.json", kLift);
        dir.Write("Clips/Blink.anim.json", kBlink);
        dir.Write("Puppet.controller.json", kPuppet);
        game = std::make_unique<testing_support::TestGame>("", 1, dir.Path());
        auto& s = game->Scene();
        puppet = &s.CreateObject("Puppet");
        auto& body = s.CreateObject("Body", puppet);
        arm = &s.CreateObject("Arm", &body);
        eye = &s.CreateObject("Eye", &body);
        listener = &puppet->AddComponent<Listener>();
        animator = &puppet->AddComponent<engine::Animator>();
        animator->controller = game->Assets().Load<engine::AnimatorController>("Puppet");
    }

    void Step(int frames = 1) { game->Step(frames); }
    // Layer 0 is Body and layer 1 is Face, in the controller's order.
    std::string_view State(int layer = 0) { return animator->GetCurrentStateInfo(layer).name; }
    float Time() { return animator->GetCurrentStateInfo().normalizedTime; }
    // The arm's turn about X and about Z, in degrees.
    float ArmX() { return Angle(engine::Vec3(1, 0, 0)); }
    float ArmZ() { return Angle(engine::Vec3(0, 0, 1)); }
    float Angle(engine::Vec3 axis) {
        engine::Quat q = arm->Node().LocalRotation();
        // A quaternion's w is the cosine of half the angle: for 90 degrees about X, w is 0.707,
        // acos gives 45 and doubling gives 90. The min keeps a w rounded just above 1 from turning
        // acos into NaN. As q and -q are the same rotation, abs(w) keeps the angle within 0 to 180
        // and the axis is flipped below when w is negative.
        float a = 2.0f * std::acos(std::min(1.0f, std::abs(q.w))) * engine::RAD2DEG;
        engine::Vec3 v(q.x, q.y, q.z);
        // With no turn there is no axis, and normalizing a zero vector would give NaN.
        if (glm::length(v) < 1e-6f) return 0.0f;
        return glm::dot(glm::normalize(v) * (q.w < 0 ? -1.0f : 1.0f), axis) * a;
    }
    // Steps until the state changes or `limit` frames ran; returns the frames stepped.
    int FramesUntilLeaving(std::string_view state, int limit) {
        // Copied because the caller may pass the view that State() returned, and the stepping
        // below could change what it points to.
        std::string from(state);
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (State() != from) return i;
        }
        // A state that outlasts the limit gives -1, not `limit`; a change seen after the third
        // step gives 3.
        return -1;
    }
};

}  // namespace animtest
