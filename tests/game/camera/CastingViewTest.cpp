// The casting view in the real main scene: a steered sphere, the character and the
// enemies in the sphere's reach stay on the screen the main camera draws; the throw
// stays framed, then the view blends back; the play view underneath never widens; and
// the steering stops where the widest view ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraSystem.h"
#include "engine/render/Camera.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CastingView.h"
#include "game/character/CharCaster.h"
#include "game/character/CharInputController.h"
#include "app/StateSnapshot.h"
#include "game/enemies/EnemyWorld.h"

using game::CastingView;
using game::CharCaster;

namespace {

class CastingViewTest : public enemytest::EnemyWorld {
protected:
    CastingViewTest() {
        engine::SceneObject& player = *Gameplay().player->gameObject;
        player.GetComponent<game::CharInputController>()->SetEnabled(false);
        caster = player.GetComponent<CharCaster>();
        cameras = game::cameraManager().Get();
        cameras->BindAllCameras(PlayerNode(), game::CameraState::Default);
    }
    CharCaster* caster = nullptr;
    game::CameraManager* cameras = nullptr;

    engine::Camera& View() { return *engine::Camera::Main(Scene()); }
    engine::SceneObject* Sphere() { return caster->activeKirbyAttack.Get(); }
    bool OnScreen(engine::Vec3 p) {
        const engine::Vec3 v = View().WorldToViewportPoint(p);
        return v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
    }
    // The character's feet and head, and the sphere's sides, all on screen.
    ::testing::AssertionResult CharacterAndSphereShown() {
        const engine::Vec3 feet = PlayerNode().Position();
        for (engine::Vec3 p : {feet, feet + engine::Vec3(0.0f, 2.0f, 0.0f)})
            if (!OnScreen(p)) return ::testing::AssertionFailure() << "the character is cut at y " << p.y;
        if (engine::SceneObject* s = Sphere()) {
            const engine::Vec3 c = s->Node().Position();
            const float r = 0.5f * s->Node().LocalScale().x;
            for (engine::Vec3 p : {c, c - engine::Vec3(r, 0, 0), c + engine::Vec3(r, 0, 0)})
                if (!OnScreen(p)) return ::testing::AssertionFailure() << "the sphere is cut at x " << p.x;
        }
        return ::testing::AssertionSuccess();
    }
    void Hold(int frames, float x, float y) {
        for (int i = 0; i < frames; ++i) {
            caster->CastTowards(x, y);
            game->Step();
        }
    }
};

TEST(FitFraming, ShowsEveryCornerOfTheBoxTightlyWithinItsDistances) {
    const engine::Quat pitched = engine::EulerToQuat({12.0f, 0.0f, 0.0f});
    enum Fit { Nearest, Tight, Widest };
    struct Case {
        game::ViewBox box;
        Fit fit;
    };
    for (const Case& c : {Case{{-1, 1, 0, 3}, Nearest}, Case{{-5, 4, -1, 4}, Tight}, Case{{-2, 2, -6, 9}, Tight},
                          Case{{-30, 30, 0, 3}, Widest}}) {
        const engine::CameraPose pose = game::FitFraming(c.box, pitched, 50.0f, 0.5625f, 1.1f, 14.0f, 28.0f);
        const engine::Vec3 centre(0.5f * (c.box.left + c.box.right), 0.5f * (c.box.bottom + c.box.top), 0);
        const float distance = glm::length(pose.position - centre);
        if (c.fit == Nearest) {
            EXPECT_NEAR(distance, 14.0f, 1e-3f);
        }
        if (c.fit == Widest) {
            EXPECT_NEAR(distance, 28.0f, 1e-3f);
        }
        if (c.fit == Widest) continue;  // too big to show whole
        float reach = 0.0f;  // how far out the farthest corner lies, 1 at the view's edge
        for (float x : {c.box.left, c.box.right})
            for (float y : {c.box.bottom, c.box.top}) {
                const engine::Vec3 v = engine::PoseViewportPoint(pose, 0.5625f, {x, y, 0});
                EXPECT_GT(v.z, 0.0f);
                reach = std::max({reach, std::abs(v.x - 0.5f) * 2.0f, std::abs(v.y - 0.5f) * 2.0f});
            }
        EXPECT_LE(reach, 1.0f / 1.1f + 1e-3f) << "the margin is kept";
        if (c.fit == Tight) {
            EXPECT_NEAR(reach, 1.0f / 1.1f, 1e-3f) << "and no more";
        }
    }
}

TEST_F(CastingViewTest, ASphereSteeredAwayStaysOnScreenWithTheCharacterAndStopsAtTheWidestView) {
    PlacePlayer({0.0f, 0.0f, 0.0f});
    game->StepSeconds(1.0f);
    ASSERT_TRUE(cameras->InPlayView(PlayerNode().Position()));
    Hold(1, 0.0f, 0.0f);
    ASSERT_NE(Sphere(), nullptr);
    float lastX = Sphere()->Node().Position().x;
    bool stopped = false;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        Hold(1, 1.0f, 0.4f);
        ASSERT_TRUE(CharacterAndSphereShown()) << "frame " << frame;
        const float x = Sphere()->Node().Position().x;
        if (frame > 60 * 6) stopped = stopped || x == lastX;
        lastX = x;
    }
    EXPECT_TRUE(stopped) << "the steering ends at the edge of the widest view, at x " << lastX;
    EXPECT_GT(lastX, 5.0f) << "well beyond what the play view shows";
    // Underneath, the play view has not moved: the sphere is outside it, the character
    // where it always stands.
    EXPECT_FALSE(cameras->InPlayView(Sphere()->Node().Position()));
    const engine::Vec3 play = cameras->PlayViewportPoint(PlayerNode().Position());
    EXPECT_NEAR(play.x, 0.5f, 0.02f);
    EXPECT_NEAR(play.y, 0.42f, 0.02f);
    // Steered back, it comes back.
    Hold(30, -1.0f, 0.0f);
    EXPECT_LT(Sphere()->Node().Position().x, lastX - 1.5f);
}

