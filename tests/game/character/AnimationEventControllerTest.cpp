#include "CharacterFixture.h"

using chartest::CharacterWorld;

namespace {

std::vector<engine::SceneObject*> Footprints(engine::Scene& s) {
    std::vector<engine::SceneObject*> out;
    for (engine::SceneObject* r : s.Roots())
        if (r->Name() == "fPrefab" && !r->Destroyed()) out.push_back(r);
    return out;
}

}  // namespace

TEST_F(CharacterWorld, FeetTouchMarksTheLeftFootForOneAndTheRightForAnyOtherValue) {
    auto c = Spawn({2, 0, 0});
    c.events->isPlayer = true;
    struct Case {
        int value;
        bool left;
    };
    for (const Case& k : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(testing::Message() << "FeetTouch " << k.value);
        c.events->OnAnimationEvent("FeetTouch", k.value);
        auto prints = Footprints(game->Scene());
        ASSERT_EQ(prints.size(), 1u);
        engine::SceneObject& foot = k.left ? *c.events->leftF : *c.events->rightF;
        engine::Vec3 expected = foot.Node().Position() + engine::Vec3(0, 0.1f, 0);
        EXPECT_NEAR(glm::distance(prints[0]->Node().Position(), expected), 0.0f, 1e-5f);
        EXPECT_EQ(prints[0]->Node().Rotation(), engine::QuatIdentity());
        EXPECT_EQ(prints[0]->Parent(), nullptr) << "at the top of the scene";
        game->Scene().Destroy(*prints[0]);
        game->Step();
    }
}

TEST_F(CharacterWorld, FootprintsLastTwoPointNineSecondsAndOnlyThePlayerLeavesThem) {
    auto player = Spawn();
    player.events->isPlayer = true;
    auto enemy = Spawn({4, 0, 0});
    player.events->OnAnimationEvent("FeetTouch", 1);
    for (const char* other : {"JumpAttackStarted", "JumpAttackEnded"})
        player.events->OnAnimationEvent(other, 0);
    enemy.events->OnAnimationEvent("FeetTouch", 1);
    EXPECT_EQ(Footprints(game->Scene()).size(), 1u);
    game->StepSeconds(2.85f);
    EXPECT_EQ(Footprints(game->Scene()).size(), 1u);
    game->StepSeconds(0.1f);
    EXPECT_TRUE(Footprints(game->Scene()).empty());
}

TEST_F(CharacterWorld, ARunningPlayerLeavesFootprintsUnderEachFootInTurn) {
    auto player = Spawn();
    player.events->isPlayer = true;
    player.anim->SetAnimation(game::AnimationType::Run, -1, true, true, false);
    game->StepSeconds(1.25f);  // two turns of the run
    auto prints = Footprints(game->Scene());
    ASSERT_EQ(prints.size(), 5u) << "a footfall every 0.3 s";
    for (size_t i = 0; i < prints.size(); ++i) {
        float x = prints[i]->Node().Position().x;
        // Facing +Z, the left foot is on -X.
        EXPECT_LT(i % 2 == 0 ? x : -x, 0.0f) << "footprint " << i;
        EXPECT_NEAR(prints[i]->Node().Position().y, 0.1f, 0.03f) << "just above the ground";
    }
}
