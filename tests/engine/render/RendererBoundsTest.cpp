// What renderers report about where they are: world bounds that follow their node at
// once, text bounds current right after a change, line ribbons, and the ground a blob
// shadow lands on.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "support/TestGame.h"

namespace {

using engine::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(RendererBounds, FollowTheNodeAtOnce) {
    engine::Scene scene(1);
    auto& o = scene.CreateObject("Box");
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.SetMesh(std::make_shared<engine::Mesh>(engine::GenerateMesh({})));
    ExpectNear(r.WorldBounds().Size(), Vec3(1), 1e-5f, "unit box");
    // Moved, scaled and turned: read straight away, no frame in between.
    o.Node().SetLocal({9999, 9999, 9999}, engine::EulerToQuat({0, 45, 0}), {2, 0.3f, 2});
    engine::Bounds b = r.WorldBounds();
    ExpectNear(b.center, Vec3(9999), 1e-2f, "moved");
    ExpectNear(b.Size(), Vec3(2 * std::sqrt(2.0f), 0.3f, 2 * std::sqrt(2.0f)), 1e-3f, "turned box");
    // A measuring renderer that is switched off still knows its extent.
    r.SetEnabled(false);
    ExpectNear(r.WorldBounds().center, Vec3(9999), 1e-2f, "disabled");
    r.SetEnabled(true);
    // A parent's move counts too.
    auto& parent = scene.CreateObject("Parent");
    o.Node().SetParent(&parent.Node(), false);
    o.Node().SetLocal({0, 0, 0}, engine::QuatIdentity(), Vec3(1));
    parent.Node().SetPosition({-3, 0, 0});
    ExpectNear(r.WorldBounds().center, Vec3(-3, 0, 0), 1e-5f, "through the parent");

    auto& s = scene.CreateObject("Sprite").AddComponent<engine::SpriteRenderer>();
    s.size = {2, 0.5f};
    ExpectNear(s.WorldBounds().Size(), Vec3(2, 0.5f, 0), 1e-5f, "sprite");
}

TEST(RendererBounds, TextBoundsAreCurrentAfterAChange) {
    testing_support::TestGame game;
    auto& label = game.Scene().CreateObject("Label").AddComponent<engine::WorldText>();
    label.fontSize = 1.0f;
    label.alignment = engine::TextAlign::Left;
    label.SetText("Al");
    label.ForceMeshUpdate();
    engine::Bounds shortName = label.TextBounds();
    ASSERT_GT(shortName.Size().x, 0.3f) << "the default font is missing?";
    EXPECT_NEAR(shortName.Min().x, 0.0f, 0.1f) << "left-aligned text starts at the origin";
    label.SetText("Alexandria");
    label.ForceMeshUpdate();
    engine::Bounds longName = label.TextBounds();
    EXPECT_GT(longName.Size().x, shortName.Size().x * 3.0f);
    EXPECT_NEAR(longName.Min().x, shortName.Min().x, 1e-4f);

    label.alignment = engine::TextAlign::Center;
    engine::Bounds centred = label.TextBounds();  // also rebuilt when read
    EXPECT_NEAR(centred.center.x, 0.0f, 0.05f);
    label.alignment = engine::TextAlign::Right;
    EXPECT_NEAR(label.TextBounds().Max().x, 0.0f, 0.1f);

    label.SetText("Two\nlines");
    EXPECT_GT(label.TextBounds().Size().y, 1.5f);
    label.SetText("");
    EXPECT_EQ(label.TextBounds().Size(), Vec3(0.0f));
    // Bigger letters, bigger box.
    label.SetText("Al");
    label.fontSize = 2.0f;
    EXPECT_NEAR(label.TextBounds().Size().x, shortName.Size().x * 2.0f, 1e-3f);
}

TEST(RendererBounds, LinesRunThroughTheirPoints) {
    engine::Scene scene(1);
    auto& cam = scene.CreateObject("Camera");
    cam.Node().SetPosition({0, 0, -10});
    cam.AddComponent<engine::Camera>();
    auto& lineObject = scene.CreateObject("Line");
    auto& line = lineObject.AddComponent<engine::LineRenderer>();
    line.SetPositions({{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    line.startWidth = 0.2f;
    line.endWidth = 0.2f;
    line.SetPosition(7, {100, 100, 100});  // out of range: ignored
    engine::Bounds b = line.WorldBounds();
    ExpectNear(b.Min(), Vec3(-1.1f, -0.1f, -0.1f), 1e-5f, "line min");
    ExpectNear(b.Max(), Vec3(1.1f, 1.1f, 0.1f), 1e-5f, "line max");
    scene.Render().BuildFrame(720, 1280);
    const auto& q = scene.Render().Queue();
    ASSERT_EQ(q.items.size(), 1u);
    const engine::Mesh& ribbon = *q.items[0].mesh;
    EXPECT_EQ(ribbon.vertices.size(), 6u);
    EXPECT_EQ(ribbon.indices.size(), 12u);
    // Seen from the camera, the ribbon is as wide as asked: the ends are 0.2 apart across the line.
    EXPECT_NEAR(glm::distance(ribbon.vertices[0].position, ribbon.vertices[1].position), 0.2f, 1e-4f);
    // Local points move with the node.
    line.useWorldSpace = false;
    lineObject.Node().SetPosition({0, 5, 0});
    EXPECT_NEAR(line.WorldPoint(1).y, 6.0f, 1e-5f);
    // Fewer than two points draw nothing.
    line.SetPositionCount(1);
    scene.Render().BuildFrame(720, 1280);
    EXPECT_TRUE(scene.Render().Queue().items.empty());
}

TEST(RendererBounds, BlobShadowsLandOnTheHighestGroundBelow) {
    engine::Scene scene(1);
    auto mesh = std::make_shared<engine::Mesh>(engine::GenerateMesh({}));
    auto platform = [&](Vec3 at, Vec3 size) {
        auto& o = scene.CreateObject("Platform");
        o.Node().SetLocal(at, engine::QuatIdentity(), size);
        o.AddComponent<engine::MeshRenderer>().SetMesh(mesh);
    };
    platform({0, -0.5f, 0}, {10, 1, 10});  // floor, top at 0
    platform({3, 1.5f, 0}, {2, 1, 2});     // a ledge, top at 2
    platform({0, 5, 0}, {10, 1, 10});      // a ceiling overhead
    auto& hero = scene.CreateObject("Hero");
    auto& shadow = hero.AddComponent<engine::BlobShadow>();
    auto& body = scene.CreateObject("Body", &hero);
    body.Node().SetLocalPosition({0, 1, 0});
    body.AddComponent<engine::MeshRenderer>().SetMesh(mesh);  // its own body never catches the shadow

    struct Case {
        Vec3 at;
        float maxDistance;
        bool found;
        float groundY, height;
    };
    const Case cases[] = {
        {{0, 0, 0}, 6, true, 0.0f, 0.0f},   {{0, 3, 0}, 6, true, 0.0f, 3.0f},
        {{3, 3, 0}, 6, true, 2.0f, 1.0f},    // over the ledge
        {{3, 1, 0}, 6, true, 0.0f, 1.0f},    // lower than the ledge's top: the floor
        {{0, 3, 0}, 2, false, 0.0f, 0.0f},   // the floor is farther down than the shadow reaches
        {{20, 1, 0}, 6, false, 0.0f, 0.0f},  // off the edge
        {{0, 7, 0}, 6, true, 5.5f, 1.5f},    // on top of the ceiling
    };
    for (const Case& c : cases) {
        hero.Node().SetPosition(c.at);
        shadow.maxDistance = c.maxDistance;
        Vec3 p;
        float h = 0;
        bool found = shadow.GroundPoint(p, h);
        EXPECT_EQ(found, c.found) << c.at.x << "," << c.at.y;
        if (!found || !c.found) continue;
        EXPECT_NEAR(p.y, c.groundY, 1e-4f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(h, c.height, 1e-4f) << c.at.x << "," << c.at.y;
    }
}

}  // namespace
