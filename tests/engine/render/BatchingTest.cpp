// How a frame becomes draw calls: repeated meshes share one instanced draw whatever
// their colours, opaque batches go nearest first, transparent items farthest first,
// and what the camera cannot see is left out.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "support/TestGame.h"

namespace {

using engine::Color;
using engine::Pass;
using engine::Program;
using engine::Vec3;

// Builds small scenes, turns them into a frame and inspects the resulting draw queue without
// drawing a pixel. The fixture owns the scene, two meshes and two materials that the renderers
// share, since draws can only be merged when mesh and material match. Add places a renderer, and
// Batches rebuilds the frame before copying out one pass, so a test can move or hide things
// between calls and see the effect. Stats and queue contents describe the latest BuildFrame, so
// they are read after it.
struct BatchWorld {
    engine::Scene scene{1};
    std::shared_ptr<engine::Mesh> tile, ball;
    std::shared_ptr<engine::Material> body, outline;
    BatchWorld() {
        auto& cam = scene.CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.Node().SetPosition({0, 10, -30});
        cam.AddComponent<engine::Camera>();
        engine::MeshSpec s;
        s.generator = engine::MeshShape::HexagonPrism;
        tile = std::make_shared<engine::Mesh>(engine::GenerateMesh(s));
        s.generator = engine::MeshShape::Sphere;
        ball = std::make_shared<engine::Mesh>(engine::GenerateMesh(s));
        body = std::make_shared<engine::Material>(engine::ShaderKind::Toon);
        // A Toon material adds an outline draw of its own, as the last test relies on. Width 0
        // keeps it out, so here outlines come only from the outline material put in slot 1.
        body->SetFloat("_OutlineWidth", 0.0f);
        outline = std::make_shared<engine::Material>(engine::ShaderKind::Outline);
    }
    engine::MeshRenderer& Add(std::shared_ptr<engine::Mesh> mesh, Vec3 at) {
        auto& o = scene.CreateObject("Thing");
        o.Node().SetPosition(at);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.SetMesh(mesh);
        r.SetSharedMaterial(body, 0);
        return r;
    }
    std::vector<engine::DrawBatch> Batches(Pass pass) {
        scene.Render().BuildFrame(720, 1280);
        std::vector<engine::DrawBatch> out;
        for (const auto& b : scene.Render().Queue().batches)
            if (b.pass == pass) out.push_back(b);
        return out;
    }
};

TEST(Batching, FourHundredTilesWithTheirOwnColoursAreOneDrawPerPass) {
    BatchWorld w;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            // x runs from -10 to 9 and z from 0 to 19, ahead of the camera at z -30. The whole
            // floor has to be in view, because a culled tile would lower the 400 expected below.
            auto& r = w.Add(w.tile, {float(i) - 10.0f, 0, float(j)});
            r.SetSharedMaterial(w.outline, 1);
            // Every tile its own body and outline colour, as the floor's tiles have.
            r.GetMaterial(0).SetColor(Color(float(i) / 20.0f, float(j) / 20.0f, 0.5f, 1));
            r.GetMaterial(1).SetColor(Color(0, 0, float(i + j) / 40.0f, 1));
        }
    auto opaque = w.Batches(Pass::Opaque);
    auto outlines = w.Batches(Pass::Outline);
    ASSERT_EQ(opaque.size(), 1u);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(opaque[0].instanceCount, 400u);
    EXPECT_EQ(outlines[0].instanceCount, 400u);
    EXPECT_EQ(w.scene.Render().Stats().drawCalls, 3) << "sky, bodies, outlines";
    // Each instance keeps its own colour.
    const auto& q = w.scene.Render().Queue();
    std::vector<engine::Vec4> colours;
    // A batch holds a range into sortedInstances, not the instances themselves, so the index
    // starts at firstInstance.
    for (uint32_t k = 0; k < opaque[0].instanceCount; ++k)
        colours.push_back(q.sortedInstances[opaque[0].firstInstance + k].block.color0);
    // std::unique drops only adjacent duplicates, hence the sort. Comparing x and y is enough
    // because the other two channels are the same for every tile; the pairs (i/20, j/20) give 400
    // different colours.
    std::sort(colours.begin(), colours.end(),
              [](auto a, auto b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
    EXPECT_EQ(std::unique(colours.begin(), colours.end()) - colours.begin(), 400);
}

TEST(Batching, OpaqueNearestFirstTransparentFarthestFirst) {
    BatchWorld w;
    // Seen from z -30 the balls are 70 and 90 away and the tile 35. The tile is added between the
    // balls, so neither the order nor the merging of the balls can come from the order of
    // creation.
    w.Add(w.ball, {0, 0, 40});
    w.Add(w.tile, {0, 0, 5});
    w.Add(w.ball, {0, 0, 60});
    auto opaque = w.Batches(Pass::Opaque);
    ASSERT_EQ(opaque.size(), 2u);
    EXPECT_EQ(opaque[0].mesh, w.tile.get()) << "the nearer batch draws first";
    EXPECT_EQ(opaque[1].instanceCount, 2u);
    const auto& q = w.scene.Render().Queue();
    // Column 3 of the model matrix is the translation, which gives the instance's world position.
    EXPECT_LT(q.DepthOf(Vec3(q.sortedInstances[opaque[1].firstInstance].model[3])),
              q.DepthOf(Vec3(q.sortedInstances[opaque[1].firstInstance + 1].model[3])))
        << "nearer instances first within a batch";

    // Sprites at three depths, and one in a later sorting order that draws last anyway.
    auto sprite = [&](float z, int order) {
        auto& o = w.scene.CreateObject("Sprite");
        o.Node().SetPosition({0, 0, z});
        auto& s = o.AddComponent<engine::SpriteRenderer>();
        s.sortingOrder = order;
        s.color = Color(z / 100.0f, float(order), 0, 1);
        return &s;
    };
    sprite(10, 0);
    sprite(30, 0);
    sprite(20, 0);
    sprite(5, -1);
    // q is a reference to the queue, so after this rebuild it reads the new frame's instances;
    // firstInstance values from the earlier batches no longer apply.
    w.scene.Render().BuildFrame(720, 1280);
    std::vector<float> zs;
    for (const auto& b : w.scene.Render().Queue().batches) {
        if (b.pass != Pass::Transparent) continue;
        for (uint32_t k = 0; k < b.instanceCount; ++k)
            zs.push_back(q.sortedInstances[b.firstInstance + k].model[3].z);
    }
    // Sorting order outranks depth: the sprite at z 5 is the nearest, yet its order -1 puts it
    // first. The three with order 0 then go from far to near.
    EXPECT_EQ(zs, (std::vector<float>{5, 30, 20, 10}));
}

TEST(Batching, WhatTheCameraCannotSeeIsLeftOut) {
    BatchWorld w;
    w.Add(w.ball, {0, 0, 0});
    w.Add(w.ball, {0, 0, -40});  // behind the camera
    w.Add(w.ball, {500, 0, 0});  // far off to the side
    auto& hidden = w.Add(w.ball, {1, 0, 0});
    hidden.Object().SetActive(false);
    auto opaque = w.Batches(Pass::Opaque);
    ASSERT_EQ(opaque.size(), 1u);
    EXPECT_EQ(opaque[0].instanceCount, 1u);
    EXPECT_EQ(w.scene.Render().Stats().renderers, 1);
    // The same renderer counts again once active, which shows that it was missing for being
    // inactive and not for its position.
    hidden.Object().SetActive(true);
    EXPECT_EQ(w.Batches(Pass::Opaque)[0].instanceCount, 2u);
}

TEST(Batching, TheRenderTestSceneStaysUnderItsDrawCallBudget) {
    testing_support::TestGame game("Scenes/RenderTest");
    game.Step(30);
    auto& rw = game.Scene().Render();
    rw.BuildFrame(720, 1280);
    // The two limits belong together: few draw calls mean something only if many instances were
    // drawn with them.
    EXPECT_LT(rw.Stats().drawCalls, 40);
    EXPECT_GT(rw.Stats().instances, 150) << "floor, characters, particles";
}

// Levels of detail: a rounded mesh small on screen is drawn with a coarser stand-in (the
// outline hull with one at least as coarse), one filling the view at its finest, and the
// choice follows the size on screen: distance and scale alike.
TEST(Batching, SmallRoundShapesAreDrawnWithFewerTriangles) {
    BatchWorld w;
    engine::MeshSpec s;
    s.generator = engine::MeshShape::Sphere;
    s.segments = 32;
    s.rings = 16;
    std::shared_ptr<engine::Mesh> ball = engine::GenerateMeshWithDetail(s);
    // The fixture's body has its outline switched off, so a fresh Toon material is needed to get
    // an item in the outline pass.
    auto toon = std::make_shared<engine::Material>(engine::ShaderKind::Toon);
    auto& r = w.Add(ball, {0, 10, -27});
    r.SetSharedMaterial(toon, 0);
    auto drawn = [&](Pass pass) {
        w.scene.Render().BuildFrame(720, 1280);
        for (const auto& it : w.scene.Render().Queue().items)
            if (it.pass == pass) return it.mesh;
        return static_cast<const engine::Mesh*>(nullptr);
    };
    auto triangles = [](const engine::Mesh* m) { return m ? m->indices.size() / 3 : 0; };
    EXPECT_EQ(drawn(Pass::Opaque), ball.get()) << "3 units away, the ball fills much of the view";
    EXPECT_EQ(drawn(Pass::Outline), ball.get());
    const size_t near = triangles(ball.get());
    r.Node().SetPosition({0, 10, 30});
    const size_t far = triangles(drawn(Pass::Opaque));
    EXPECT_LE(far * 4, near) << "60 units away it spans a few pixels";
    EXPECT_LE(triangles(drawn(Pass::Outline)), far);
    // Size over distance is what counts: 20 / 60 equals the 1 / 3 of the unit ball at 3 units, so
    // the finest mesh is due again.
    r.Node().SetLocalScale(Vec3(20.0f));
    EXPECT_EQ(drawn(Pass::Opaque), ball.get()) << "scaled up, it is large on screen again";
    // The stats come from the frame built just above. Body and outline may each use the full mesh,
    // so the total is at most twice its triangles.
    EXPECT_LT(w.scene.Render().Stats().triangles, long(near) * 2 + 1);
}

}  // namespace
