/*
 * Pins down when a scene calls its components: a Probe appends "label:Callback" to one shared
 * journal, the tests step a TestGame frame by frame, and the journal is compared with the expected
 * order. Creation, activation and destruction take effect at different moments, some inside the
 * call and some at the end of a frame, so where a test clears the journal or steps decides what it
 * proves. Small components defined inside the tests do what is needed beyond logging, such as
 * spawning, counting or throwing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Probe.h"
#include "support/TestGame.h"

using coretest::Journal;
using coretest::Probe;
using testing_support::TestGame;

namespace {

// Keeps the entries of one label, in order, and strips the label: with "p", "p:Awake" gives
// "Awake". The colon is part of the match, so "parent:Awake" is left out.
std::vector<std::string> Only(const std::string& label) {
    std::vector<std::string> out;
    for (const auto& e : Journal())
        if (e.rfind(label + ":", 0) == 0) out.push_back(e.substr(label.size() + 1));
    return out;
}

// Entries logged inside AddComponent start with "?:", and swapping the first character for the
// label turns "?:Awake" into "p:Awake". Entries of any other probe still unlabelled at that moment
// would be renamed too.
Probe& MakeProbe(engine::Scene& s, const std::string& label, engine::SceneObject* parent = nullptr,
                 bool active = true) {
    auto& o = s.CreateObject(label, parent);
    if (!active) o.SetActive(false);
    auto& p = o.AddComponent<Probe>();
    p.label = label;
    // AddComponent runs Awake before the label is set; rename the first entries.
    for (auto& e : Journal())
        if (e.rfind("?:", 0) == 0) e = label + e.substr(1);
    return p;
}

}  // namespace

class Lifecycle : public ::testing::Test {
protected:
    // The journal outlives a test, so entries from the one before would break the exact
    // comparisons.
    void SetUp() override {
        coretest::RegisterProbe();
        Journal().clear();
    }
};

// The fixed clock over three frames: 0.0167 s is short of a step, 0.0333 s gives one and leaves
// 0.0133, and 0.03 s gives one more. So a probe made after frame 1 sees a FixedUpdate in both of
// its frames, ahead of Update.
TEST_F(Lifecycle, OrderOfCallbacksForObjectsMadeBeforeAndDuringFrames) {
    struct Case {
        const char* name;
        int createAtFrame;  // 0: before the first frame
        int frames;
        std::vector<std::string> expected;
    };
    // 1/60 s frames against a 0.02 s fixed step: frame 1 has no fixed step, frame 2 has one.
    const std::vector<Case> cases = {
        {"before first frame", 0, 2,
         {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "FixedUpdate", "Update", "LateUpdate"}},
        {"during frame 1", 1, 3,
         {"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "FixedUpdate", "Update",
          "LateUpdate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        TestGame g;
        auto& s = g.Scene();
        if (c.createAtFrame == 0) MakeProbe(s, "p");
        for (int f = 1; f <= c.frames; ++f) {
            g.Step();
            // Made after frame `createAtFrame`, as if from its LateUpdate.
            if (f == c.createAtFrame) MakeProbe(s, "p");
        }
        EXPECT_EQ(Only("p"), c.expected);
    }
}

TEST_F(Lifecycle, AwakeRunsParentsFirstInsideInstantiateAndStartWaitsForTheFrame) {
    TestGame g;
    engine::Template tpl("T");
    auto& root = tpl.AddObject("root", nullptr);
    auto& child = tpl.AddObject("child", &root);
    auto& grandchild = tpl.AddObject("grandchild", &child);
    // Components are added in an order that differs from the tree's, so the expected parents-first
    // order has to come from the hierarchy. The labels sit on the template's components, and the
    // copies already have them when Awake logs.
    tpl.AddComponent<Probe>(child).label = "child";
    tpl.AddComponent<Probe>(root).label = "root";
    tpl.AddComponent<Probe>(grandchild).label = "grandchild";

    g.Scene().Instantiate(tpl);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable",
                                                   "grandchild:Awake", "grandchild:OnEnable"}));
    Journal().clear();
    g.Step();
    EXPECT_EQ(Only("root").front(), "Start");
    EXPECT_EQ(Only("grandchild").front(), "Start");
}

TEST_F(Lifecycle, InactiveObjectsWaitForActivationAndGetNoCallbacks) {
    TestGame g;
    auto& s = g.Scene();
    auto& parent = s.CreateObject("parent");
    parent.SetActive(false);
    // The probe's own object is active; the inactive parent alone holds back its Awake.
    MakeProbe(s, "p", &parent);
    g.Step(3);
    EXPECT_TRUE(Only("p").empty()) << "an inactive object is neither awoken nor updated";

    parent.SetActive(true);
    EXPECT_EQ(Only("p"), (std::vector<std::string>{"Awake", "OnEnable"}));
    // The three earlier frames left 0.05 - 2 * 0.02 = 0.01 s on the fixed clock, and 0.01 + 0.0167
    // passes 0.02, so this frame has one fixed step.
    g.Step();
    EXPECT_EQ(Only("p"), (std::vector<std::string>{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));

    Journal().clear();
    parent.SetActive(false);
    g.Step(2);
    EXPECT_EQ(Only("p"), (std::vector<std::string>{"OnDisable"}));
}

TEST_F(Lifecycle, DisabledComponentSkipsUpdatesButWasAwoken) {
    TestGame g;
    auto& p = MakeProbe(g.Scene(), "p");
    p.SetEnabled(false);
    g.Step(3);
    // No Start appears, because the probe was disabled before its first frame.
    EXPECT_EQ(Only("p"), (std::vector<std::string>{"Awake", "OnEnable", "OnDisable"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtFrameEndChildrenFirstAndHandlesReadNoneAtOnce) {
    TestGame g;
    auto& s = g.Scene();
    auto& parentProbe = MakeProbe(s, "parent");
    auto& childProbe = MakeProbe(s, "child", &parentProbe.Object());
    g.Step();
    Journal().clear();

    engine::Ref<engine::SceneObject> parentRef(parentProbe.Object());
    engine::Ref<Probe> childRef(childProbe);
    // A handle to a part of the child (as the game's managers hand out their faces).
    engine::Ref<std::string> partRef(&childProbe.label, childProbe.LifeToken());
    ASSERT_TRUE(partRef);
    const size_t before = s.ObjectCount();
    s.Destroy(parentProbe.Object());
    EXPECT_FALSE(parentRef) << "a handle reads none from the Destroy call on";
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(partRef) << "a handle to a part goes with its owner";
    EXPECT_EQ(s.ObjectCount(), before) << "objects stay until the end of the frame";
    EXPECT_TRUE(Journal().empty()) << "OnDestroy waits for the end of the frame";
    EXPECT_THROW(childRef->label, engine::MissingReference);

    g.Step();
    // The exact list also shows that objects waiting for destruction get no Update in the frame
    // that removes them.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"child:OnDisable", "child:OnDestroy", "parent:OnDisable",
                                                   "parent:OnDestroy"}));
    EXPECT_EQ(s.ObjectCount(), before - 2);
}

TEST_F(Lifecycle, TimedDestroyWaitsGameTime) {
    TestGame g;
    auto& s = g.Scene();
    auto& p = MakeProbe(s, "p");
    engine::Ref<engine::SceneObject> ref(p.Object());
    s.Destroy(p.Object(), 0.5f);
    // 0.45 s and then 0.55 s in total lie well to either side of 0.5, so rounding to whole frames
    // doesn't matter.
    g.StepSeconds(0.45f);
    EXPECT_TRUE(ref);
    g.StepSeconds(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p:OnDestroy"), 1);
}

TEST_F(Lifecycle, ComponentsMayDestroyAndCreateFromAnyCallback) {
    struct Spawner : engine::Component {
        int frames = 0;
        void Update() override {
            if (++frames == 2) {
                auto& o = Scene().CreateObject("spawned");
                o.AddComponent<Probe>().label = "spawned";
                // Destroys its own object while its Update is running. This works because removal
                // waits for the end of the frame, so `this` stays valid until the method returns.
                Scene().Destroy(Object());
            }
        }
    };
    engine::Types().Register<Spawner>("SpawnerForTest");
    TestGame g;
    g.Scene().CreateObject("spawner").AddComponent<Spawner>();
    g.Step(4);
    EXPECT_EQ(g.Scene().Find("spawner"), nullptr);
    EXPECT_NE(g.Scene().Find("spawned"), nullptr);
    auto spawned = Only("spawned");
    // Its Awake ran inside AddComponent, before the label was set.
    ASSERT_GE(spawned.size(), 2u);
    EXPECT_EQ(spawned[0], "Start") << "made during Update, it starts in the next frame";
}

TEST_F(Lifecycle, FixedStepsFollowGameTimeWithAtMostFivePerFrame) {
    struct Counter : engine::Component {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    TestGame g;
    auto& c = g.Scene().CreateObject("c").AddComponent<Counter>();
    g.Step(60);
    EXPECT_EQ(c.fixed, 50) << "one second of 1/60 s frames is 50 steps of 0.02 s";
    c.fixed = 0;
    g.Scene().Frame(1.0f);
    EXPECT_EQ(c.fixed, 5) << "a long frame is capped at five fixed steps";
    c.fixed = 0;
    g.Scene().SetTimeScale(0.0f);
    g.Step(10);
    EXPECT_EQ(c.fixed, 0) << "a paused clock takes no fixed steps";
}

TEST_F(Lifecycle, ExceptionInACallbackIsLoggedWithObjectAndCallbackAndTheFrameGoesOn) {
    struct Thrower : engine::Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    TestGame g;
    g.Scene().CreateObject("Bomb").AddComponent<Thrower>();
    // Made after Bomb, so the frame reaches its Update after the one that throws.
    auto& after = MakeProbe(g.Scene(), "after");
    (void)after;
    g.Step();
    EXPECT_EQ(g.Log().Count("Bomb.Update"), 1) << g.Log().All();
    EXPECT_EQ(g.Log().Count("boom"), 1);
    auto seen = Only("after");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Update"), seen.end()) << "later components still update";
}

namespace {
// Lives beyond the test's scene, so it keeps its share of the token after the probe is gone, until
// Reset gives it up.
engine::Ref<Probe> g_slot;
engine::Ref<Probe> Slot() { return g_slot; }
}  // namespace

// Registry accessors hand out handles by value, so one expression often holds several
// temporaries of the same target; each releases its share, and the last handle (after
// the owner is gone) frees the shared token. Built with warnings as errors, this also
// keeps the compiler from flagging the pattern.
TEST_F(Lifecycle, TemporaryHandlesInOneExpressionReleaseTheirShares) {
    TestGame g;
    auto& p = MakeProbe(g.Scene(), "slot");
    p.label = "held";
    g_slot = p;
    EXPECT_EQ(Slot()->label + "/" + Slot()->label, "held/held");
    g.Scene().Destroy(p.Object());
    // The first handle reads none, so || evaluates the second as well and two temporaries are
    // alive at once.
    EXPECT_FALSE(Slot() || Slot());
    g.Step();
    EXPECT_FALSE(Slot());
    g_slot.Reset();
}
