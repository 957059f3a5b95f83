#include <gtest/gtest.h>

#include "Probe.h"

using coretest::Journal;
using coretest::Probe;

namespace {

// A service that notes every phase it is hooked into.
class PhaseNoter : public engine::SceneService {
public:
    explicit PhaseNoter(engine::Scene& s) {
        for (auto p :
             {engine::FramePhase::Input, engine::FramePhase::PhysicsStep, engine::FramePhase::Tweens,
              engine::FramePhase::Animators, engine::FramePhase::Cameras, engine::FramePhase::EndOfFrame})
            s.AddPhaseHook(p, this);
    }
    void RunPhase(engine::FramePhase phase, float) override {
        static const char* names[] = {"PhysicsStep", "Tweens", "Animators", "Cameras", "EndOfFrame", "Input"};
        Journal().push_back(std::string("service:") + names[int(phase)]);
    }
};

}  // namespace

TEST(ServicePhases, InputComesFirstAndEveryPhaseKeepsItsPlaceInTheFrame) {
    coretest::RegisterProbe();
    Journal().clear();
    engine::Scene scene;
    scene.Service<PhaseNoter>();
    auto& p = scene.CreateObject("p").AddComponent<Probe>();
    p.label = "p";
    Journal().clear();
    // 1/60 s frames against a 0.02 s step: the second frame holds one fixed step.
    scene.Frame(1.0f / 60.0f);
    scene.Frame(1.0f / 60.0f);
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
}
