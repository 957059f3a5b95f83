// Ray casts that return every hit, and ball overlaps.
#include <algorithm>

#include "PhysicsTestScene.h"

namespace physics_test {
namespace {

using engine::Collider;
using engine::RaycastHit;

// Sorts its own copy nearest first, so the tests do not depend on the order in which the world
// returns hits.
std::vector<RaycastHit> ByDistance(std::vector<RaycastHit> hits) {
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return hits;
}

// Three platforms one unit thick, tops at y = 1, 3 and 5.
struct Stack {
    PhysicsScene w;
    std::vector<engine::SceneObject*> platforms;
    Stack() {
        // Platform 1, for example, has its top at 3 and its centre at 2.5, so it fills y = 2 to 3,
        // and a unit of air separates neighbours.
        for (int i = 0; i < 3; ++i)
            platforms.push_back(&w.Ground(1.0f + 2.0f * float(i), {4, 1, 4}, "Platform" + std::to_string(i)));
    }
    Collider* ColliderOf(int i) const { return platforms[size_t(i)]->GetComponent<Collider>(); }
};

TEST(Raycast, DownwardRayHitsEveryStackedPlatform) {
    Stack s;
    auto hits = ByDistance(s.w.world.RaycastAll({0.5f, 10, 0.5f}, {0, -1, 0}));
    ASSERT_EQ(hits.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RaycastHit& h = hits[size_t(i)];
        // The ray meets the highest platform first: hit 0 is platform 2 with its top at 5, at
        // distance 5 from the start at y = 10.
        const float top = 5.0f - 2.0f * float(i);
        EXPECT_EQ(h.collider, s.ColliderOf(2 - i));
        EXPECT_EQ(h.rigidbody, nullptr);
        EXPECT_NEAR(h.distance, 10.0f - top, 1e-3f);
        EXPECT_NEAR(h.point.y, top, 1e-3f);
        EXPECT_NEAR(h.point.x, 0.5f, 1e-5f);
        EXPECT_NEAR(h.normal.y, 1.0f, 1e-4f);
    }
}

TEST(Raycast, LengthDirectionAndStartLimitTheHits) {
    Stack s;
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float length;
        size_t hits;
    };
    // Expected counts follow from where the ray ends: length 6 from y = 10 stops at 4 and meets
    // only the top at 5, while 7.01 reaches 2.99, just past the top at 3. Length is in world units
    // whatever the size of the direction. A collider that holds the start point is not hit, so
    // only the lowest platform counts there, and a zero direction finds nothing.
    const Case cases[] = {
        {"short ray", {0, 10, 0}, {0, -1, 0}, 6.0f, 1},
        {"just reaching the second top", {0, 10, 0}, {0, -1, 0}, 7.01f, 2},
        {"unnormalised direction", {0, 10, 0}, {0, -20, 0}, 6.0f, 1},
        {"upward from below", {0, -10, 0}, {0, 1, 0}, engine::PhysicsWorld::INFINITE_DISTANCE, 3},
        {"starting inside the middle platform",
         {0, 2.5f, 0},
         {0, -1, 0},
         engine::PhysicsWorld::INFINITE_DISTANCE,
         1},
        {"pointing away", {0, 10, 0}, {0, 1, 0}, engine::PhysicsWorld::INFINITE_DISTANCE, 0},
        {"beside the stack", {10, 10, 0}, {0, -1, 0}, engine::PhysicsWorld::INFINITE_DISTANCE, 0},
        {"zero direction", {0, 10, 0}, {0, 0, 0}, 100.0f, 0},
    };
    std::vector<RaycastHit> hits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is reused across cases, so the call must replace its old contents: a case with
        // three hits is followed by one that expects a single hit.
        EXPECT_EQ(s.w.world.RaycastAll(c.origin, c.direction, c.length, hits), c.hits);
        EXPECT_EQ(hits.size(), c.hits);
    }
}

TEST(Raycast, SeesMovesMadeEarlierInTheFrameAndSkipsTriggersOnRequest) {
    Stack s;
    // Moved, disabled and turned into a trigger without any step in between.
    s.platforms[0]->Node().SetPosition({20, 0.5f, 0});
    s.platforms[1]->GetComponent<Collider>()->SetEnabled(false);
    auto& zone = s.w.Ground(8.0f, {2, 0.2f, 2}, "Zone");
    zone.GetComponent<Collider>()->SetTrigger(true);
    // From the top down: the zone at 8, then platform 2. Platform 1 is disabled and platform 0 now
    // stands at x = 20, where the final ray finds it.
    auto hits = ByDistance(s.w.world.RaycastAll({0, 10, 0}, {0, -1, 0}));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, zone.GetComponent<Collider>());
    EXPECT_EQ(hits[1].collider, s.ColliderOf(2));
    // The last argument leaves triggers out, which removes the zone.
    hits = s.w.world.RaycastAll({0, 10, 0}, {0, -1, 0}, engine::PhysicsWorld::INFINITE_DISTANCE, false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, s.ColliderOf(2));
    EXPECT_EQ(s.w.world.RaycastAll({20, 10, 0}, {0, -1, 0}).size(), 1u);
}

