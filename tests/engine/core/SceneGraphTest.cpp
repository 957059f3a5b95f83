/*
 * Checks rotations, parented transforms and object lookups of the scene, and two helpers: the
 * seeded random generator and the placeholder formatter. The transform tests move nodes and
 * compare world positions with values worked out by hand or summed from local ones, using the
 * world version to see which nodes a change reached. The lookup test builds a small tree and tells
 * its objects apart by address or by marker id.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "support/TestGame.h"

using testing_support::TestGame;

namespace {
struct Marker : engine::Component {
    int id = 0;
};
}  // namespace

TEST(SceneGraph, EulerDegreesRoundTripAndFaceTheSideViewDirections) {
    struct Case {
        engine::Vec3 euler;
        // Where the local +Z axis points after the rotation. A zero vector means that only the
        // round trip is checked, as for {30, 45, 10}.
        engine::Vec3 forward;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},   {{0, 90, 0}, {1, 0, 0}},  {{0, 270, 0}, {-1, 0, 0}},
        {{90, 0, 0}, {0, -1, 0}}, {{30, 45, 10}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        engine::Quat q = engine::EulerToQuat(c.euler);
        engine::Vec3 back = engine::QuatToEuler(q);
        engine::Quat q2 = engine::EulerToQuat(back);
        // Compares rotations, not angles, because different Euler angles can describe the same
        // rotation. The absolute value is needed as q and -q are the same rotation too.
        EXPECT_NEAR(std::abs(glm::dot(q, q2)), 1.0f, 1e-5f) << back.x << "," << back.y << "," << back.z;
        if (glm::length(c.forward) > 0) {
            engine::Vec3 f = q * engine::Vec3(0, 0, 1);
            EXPECT_NEAR(glm::distance(f, c.forward), 0.0f, 1e-5f);
        }
    }
}

TEST(SceneGraph, WorldTransformsFollowParentsAndReparentingKeepsWorldPosition) {
    TestGame g;
    auto& s = g.Scene();
    auto& a = s.CreateObject("a");
    auto& b = s.CreateObject("b", &a);
    a.Node().SetPosition({1, 0, 0});
    a.Node().SetEulerAngles({0, 90, 0});
    a.Node().SetLocalScale(engine::Vec3(2));
    b.Node().SetLocalPosition({0, 0, 1});
    // b's offset (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by 90 degrees about Y to (2, 0, 0),
    // and added to a's position (1, 0, 0).
    EXPECT_NEAR(glm::distance(b.Node().Position(), engine::Vec3(3, 0, 0)), 0, 1e-5f);
    const uint64_t v = b.Node().WorldVersion();
    a.Node().SetPosition({0, 0, 0});
    EXPECT_NE(b.Node().WorldVersion(), v) << "moving a parent moves its children";

    auto& c = s.CreateObject("c");
    c.Node().SetPosition({5, 5, 5});
    // With true the world position is kept, so c's local position has to be recomputed under a
    // parent that is both turned and scaled.
    c.Node().SetParent(&b.Node(), true);
    EXPECT_NEAR(glm::distance(c.Node().Position(), engine::Vec3(5, 5, 5)), 0, 1e-4f);
    // A null parent puts c back at the top level, where its bare name is its whole path.
    c.Node().SetParent(nullptr, false);
    EXPECT_EQ(s.Find("c"), &c);
}

TEST(SceneGraph, ChangesReachEveryDescendantWhetherOrNotTheirWorldWasReadSince) {
    TestGame g;
    auto& s = g.Scene();
    auto& a = s.CreateObject("a");
    auto& b = s.CreateObject("b", &a);
    auto& c = s.CreateObject("c", &b);
    auto& d = s.CreateObject("d", &a);
    // No node here is rotated or scaled, so a world position is the plain sum of the local ones,
    // and these small whole numbers allow exact comparison.
    b.Node().SetLocalPosition({0, 1, 0});
    c.Node().SetLocalPosition({0, 0, 1});
    d.Node().SetLocalPosition({2, 0, 0});
    // Each step moves something, then reads only some of the nodes' world transforms, so
    // the next change finds some caches fresh and others stale.
    struct Step {
        const char* what;
        engine::SceneObject* moved;
        engine::Vec3 local;
        // The node whose world position is read right after the move; null reads none.
        engine::SceneObject* read;
    };
    const Step steps[] = {
        {"a moves, nobody read", &a, {1, 0, 0}, nullptr},
        {"a moves again while stale", &a, {2, 0, 0}, &b},
        {"b moves after only b was read", &b, {0, 2, 0}, &d},
        {"a moves after d alone was read", &a, {3, 0, 0}, &c},
        {"c moves itself", &c, {0, 0, 3}, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        uint64_t before[4];
        engine::SceneObject* all[] = {&a, &b, &c, &d};
        for (int i = 0; i < 4; ++i) before[i] = all[i]->Node().WorldVersion();
        step.moved->Node().SetLocalPosition(step.local);
        if (step.read) (void)step.read->Node().Position();
        for (int i = 0; i < 4; ++i) {
            const bool under = all[i]->Node().IsChildOf(step.moved->Node());
            // Checked both ways: nodes under the moved one must get a new version and the others
            // must keep theirs. Moving b, for example, leaves a and d alone.
            EXPECT_EQ(all[i]->Node().WorldVersion() != before[i], under) << all[i]->Name();
        }
        const engine::Vec3 pa = a.Node().LocalPosition();
        const engine::Vec3 pb = pa + b.Node().LocalPosition();
        // After the last step this is (3, 0, 0) + (0, 2, 0) + (0, 0, 3) = (3, 2, 3).
        EXPECT_EQ(c.Node().Position(), pb + c.Node().LocalPosition());
        EXPECT_EQ(d.Node().Position(), pa + d.Node().LocalPosition());
        EXPECT_EQ(b.Node().Position(), pb);
    }
}

TEST(SceneGraph, LookupsByPathTagAndTypeFollowHierarchyOrder) {
    TestGame g;
    auto& s = g.Scene();
    auto& root = s.CreateObject("Canvas");
    auto& menu = s.CreateObject("Menu", &root);
    auto& play = s.CreateObject("Play", &menu);
    auto& other = s.CreateObject("Other", &root);
    menu.AddComponent<Marker>().id = 1;
    play.AddComponent<Marker>().id = 2;
    other.AddComponent<Marker>().id = 3;
    play.SetTag("Joystick");
    other.SetTag("Joystick");

    EXPECT_EQ(s.Find("Canvas/Menu/Play"), &play);
    // The path is relative to the object asked, so it leaves out "Canvas".
    EXPECT_EQ(root.Find("Menu/Play"), &play);
    EXPECT_EQ(s.Find("Canvas/Nope"), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Marker>()->id, 1) << "parents before children";
    auto all = root.GetComponentsInChildren<Marker>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->id, 2) << "depth first: Play comes before Other";
    EXPECT_EQ(s.FindWithTag("Joystick"), &play);
    // Play's own flag is untouched, but it counts as inactive under Menu, which leaves Other as
    // the only active marker for the lookups below.
    menu.SetActive(false);
    EXPECT_EQ(s.FindWithTag("Joystick"), &other) << "the first active object with the tag";
    EXPECT_EQ(s.FindComponents<Marker>().size(), 1u);
    EXPECT_EQ(s.FindComponents<Marker>(true).size(), 3u);
    EXPECT_EQ(root.GetComponentInChildren<Marker>()->id, 3);
}

TEST(SceneGraph, RandomIsSeededAndRangesAreInclusive) {
    engine::RandomGenerator a(42), b(42), c(43);
    bool differs = false;
    int seen[4] = {};
    for (int i = 0; i < 2000; ++i) {
        int x = a.Range(1, 3);
        EXPECT_EQ(x, b.Range(1, 3));
        // Two seeds may agree on single draws from three values, so one difference over the whole
        // run is enough.
        differs |= x != c.Range(1, 3);
        // These end the test before a value outside 1 to 3 could be used as an index into `seen`.
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 3);
        seen[x]++;
        float f = a.Range(-2.0f, 2.0f);
        // The result is dropped; the draw keeps b level with a, or the next integers would no
        // longer match.
        b.Range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(differs);
    // 2000 draws over three values average about 667 each, so 500 leaves room for chance.
    EXPECT_GT(seen[1], 500);
    EXPECT_GT(seen[3], 500) << "the upper bound is reachable";
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(SceneGraph, FormatFillsPlaceholders) {
    EXPECT_EQ(engine::Format("{} of {}", 3, "five"), "3 of five");
    EXPECT_EQ(engine::Format("Level{0} and {0}", 4), "Level4 and 4");
    // Doubled braces give literal ones, and a number with no matching argument stays in the text
    // as written.
    EXPECT_EQ(engine::Format("{{literal}} {2}", 1), "{literal} {2}");
}
