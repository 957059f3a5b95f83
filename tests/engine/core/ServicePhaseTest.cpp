/*
 * Checks where scene services run in a frame relative to component callbacks. A service hooked
 * into the frame's phases writes to the same journal as a probe, so both kinds of entry appear in
 * one list in the order they ran. It also keeps the phase numbers, which are then checked against
 * the order of the enumeration.
 */
#include <gtest/gtest.h>

#include "Probe.h"

using coretest::Journal;
using coretest::Probe;

namespace {

// A service that notes every phase it is hooked into.
class PhaseNoter : public engine::SceneService {
public:
    // Hooks itself up while it is constructed, so a test only has to ask the scene for the
    // service.
    explicit PhaseNoter(engine::Scene& s) {
        for (auto p :
             {engine::FramePhase::Input, engine::FramePhase::PhysicsStep, engine::FramePhase::Tweens,
              engine::FramePhase::Animators, engine::FramePhase::Cameras, engine::FramePhase::EndOfFrame})
            s.AddPhaseHook(p, this);
    }
    std::vector<int> values;  // each phase's number, as run
    void RunPhase(engine::FramePhase phase, float) override {
        Journal().push_back(std::string("service:") + Name(phase));
        values.push_back(int(phase));
    }
    static const char* Name(engine::FramePhase phase) {
        switch (phase) {
            case engine::FramePhase::Input:
                return "Input";
            case engine::FramePhase::PhysicsStep:
                return "PhysicsStep";
            case engine::FramePhase::Tweens:
                return "Tweens";
            case engine::FramePhase::Animators:
                return "Animators";
            case engine::FramePhase::Cameras:
                return "Cameras";
            case engine::FramePhase::EndOfFrame:
                return "EndOfFrame";
            // Marks the number of phases and is not one that runs, so it falls through to "?".
            case engine::FramePhase::Count:
                break;
        }
        return "?";
    }
};

}  // namespace

TEST(ServicePhases, InputComesFirstAndEveryPhaseKeepsItsPlaceInTheFrame) {
    coretest::RegisterProbe();
    Journal().clear();
    engine::Scene scene;
    auto& noter = scene.Service<PhaseNoter>();
    auto& p = scene.CreateObject("p").AddComponent<Probe>();
    p.label = "p";
    // Drops the Awake and OnEnable entries, written under "?" while the component was being added.
    Journal().clear();
    // 1/60 s frames against a 0.02 s step: the second frame holds one fixed step.
    scene.Frame(1.0f / 60.0f);
    scene.Frame(1.0f / 60.0f);
    // Frame 1 ends at 0.0167 s, before the first fixed step, so it has neither FixedUpdate nor
    // PhysicsStep. Frame 2 reaches 0.033 s and has both, the components' FixedUpdate ahead of the
    // service's PhysicsStep.
    std::vector<std::string> expected = {"service:Input",
                                         "p:Start",
                                         "p:Update",
                                         "service:Tweens",
                                         "service:Animators",
                                         "p:LateUpdate",
                                         "service:Cameras",
                                         "service:EndOfFrame",
                                         "service:Input",
                                         "p:FixedUpdate",
                                         "service:PhysicsStep",
                                         "p:Update",
                                         "service:Tweens",
                                         "service:Animators",
                                         "p:LateUpdate",
                                         "service:Cameras",
                                         "service:EndOfFrame"};
    EXPECT_EQ(Journal(), expected);
    // The phases are numbered in the order they run: within a frame the numbers rise
    // (a frame's PhysicsStep may repeat), and each frame starts again at Input.
    ASSERT_FALSE(noter.values.empty());
    for (size_t i = 1; i < noter.values.size(); ++i) {
        // Input opens a new frame, the one place where the number may fall.
        if (noter.values[i] == int(engine::FramePhase::Input)) continue;
        EXPECT_GE(noter.values[i], noter.values[i - 1]) << "phase run " << i;
    }
    EXPECT_EQ(noter.values.front(), 0);
    // The last phase run has the highest number before Count, so no numbered phase comes after
    // EndOfFrame.
    EXPECT_EQ(noter.values.back(), int(engine::FramePhase::Count) - 1);
}
