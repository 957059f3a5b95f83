/*
 * Checks how a scene's virtual cameras get their roles from their object names, how a switch of
 * role turns into priorities, and how follow targets, blends and shake behave. Most cases build a
 * small scene through ManagedCameras, which makes the cameras first and the manager last, since
 * the manager reads the cameras as it wakes. The tests then call the manager directly and read
 * priorities, noise gains or the role table back from the same scene objects. Two cases load the
 * main scene instead and step it, so that the camera brain chooses and blends the views.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/VirtualCamera.h"
#include "game/camera/CameraManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/RootManager.h"
#include "support/TestGame.h"

using game::CameraManager;
using game::CameraState;
using testing_support::TestGame;

namespace {

// Describes one camera object. With noise set to false the object gets no CameraNoise, which is
// how a case provokes a set-up failure.
struct CameraSpec {
    std::string name;
    int priority = 0;
    bool noise = true;
};

// A scene with virtual cameras named and ordered as given, then the manager.
struct ManagedCameras {
    TestGame game;
    std::vector<engine::VirtualCamera*> cams;
    CameraManager* manager = nullptr;

    explicit ManagedCameras(const std::vector<CameraSpec>& specs) {
        for (const auto& s : specs) {
            auto& o = game.Scene().CreateObject(s.name);
            auto& cam = o.AddComponent<engine::VirtualCamera>();
            cam.priority = s.priority;
            if (s.noise) o.AddComponent<engine::CameraNoise>();  // gains start at 1
            cams.push_back(&cam);
        }
        // Created after the cameras because set-up runs inside AddComponent: tests read the table
        // straight after construction, without a step.
        manager = &game.Scene().CreateObject("CameraManager").AddComponent<CameraManager>();
    }

    std::vector<int> Priorities() const {
        std::vector<int> out;
        for (auto* c : cams) out.push_back(c->priority);
        return out;
    }
};

std::vector<CameraState> States(const CameraManager& m) {
    std::vector<CameraState> out;
    for (const auto& e : m.cameras) out.push_back(e.state);
    return out;
}

}  // namespace

TEST(CameraManager, TheMainSceneRegistersTheManagerAndGivesEveryCameraItsRole) {
    TestGame g("Scenes/Main");
    CameraManager* m = game::cameraManager().Get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, game::RootManager::cameraManager.Get());
    EXPECT_EQ(m, g.Scene().Find("Main/CameraManager")->GetComponent<CameraManager>());
    EXPECT_EQ(States(*m), (std::vector<CameraState>{CameraState::Default, CameraState::Win, CameraState::Lose,
                                                    CameraState::Extra}));
    EXPECT_EQ(m->currentCameraState, CameraState::Default);
    for (const auto& e : m->cameras) {
        SCOPED_TRACE(e.camera->Object().Name());
        EXPECT_EQ(e.camera->Object().Name(), engine::EnumName(e.state));
        auto* noise = e.camera->GetComponent<engine::CameraNoise>();
        ASSERT_NE(noise, nullptr);
        EXPECT_EQ(noise->amplitudeGain, 0.0f);  // no shake at rest
        EXPECT_EQ(noise->frequencyGain, 0.0f);
        EXPECT_TRUE(noise->profile);
    }
    g.Step();
    auto* brain = g.Scene().FindWithTag("MainCamera")->GetComponent<engine::CameraBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->ActiveCamera(), &m->Camera(CameraState::Default));
    EXPECT_EQ(g.Log().CountAtLeast(engine::LogLevel::Warning), 0) << g.Log().All();
}

TEST(CameraManager, SetUpStopsAtACameraItCannotParse) {
    struct Case {
        const char* name;
        std::vector<CameraSpec> cameras;
        std::vector<CameraState> table;  // what was set up before the failure
        const char* message;
        std::vector<float> gains;  // amplitude gain of each camera's noise afterwards (-1: none)
    };
    // The gains show the order of work for each camera: its noise is silenced first, then its name
    // is parsed, and only then does it enter the table. 'Side' therefore ends with gain 0 yet has
    // no entry, while 'Lose' after it was never reached and keeps the initial 1. A camera without
    // noise fails before its entry is added.
    const std::vector<Case> cases = {
        {"a name that is no state",
         {{"Default"}, {"Win"}, {"Side"}, {"Lose"}},
         {CameraState::Default, CameraState::Win},
         "'Side' is not named after a camera state",
         {0, 0, 0, 1}},
        {"names match exactly",
         {{"default"}, {"Win"}},
         {},
         "'default' is not named after a camera state",
         {0, 1}},
        {"a camera without noise",
         {{"Default"}, {"Win", 0, false}, {"Lose"}},
         {CameraState::Default},
         "'Win' has no CameraNoise",
         {0, -1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManagedCameras w(c.cameras);
        EXPECT_EQ(States(*w.manager), c.table);
        EXPECT_EQ(game::RootManager::cameraManager.Get(), w.manager);  // registered before set-up failed
        // The failure is logged once under CameraManager.Awake and does not escape AddComponent;
        // otherwise the fixture's constructor would throw.
        EXPECT_EQ(w.game.Log().Count("CameraManager.Awake"), 1) << w.game.Log().All();
        EXPECT_TRUE(w.game.Log().Contains(c.message)) << w.game.Log().All();
        for (size_t i = 0; i < w.cams.size(); ++i) {
            auto* noise = w.cams[i]->GetComponent<engine::CameraNoise>();
            // A camera with no noise reads as -1, which cannot be mistaken for the silenced 0 or
            // the untouched 1.
            EXPECT_EQ(noise ? noise->amplitudeGain : -1.0f, c.gains[i]) << i;
        }
    }
}

TEST(CameraManager, SwitchingSetsPrioritiesByRole) {
    struct Case {
        const char* name;
        std::vector<std::string> cameras;
        CameraState to;
        std::vector<int> priorities;
        CameraState current;
    };
    // The chosen role's cameras get 1 and the others 0. With no camera of the role, as for Extra
    // here, the priorities still drop to 0 but currentCameraState stays at Default.
    const std::vector<Case> cases = {
        {"to Win", {"Default", "Win", "Lose"}, CameraState::Win, {0, 1, 0}, CameraState::Win},
        {"to Lose", {"Default", "Win", "Lose"}, CameraState::Lose, {0, 0, 1}, CameraState::Lose},
        {"a role with no camera mutes all and keeps the role",
         {"Default", "Win", "Lose"},
         CameraState::Extra,
         {0, 0, 0},
         CameraState::Default},
        {"every camera of the role goes up",
         {"Win", "Default", "Win"},
         CameraState::Win,
         {1, 0, 1},
         CameraState::Win},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CameraSpec> specs;
        // Starts each camera at 5, a value no switch writes, so a 0 or 1 afterwards must come from
        // the switch.
        for (const auto& n : c.cameras) specs.push_back({n, 5});
        ManagedCameras w(specs);
        w.manager->SwitchCameraTo(c.to);
        EXPECT_EQ(w.Priorities(), c.priorities);
        EXPECT_EQ(w.manager->currentCameraState, c.current);
    }
}

TEST(CameraManager, CameraReturnsTheFirstOfItsRoleAndFailsWithoutOne) {
    ManagedCameras w({{"Win"}, {"Default"}, {"Win"}});
    EXPECT_EQ(&w.manager->Camera(CameraState::Win), w.cams[0]);
    EXPECT_EQ(&w.manager->Camera(CameraState::Default), w.cams[1]);
    try {
        (void)w.manager->Camera(CameraState::Lose);
        FAIL() << "Camera(Lose) must fail with no Lose camera";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("no matching element"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Lose"), std::string::npos) << e.what();
    }
}

TEST(CameraManager, BindingPointsEveryCameraAtTheOwnerAndSwitchesOnlyWhenNeeded) {
    // The priorities differ from the 1, 0, 0 that a switch to Default would write, so an unchanged
    // list proves that none took place.
    ManagedCameras w({{"Default", 4}, {"Win", 2}, {"Lose", 3}});
    auto& hero = w.game.Scene().CreateObject("Hero").Node();
    w.manager->BindAllCameras(hero, CameraState::Default);
    EXPECT_EQ(w.Priorities(), (std::vector<int>{4, 2, 3}));  // already Default: the scene's priorities stay
    for (auto* c : w.cams) {
        EXPECT_EQ(c->follow.Get(), &hero);
        EXPECT_EQ(c->lookAt.Get(), &hero);
    }

    // After a won level the next set-up brings the play view back, on the new character.
    w.manager->SwitchCameraTo(CameraState::Win);
    auto& next = w.game.Scene().CreateObject("Next hero").Node();
    w.manager->BindAllCameras(next, CameraState::Default);
    // The current role was Win, so this binding did switch: Default goes to 1 and the rest to 0.
    EXPECT_EQ(w.Priorities(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(w.manager->currentCameraState, CameraState::Default);
    for (auto* c : w.cams) EXPECT_EQ(c->follow.Get(), &next);
}

TEST(CameraManager, ALostLevelLeavesThePlayViewBehindAndBlendsToTheLoseView) {
    TestGame g("Scenes/Main");
    g.Step(3);  // the game has built its first level and bound the cameras to its character
    CameraManager& m = *game::RootManager::cameraManager;
    auto& hero = g.Scene().CreateObject("Hero").Node();
    m.BindAllCameras(hero, CameraState::Default);
    g.Step(30);
    hero.SetPosition({6, 0, 0});
    g.StepSeconds(3.0f);  // the play view has caught up
    auto& play = m.Camera(CameraState::Default);
    auto& lose = m.Camera(CameraState::Lose);
    const engine::Vec3 playAt = play.Node().Position();
    EXPECT_NEAR(playAt.x, 6.0f, 0.01f);

    // Cleared before the character moves on; with the target still set the play view would follow
    // it towards x = 9 and the check against playAt would fail.
    play.follow.Reset();
    m.SwitchCameraTo(CameraState::Lose);
    hero.SetPosition({9, 0, 0});  // the character still slides on a little
    auto* brain = g.Scene().FindWithTag("MainCamera")->GetComponent<engine::CameraBrain>();
    g.Step();
    EXPECT_EQ(brain->ActiveCamera(), &lose);
    EXPECT_TRUE(brain->IsBlending());
    // Half progress after one second means the blend lasts two, so the further 1.5 s takes it past
    // its end.
    g.StepSeconds(1.0f);
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 0.01f);
    g.StepSeconds(1.5f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(play.Node().Position().x, playAt.x, 1e-4f);  // stayed where it was
    const engine::Vec3 shown = g.Scene().FindWithTag("MainCamera")->Node().Position();
    EXPECT_NEAR(glm::distance(shown, lose.Node().Position()), 0.0f, 1e-4f);
    EXPECT_NEAR(shown.x, 9.0f, 0.01f);  // the lose view follows the character from above
    EXPECT_GT(shown.y, playAt.y + 3.0f);
}

TEST(CameraManagerShake, GainsRiseAndFallOverTheDuration) {
    ManagedCameras m({{"Default", 1}, {"Win"}});
    auto* noise = m.cams[0]->GetComponent<engine::CameraNoise>();
    // Asks for a peak amplitude of 2 over one second: half a second up, half a second down. The
    // frequency gain takes its starting value of 0.5 at once, before any frame runs.
    m.manager->CameraShake(2.0f, 1.0f, 50.0f);
    EXPECT_FLOAT_EQ(noise->frequencyGain, 0.5f);
    struct Sample {
        int frame;
        float amplitude, frequency;
    };
    // In-out quad rises as 2p² over the first half of its time.
    const float p = (8.0f / 60.0f) / 0.5f;
    // At 8 frames p is 0.133 / 0.5 = 0.267, so the amplitude is 2 * 2 * 0.267² = 0.28. The
    // frequency holds 0.5 while the amplitude rises, then takes the amplitude's value on the way
    // down, which is why it reads 1 at frame 45.
    const Sample samples[] = {
        {8, 2.0f * 2.0f * p * p, 0.5f},      // 8 frames into the 0.5 s rise
        {30, 2.0f, 0.5f},                    // the top, at the end of the rise
        {45, 1.0f, 1.0f},                    // halfway down both gains follow the value
        {60, 0.0f, 0.0f},
    };
    int frame = 0;
    for (const auto& s : samples) {
        // Sample frames are counted from the shake's start, so only the difference is stepped: 8,
        // 22, 15 and 15 frames.
        m.game.Step(s.frame - frame);
        frame = s.frame;
        SCOPED_TRACE(s.frame);
        EXPECT_NEAR(noise->amplitudeGain, s.amplitude, 0.06f);
        EXPECT_NEAR(noise->frequencyGain, s.frequency, 0.06f);
    }
    m.game.Step(30);
    EXPECT_EQ(noise->amplitudeGain, 0.0f);
    EXPECT_EQ(noise->frequencyGain, 0.0f);
    EXPECT_EQ(m.cams[1]->GetComponent<engine::CameraNoise>()->amplitudeGain, 0.0f) << "only Default shakes";
}
