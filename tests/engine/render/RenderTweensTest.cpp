// Tweens of what renderers draw: they change the renderer's own material instance on
// the game clock and stop with the renderer.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTweens.h"

namespace {

using engine::Color;

// Two renderers share one blue material, so a tween that wrote to the shared material instead of
// the renderer's own instance would show on the second tile. Tweens are started on the scene's
// tween list and move only as Step advances the scene by frames of 1/60 s. The tests look at
// values halfway, at the end, and after the tweened renderer has been destroyed.
struct TwoTiles {
    engine::Scene scene{1};
    std::shared_ptr<engine::Material> shared = std::make_shared<engine::Material>(engine::ShaderKind::Toon);
    engine::MeshRenderer* a = nullptr;
    engine::MeshRenderer* b = nullptr;
    TwoTiles() {
        shared->SetColor(Color(0, 0, 1, 1));
        shared->SetFloat("_TextureImpact", 1.0f);
        for (auto** r : {&a, &b}) {
            *r = &scene.CreateObject("Tile").AddComponent<engine::MeshRenderer>();
            (*r)->SetSharedMaterial(shared);
        }
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) scene.Frame(1.0f / 60.0f);
    }
};

TEST(RenderTweens, ColourAndFloatMoveOnlyTheRenderersOwnInstance) {
    TwoTiles w;
    bool done = false;
    // From (0, 0, 1, 1) to (1, 0, 0, 0), red, blue and alpha all pass 0.5 at half time, but only
    // with linear easing.
    engine::TweenColor(w.scene.Tweens(), *w.a, Color(1, 0, 0, 0), 1.0f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([&] { done = true; });
    // No ease is set here, so this colour is checked only at its end.
    engine::TweenColor(w.scene.Tweens(), *w.a, "_OutlineColor", Color(1, 1, 1, 1), 1.0f);
    engine::TweenFloat(w.scene.Tweens(), *w.a, "_TextureImpact", 0.0f, 1.0f).SetEase(engine::Ease::Linear);
    w.Step(30);
    Color half = w.a->DrawnMaterial().GetColor();
    EXPECT_NEAR(half.r, 0.5f, 0.02f);
    EXPECT_NEAR(half.b, 0.5f, 0.02f);
    EXPECT_NEAR(half.a, 0.5f, 0.02f) << "alpha moves too";
    EXPECT_NEAR(w.a->DrawnMaterial().GetFloat("_TextureImpact"), 0.5f, 0.02f);
    EXPECT_EQ(w.b->DrawnMaterial().GetColor(), Color(0, 0, 1, 1)) << "the other tile keeps the shared look";
    EXPECT_EQ(w.shared->GetColor(), Color(0, 0, 1, 1));
    // 61 frames are 1.017 s, just past the one-second duration, so the end values can be compared
    // exactly.
    w.Step(31);
    EXPECT_TRUE(done);
    EXPECT_EQ(w.a->DrawnMaterial().GetColor(), Color(1, 0, 0, 0));
    EXPECT_EQ(w.a->DrawnMaterial().GetColor("_OutlineColor"), Color(1, 1, 1, 1));
    EXPECT_EQ(w.a->DrawnMaterial().GetFloat("_TextureImpact"), 0.0f);
}

TEST(RenderTweens, DestroyingTheRendererStopsItsTweensWithoutCompleting) {
    TwoTiles w;
    bool completed = false;
    auto tween = engine::TweenColor(w.scene.Tweens(), *w.a, Color(1, 0, 0, 1), 1.0f).OnComplete([&] {
        completed = true;
    });
    w.Step(10);
    // Kill returns how many tweens it stopped, and the second renderer has none.
    EXPECT_EQ(w.scene.Tweens().Kill(*w.b), 0) << "only the tweened renderer is a target";
    w.scene.Destroy(w.a->Object());
    // 80 frames in total are 1.33 s, long enough for the tween to have completed had it still been
    // running.
    w.Step(70);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(completed);
}

}  // namespace