TEST(Raycast, NamesTheChildColliderOfACompoundBody) {
    PhysicsScene w;
    auto& body = w.scene.CreateObject("Body");
    body.Node().SetPosition({0, 5, 0});
    auto& rb = body.AddComponent<engine::Rigidbody>();
    rb.SetKinematic(true);
    std::vector<Collider*> parts;
    for (int i = 0; i < 3; ++i) {
        auto& part = w.scene.CreateObject("Part" + std::to_string(i), &body);
        part.Node().SetLocalPosition({float(i) * 2.0f, 0, 0});
        auto& box = part.AddComponent<engine::BoxCollider>();
        box.SetSize({1, 1, 1});
        parts.push_back(&box);
    }
    // No step has run, so the query itself has to see the newly built body. Each box top lies at
    // 5.5, hence a distance of 4.5 from y = 10.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto hits = w.world.RaycastAll({float(i) * 2.0f, 10, 0}, {0, -1, 0});
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].collider, parts[size_t(i)]);
        // The hit names the child's own collider, but the Rigidbody is the one on the parent.
        EXPECT_EQ(hits[0].rigidbody, &rb);
        EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    }
}

TEST(Overlap, FindsEveryEnabledColliderTouchingOrInsideTheBall) {
    PhysicsScene w;
    auto& floor = w.Ground(0.0f, {10, 1, 10}, "Floor");
    auto& trigger = w.scene.CreateObject("Coin");
    trigger.Node().SetPosition({1, 0.5f, 0});
    trigger.AddComponent<engine::SphereCollider>().SetTrigger(true);
    auto& enemy = w.Box({-1, 1, 0}, {0.5f, 2, 0.5f}, 1.0f, "Enemy");
    auto& far = w.Ball({6, 6, 0}, 0.5f, 1.0f, "Far");
    BodyOf(far).SetUseGravity(false);
    // Sorted names make the comparison independent of the order of results; a collider reported
    // twice would show up as a repeated name.
    auto names = [&](Vec3 c, float r) {
        std::vector<std::string> out;
        for (Collider* col : w.world.OverlapSphere(c, r)) out.push_back(col->Object().Name());
        std::sort(out.begin(), out.end());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names({0, 1, 0}, 1.5f), (Names{"Coin", "Enemy", "Floor"}));
    // A ball wholly inside a collider finds it.
    EXPECT_EQ(names({3, -0.5f, 3}, 0.1f), (Names{"Floor"}));
    EXPECT_EQ(names({0, 20, 0}, 1.0f), Names{});

    // Disabled colliders and inactive objects are never found; moves count at once.
    enemy.GetComponent<Collider>()->SetEnabled(false);
    trigger.SetActive(false);
    far.Node().SetPosition({0, 1.5f, 0});
    EXPECT_EQ(names({0, 1, 0}, 1.5f), (Names{"Far", "Floor"}));
    enemy.GetComponent<Collider>()->SetEnabled(true);
    trigger.SetActive(true);
    floor.GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(names({0, 1, 0}, 1.5f), (Names{"Coin", "Enemy", "Far"}));

    // Each collider once, in a reused list.
    std::vector<Collider*> found;
    // Coin, Enemy and Far: the floor is within reach but still disabled.
    EXPECT_EQ(w.world.OverlapSphere({0, 1, 0}, 5.0f, found), 3u);
}

TEST(Overlap, SeesWhereTheLastStepMovedABody) {
    PhysicsScene w;
    auto& ball = w.Ball({0, 0, 0}, 0.5f);
    auto& sensor = w.scene.CreateObject("Sensor", &ball);
    sensor.Node().SetLocalPosition({0, 2, 0});
    auto& trigger = sensor.AddComponent<engine::SphereCollider>();
    trigger.SetRadius(0.3f);
    trigger.SetTrigger(true);
    BodyOf(ball).SetUseGravity(false);
    BodyOf(ball).SetVelocity({30, 0, 0});
    w.Step();  // 0.6 to the right
    ASSERT_NEAR(ball.Node().Position().x, 0.6f, 1e-4f);
    // The ball now spans x = 0.1 to 1.1 and the probe starts at 1.0. At its old place, reaching
    // only 0.5, the ball would be missed.
    EXPECT_EQ(w.world.OverlapSphere({1.2f, 0, 0}, 0.2f),
              std::vector<Collider*>{ball.GetComponent<Collider>()});
    // x = 1.05 is inside the ball but beyond the sensor, which ends at 0.9, so exactly one hit is
    // expected.
    EXPECT_EQ(w.world.RaycastAll({1.05f, 5, 0}, {0, -1, 0}).size(), 1u);
    // A trigger riding on the body moved with it.
    EXPECT_EQ(w.world.OverlapSphere({1.0f, 2, 0}, 0.2f), std::vector<Collider*>{&trigger});
    EXPECT_EQ(trigger.AttachedRigidbody(), &BodyOf(ball));
}

TEST(Overlap, ReportsEachPartOfACompoundBody) {
    PhysicsScene w;
    auto& body = w.scene.CreateObject("Body");
    body.AddComponent<engine::Rigidbody>().SetKinematic(true);
    std::vector<Collider*> parts;
    for (int i = 0; i < 2; ++i) {
        auto& part = w.scene.CreateObject("Part", &body);
        part.Node().SetLocalPosition({float(i) * 3.0f, 0, 0});
        parts.push_back(&part.AddComponent<engine::SphereCollider>());
    }
    // The parts stand at x = 0 and 3; a probe near one must not return the other, although both
    // belong to one body.
    EXPECT_EQ(w.world.OverlapSphere({3.2f, 0, 0}, 0.5f), std::vector<Collider*>{parts[1]});
    EXPECT_EQ(w.world.OverlapSphere({-0.2f, 0, 0}, 0.5f), std::vector<Collider*>{parts[0]});
    // This ball reaches from x = -0.5 to 3.5 and covers both centres.
    EXPECT_EQ(w.world.OverlapSphere({1.5f, 0, 0}, 2.0f).size(), 2u);
}

}  // namespace
}  // namespace physics_test