TEST_F(CastingViewTest, TheThrowStaysFramedThenTheViewBlendsBackToThePlayView) {
    Keeper();
    game::Enemy& target = Spawn({7.0f, 0.0f, 0.0f});
    target.state = game::EnemyState::Win;  // stands still: the test is about the view
    PlacePlayer({0.0f, 0.0f, 0.0f});
    game->StepSeconds(1.0f);
    ASSERT_FALSE(OnScreen(target.Node().Position())) << "the enemy starts off the play view";
    Hold(1, 0.0f, 0.0f);
    Hold(90, 1.0f, 0.0f);  // the sphere travels towards it and grows
    Sphere()->Node().SetPosition(target.Node().Position() + engine::Vec3(-0.5f, 1.0f, 0.0f));
    Hold(20, 0.0f, 0.0f);
    EXPECT_TRUE(OnScreen(target.Node().Position())) << "an enemy in the sphere's reach is framed";
    caster->EndCasting();
    ASSERT_EQ(target.state, game::EnemyState::Explode);
    // The throw: 0.6 s after the burst, the sphere gone at 0.66 s, then held a second.
    for (int frame = 0; frame < 90; ++frame) {
        game->Step();
        ASSERT_TRUE(CharacterAndSphereShown()) << "frame " << frame;
        ASSERT_TRUE(OnScreen(target.Node().Position())) << "the thrown enemy, frame " << frame;
    }
    EXPECT_EQ(Sphere(), nullptr);
    game->StepSeconds(2.5f);
    const engine::CameraPose shown{View().Node().Position(), View().Node().Rotation(), View().fieldOfView};
    const engine::CameraPose play = cameras->Camera(game::CameraState::Default).OwnPose();
    EXPECT_LT(glm::distance(shown.position, play.position), 1e-3f) << "back to the play view";
    EXPECT_EQ(cameras->Camera(game::CameraState::Default).OverlayWeight(), 0.0f);
}

TEST_F(CastingViewTest, TheStateReportsTheSphereWhereTheScreenShowsIt) {
    PlacePlayer({0.0f, 0.0f, 0.0f});
    game->StepSeconds(0.5f);
    EXPECT_TRUE(app::StateSnapshot(game->Prefs())["sphere"].is_null()) << "no sphere yet";
    Hold(1, 0.0f, 0.0f);
    Hold(60, 1.0f, 0.5f);
    const nlohmann::json s = app::StateSnapshot(game->Prefs())["sphere"];
    ASSERT_TRUE(s.is_object());
    const engine::Vec3 at = Sphere()->Node().Position();
    const engine::Vec3 screen = View().WorldToScreenPoint(at);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s["position"][i].get<float>(), at[i]);
    EXPECT_FLOAT_EQ(s["screen"][0].get<float>(), screen.x);
    EXPECT_FLOAT_EQ(s["screen"][1].get<float>(), screen.y);
    EXPECT_GT(screen.y, 640.0f) << "origin bottom-left: a sphere above the character is high on screen";
    EXPECT_EQ(s["onScreen"], true);
    EXPECT_FLOAT_EQ(s["scale"].get<float>(), Sphere()->Node().LocalScale().x);
    // Far out of view (put there, as no steering can), it says so.
    Sphere()->Node().SetPosition(at + engine::Vec3(60.0f, 0.0f, 0.0f));
    EXPECT_EQ(app::StateSnapshot(game->Prefs())["sphere"]["onScreen"], false);
}

}  // namespace
