// Labels beside the view's edges and labels of long names: a bar near a side of the
// screen moves in to stay whole (a character far off keeps its labels), and two
// enemies' long names never overlap.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "game/camera/CameraManager.h"
#include "game/character/HPBarController.h"
#include "game/character/NameController.h"
#include "game/enemies/EnemyWorld.h"
#include "game/ui/LabelSpacing.h"

namespace {

class LabelEdges : public enemytest::EnemyWorld {
protected:
    LabelEdges() { game::cameraManager()->BindAllCameras(PlayerNode(), game::CameraState::Default); }
    engine::Camera& View() { return *engine::Camera::Main(Scene()); }
    // The bar's sides on screen, in pixels.
    std::pair<float, float> BarOnScreen(game::CharMovement& m) {
        const auto* rect = m.charHp->Object().GetComponent<engine::ui::RectTransform>();
        const float half = 0.5f * rect->Size().x * m.charHp->Node().LossyScale().x;
        const engine::Vec3 c = m.charHp->Node().Position();
        return {View().WorldToScreenPoint(c - engine::Vec3(half, 0, 0)).x,
                View().WorldToScreenPoint(c + engine::Vec3(half, 0, 0)).x};
    }
};

TEST_F(LabelEdges, ABarBesideTheScreensSideMovesInToStayWhole) {
    PlacePlayer({0.0f, 0.0f, 0.0f});
    game->StepSeconds(1.5f);  // the view has settled on the player
    // The right side of the view at the bars' height, in world X.
    const engine::Vec3 v = View().WorldToViewportPoint({0.0f, 2.3f, 0.0f});
    const float side = View().ViewportToWorldPoint({1.0f, v.y, v.z}).x;
    game::Enemy& e = Spawn({side - 0.2f, 0.0f, 0.0f});  // just inside the view
    e.state = game::EnemyState::Win;
    PlacePlayer({0.0f, 0.0f, 0.0f});
    game->StepSeconds(1.5f);
    game::CharMovement& m = *e.movement;
    const auto [left, right] = BarOnScreen(m);
    EXPECT_LE(right, 720.0f) << "the whole bar on screen";
    EXPECT_GT(left, 0.0f);
    EXPECT_LT(m.labelShift, 0.0f) << "moved in";
    EXPECT_NEAR(m.nameLabel->Position().x, e.Node().Position().x + m.labelShift, 1e-3f) << "the name with it";

    // Far off screen the labels go with their character.
    e.Node().SetPosition({side + 20.0f, 0.0f, 0.0f});
    game->Step(2);
    EXPECT_GE(m.charHp->Node().Position().x, side + 20.0f - 1.5f);
}

TEST_F(LabelEdges, TwoLongNamesSideBySideNeverOverlap) {
    game::Enemy& a = Spawn({3.0f, 0.0f, 0.0f});
    game::Enemy& b = Spawn({5.3f, 0.0f, 0.0f});
    for (game::Enemy* e : {&a, &b}) {
        e->state = game::EnemyState::Win;
        e->movement->nameLabel->Object().GetComponent<game::NameController>()->SetName("Bartholomew_Thunder", false);
    }
    PlacePlayer({-8.0f, 0.0f, 0.0f});
    game->StepSeconds(1.5f);
    const auto box = [](game::Enemy& e) {
        const auto* name = e.movement->nameLabel->Object().GetComponent<game::NameController>();
        const engine::Vec3 c = e.movement->nameLabel->Position();
        const float half = name->halfWidth * e.Node().LossyScale().y;
        return std::array<float, 4>{c.x - half, c.x + half, c.y - 0.2f, c.y + 0.2f};
    };
    const auto ba = box(a), bb = box(b);
    ASSERT_GT(ba[1] - ba[0], 2.4f) << "a long name is wide";
    const bool apartX = ba[1] <= bb[0] || bb[1] <= ba[0];
    const bool apartY = ba[3] <= bb[2] || bb[3] <= ba[2];
    EXPECT_TRUE(apartX || apartY) << "names at " << ba[0] << ".." << ba[1] << " and " << bb[0] << ".." << bb[1];
}

}  // namespace
