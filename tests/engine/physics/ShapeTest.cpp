// Collider shapes: their extent, centre and the node's scale, as rays and resting bodies see them.
#include <array>
#include <optional>

#include "PhysicsTestScene.h"
#include "engine/assets/Resources.h"
#include "engine/core/Template.h"
#include "engine/platform/EngineTypes.h"
#include "support/TempDir.h"

namespace physics_test {
namespace {

// Places colliders in a physics scene and checks where their surfaces are, by casting rays
// straight down and by letting a body come to rest. TopAt measures the highest hit at a given x,
// and the tests compare it with a height worked out from size, centre and scale. Rays are cast
// right after a change with no step in between, so an edit to a collider or its node must reach
// the physics world at once. The last test sets up bodies and colliders from JSON prefabs instead,
// and expects a bad one to be refused with a precise message.
std::vector<Vec3> CubeCorners(float half) {
    std::vector<Vec3> v;
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: i = 5, binary 101, gives (half, -half,
    // half).
    for (int i = 0; i < 8; ++i)
        v.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    return v;
}

// The y where a ray straight down at x first meets the shape, or nothing.
std::optional<float> TopAt(engine::PhysicsWorld& world, float x) {
    auto hits = world.RaycastAll({x, 50, 0}, {0, -1, 0});
    if (hits.empty()) return std::nullopt;
    // Starts below any height used here and keeps the maximum, so the order of the hits doesn't
    // matter.
    float top = -1e9f;
    for (const auto& h : hits) top = std::max(top, h.point.y);
    return top;
}

TEST(Shape, ExtentFollowsSizeCentreDirectionAndScale) {
    struct Case {
        const char* name;
        std::function<void(engine::SceneObject&)> make;
        Vec3 scale;
        float x;                   // where the ray comes down
        std::optional<float> top;  // expected first hit, or a miss
    };
    using namespace engine;
    const Case cases[] = {
        {"box",
         [](SceneObject& o) {
             // Two units wide, so it reaches x = 1: the ray at 0.9 hits and the next case's ray at
             // 1.1 misses.
             o.AddComponent<BoxCollider>().SetSize({2, 1, 1});
         },
         {1, 1, 1},
         0.9f,
         0.5f},
        {"box, beyond its size",
         [](SceneObject& o) {
             o.AddComponent<BoxCollider>().SetSize({2, 1, 1});
         },
         {1, 1, 1},
         1.1f,
         std::nullopt},
        {"box, scaled as a level platform",
         [](SceneObject& o) { o.AddComponent<BoxCollider>(); },
         {12, 1, 3},
         5.9f,
         0.5f},
        {"box with a centre, scaled",
         [](SceneObject& o) {
             // The scale applies to the centre as well as the size: the centre rises to 1 * 2 = 2
             // and half the height is 0.5 * 2 = 1, which puts the top at 3.
             o.AddComponent<BoxCollider>().SetCenter({0, 1, 0});
         },
         {1, 2, 1},
         0.0f,
         3.0f},
        {"ball",
         [](SceneObject& o) { o.AddComponent<SphereCollider>().SetRadius(0.5f); },
         {1, 1, 1},
         0.0f,
         0.5f},
        {"ball, scaled by its largest axis",
         [](SceneObject& o) { o.AddComponent<SphereCollider>(); },
         {1, 3, 1},
         0.0f,
         1.5f},
        {"upright capsule", [](SceneObject& o) { o.AddComponent<CapsuleCollider>(); }, {1, 1, 1}, 0.0f, 1.0f},
        {"capsule along x, inside its length",
         [](SceneObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.SetDirection(Axis::X);
             // The height includes the caps, so the capsule ends at x = 2 and its straight part at
             // 1.5. The ray at 1.4 still meets the full radius.
             c.SetHeight(4);
         },
         {1, 1, 1},
         1.4f,
         0.5f},
        {"capsule along x, past its caps",
         [](SceneObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.SetDirection(Axis::X);
             c.SetHeight(4);
         },
         {1, 1, 1},
         2.1f,
         std::nullopt},
        {"short capsule is a ball",
         [](SceneObject& o) {
             // The height is less than the diameter of 1. The straight part must shrink to
             // nothing, leaving a ball with its top at 0.5 and not at half the height, 0.1.
             auto& c = o.AddComponent<CapsuleCollider>();
             c.SetRadius(0.5f);
             c.SetHeight(0.2f);
         },
         {1, 1, 1},
         0.0f,
         0.5f},
        {"convex mesh",
         [](SceneObject& o) { o.AddComponent<MeshCollider>().SetVertices(CubeCorners(0.5f)); },
         {2, 2, 2},
         0.9f,
         1.0f},
        {"flat mesh touches nothing",
         [](SceneObject& o) {
             auto v = CubeCorners(0.5f);
             // Flattening the corners leaves a square without volume. The ray passes through its
             // middle and must still find nothing.
             for (auto& p : v) p.y = 0;
             o.AddComponent<MeshCollider>().SetVertices(v);
         },
         {1, 1, 1},
         0.0f,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene w;
        auto& o = w.scene.CreateObject("Shape");
        o.Node().SetLocalScale(c.scale);
        c.make(o);
        auto top = TopAt(w.world, c.x);
        // An assertion, so a mismatch ends the test before `*top` is read from an empty optional.
        ASSERT_EQ(top.has_value(), c.top.has_value());
        if (c.top) {
            EXPECT_NEAR(*top, *c.top, 0.01f);
        }
    }
}

TEST(Shape, ChangesApplyAtOnceAndBodiesRestOnThem) {
    PhysicsScene w;
    auto& platform = w.scene.CreateObject("Platform");
    platform.AddComponent<engine::BoxCollider>();
    EXPECT_NEAR(*TopAt(w.world, 0), 0.5f, 0.01f);
    platform.Node().SetLocalScale({4, 2, 4});
    EXPECT_NEAR(*TopAt(w.world, 0), 1.0f, 0.01f);
    // Size and scale multiply: 2 * 2 = 4 units high, half of them above the centre, so the top is
    // at 2.
    platform.GetComponent<engine::BoxCollider>()->SetSize({1, 2, 1});
    EXPECT_NEAR(*TopAt(w.world, 0), 2.0f, 0.01f);

    // A convex-mesh body lands on it and comes to rest on its lowest corners.
    auto& crate = w.scene.CreateObject("Crate");
    crate.Node().SetPosition({0, 4, 0});
    crate.AddComponent<engine::MeshCollider>().SetVertices(CubeCorners(0.25f));
    crate.AddComponent<engine::Rigidbody>();
    w.Seconds(2.0f);
    // The platform's top at 2 plus the crate's half height of 0.25.
    EXPECT_NEAR(crate.Node().Position().y, 2.25f, 0.02f);
}

TEST(Shape, TemplatesSetBodiesAndCollidersAndReportBadValues) {
    // Needed before loading, so that the component type names in the JSON can be resolved.
    engine::RegisterEngineTypes();
    testing_support::TempDir dir;
    dir.Write("Prefabs/Crate.prefab.json", R"({"name": "Crate", "position": [0, 3, 0], "components": [
        {"type": "Rigidbody", "mass": 5, "drag": 0.5, "constraints": ["PositionZ", "Rotation"], "useGravity": true},
        {"type": "CapsuleCollider", "direction": "X", "radius": 0.25, "height": 1.5, "isTrigger": false,
         "friction": 0.2, "bounciness": 0.1}]})");
    dir.Write("Prefabs/Bad.prefab.json", R"({"name": "Bad", "components": [
        {"type": "Rigidbody", "constraints": ["PositionZ", "Sideways"]}]})");
    engine::Resources assets(dir.Path());
    auto tpl = assets.Load<engine::Template>("Prefabs/Crate");
    PhysicsScene w;
    auto& crate = w.scene.Instantiate(*tpl);
    auto& rb = BodyOf(crate);
    EXPECT_EQ(rb.Mass(), 5.0f);
    EXPECT_EQ(rb.drag, 0.5f);
    EXPECT_EQ(rb.Constraints(), engine::Freeze::PositionZ | engine::Freeze::Rotation);
    auto* capsule = crate.GetComponent<engine::CapsuleCollider>();
    EXPECT_EQ(capsule->Direction(), engine::Axis::X);
    EXPECT_EQ(capsule->Friction(), 0.2f);
    // The prefab never links the two; the collider has to find the body on its own object.
    EXPECT_EQ(capsule->AttachedRigidbody(), &rb);

    try {
        (void)assets.Load<engine::Template>("Prefabs/Bad");
        FAIL() << "a bad constraint name loaded";
    } catch (const engine::AssetError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Bad.prefab.json"), std::string::npos) << what;
        // The index counts from zero, so it points at the second entry, "Sideways", and not at the
        // valid "PositionZ" before it.
        EXPECT_NE(what.find("constraints[1]"), std::string::npos) << what;
        EXPECT_NE(what.find("unknown constraint 'Sideways'"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace physics_test
