/*
 * Drives a character's animation events and checks the footprints they leave: under which foot, in
 * what colour, for how long and from which template. Events arrive in two ways, by calling
 * OnAnimationEvent directly and by letting the run animation raise them. The footprints are then
 * found by name among the scene's top-level objects. FootprintWorld adds the gameplay manager
 * whose table holds the template; the last test does without it.
 */
#include <stdexcept>

#include "CharacterFixture.h"
#include "engine/render/Renderer.h"

using chartest::CharacterWorld;

namespace {

// Characters beside the game's gameplay manager, which holds the footprint template.
class FootprintWorld : public CharacterWorld {
protected:
    // Initialised after the base class, so game already exists when the tables are built on it.
    game::GameplayManager* gameplay = &chartest::GameplayTables(*game);
};

// Skips objects already marked destroyed, so a footprint stops counting as soon as it is
// destroyed, even if the scene still lists it.
std::vector<engine::SceneObject*> Footprints(engine::Scene& s) {
    std::vector<engine::SceneObject*> out;
    for (engine::SceneObject* r : s.Roots())
        if (r->Name() == "fPrefab" && !r->Destroyed()) out.push_back(r);
    return out;
}

}  // namespace

TEST_F(FootprintWorld, FeetTouchMarksTheLeftFootForOneAndTheRightForAnyOtherValue) {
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
        // Removed so that the next value starts with no footprint and the count of one stays
        // exact.
        game->Scene().Destroy(*prints[0]);
        game->Step();
    }
}

// Footprints fade on the game clock (default ease, OutQuad) from the template's colour to
// a faint black, each on its own material, and go when the fade completes.
TEST_F(FootprintWorld, FootprintsFadeOverTwoPointNineSecondsThenGoAndOnlyThePlayerLeavesThem) {
    auto player = Spawn();
    player.events->isPlayer = true;
    auto enemy = Spawn({4, 0, 0});
    for (const char* other : {"JumpAttackStarted", "JumpAttackEnded"})
        player.events->OnAnimationEvent(other, 0);
    enemy.events->OnAnimationEvent("FeetTouch", 1);
    EXPECT_TRUE(Footprints(game->Scene()).empty()) << "enemies leave none";

    player.events->OnAnimationEvent("FeetTouch", 1);
    ASSERT_EQ(Footprints(game->Scene()).size(), 1u);
    engine::SceneObject* first = Footprints(game->Scene())[0];
    auto* decal = first->GetComponentInChildren<engine::Renderer>();
    ASSERT_NE(decal, nullptr);
    const engine::Color start = decal->SharedMaterial().GetColor();
    const engine::Color end = game::AnimationEventController::FOOTPRINT_FADED;
    ASSERT_GT(start.a, end.a + 0.2f) << "the template's footprint is visible to begin with";
    // Works out the eased colour: at 1.45 s of 2.9 s, t is 0.5 and the blend is 0.5 * 1.5 = 0.75,
    // so the colour is three quarters of the way to the end.
    auto expectedAt = [&](float seconds) {
        float t = seconds / game::AnimationEventController::FOOTPRINT_LIFETIME;
        return engine::Color::Lerp(start, end, -t * (t - 2.0f));
    };

    game->StepSeconds(1.45f);
    player.events->OnAnimationEvent("FeetTouch", 2);  // a second one, half-way through the first
    engine::Color half = decal->DrawnMaterial().GetColor();
    engine::Color want = expectedAt(1.45f);
    EXPECT_NEAR(half.a, want.a, 0.02f);
    EXPECT_NEAR(half.b, want.b, 0.02f);
    EXPECT_EQ(decal->SharedMaterial().GetColor(), start) << "the shared material is left alone";

    game->StepSeconds(1.4f);  // 2.85 s after the first footfall
    ASSERT_EQ(Footprints(game->Scene()).size(), 2u);
    EXPECT_NEAR(decal->DrawnMaterial().GetColor().a, expectedAt(2.85f).a, 0.01f);
    // Brings the first footprint to 2.95 s, past its 2.9 s, while the second is only 1.5 s old.
    game->StepSeconds(0.1f);
    auto left = Footprints(game->Scene());
    ASSERT_EQ(left.size(), 1u) << "the first footprint went when its fade completed";
    EXPECT_NE(left[0], first);
    auto* second = left[0]->GetComponentInChildren<engine::Renderer>();
    EXPECT_NEAR(second->DrawnMaterial().GetColor().a, expectedAt(1.5f).a, 0.02f);
    game->StepSeconds(1.5f);
    EXPECT_TRUE(Footprints(game->Scene()).empty());
}

TEST_F(FootprintWorld, ARunningPlayerLeavesFootprintsUnderEachFootInTurn) {
    auto player = Spawn();
    player.events->isPlayer = true;
    player.anim->SetAnimation(game::AnimationType::Run, -1, true, true, false);
    game->StepSeconds(1.25f);  // two turns of the run
    auto prints = Footprints(game->Scene());
    // Five footfalls 0.3 s apart span 1.2 s, which fits in the 1.25 s run; a sixth would not.
    ASSERT_EQ(prints.size(), 5u) << "a footfall every 0.3 s";
    for (size_t i = 0; i < prints.size(); ++i) {
        // Relies on the scene listing footprints in creation order, so even indices belong to the
        // left foot. Negating x for the odd ones lets one comparison serve both feet.
        float x = prints[i]->Node().Position().x;
        // Facing +Z, the left foot is on -X.
        EXPECT_LT(i % 2 == 0 ? x : -x, 0.0f) << "footprint " << i;
        EXPECT_NEAR(prints[i]->Node().Position().y, 0.1f, 0.03f) << "just above the ground";
    }
}

// The footprint is whatever the gameplay manager holds under "fPrefab": one load, one place
// to change it.
TEST_F(FootprintWorld, FootprintsComeFromTheGameplayManagersTemplates) {
    auto player = Spawn();
    player.events->isPlayer = true;
    ASSERT_TRUE(gameplay->prefabs.at("fPrefab"));
    EXPECT_EQ(gameplay->prefabs.at("fPrefab").Path(), "Prefabs/Player/PlayerAssets/fPrefab");

    // Swapped after the character was made, so the coin appears only if the table is read at the
    // footfall and not when the character is created.
    gameplay->prefabs["fPrefab"] = game->Assets().Load<engine::Template>("Prefabs/Entities/Coin");
    player.events->OnAnimationEvent("FeetTouch", 1);
    EXPECT_TRUE(Footprints(game->Scene()).empty());
    EXPECT_NE(game->Scene().Find("Coin"), nullptr) << "the table's template was used";

    // A missing entry throws out to the caller even though an earlier footfall worked, so the
    // template is looked up each time.
    gameplay->prefabs.erase("fPrefab");
    EXPECT_THROW(player.events->OnAnimationEvent("FeetTouch", 1), std::out_of_range);
}

TEST_F(CharacterWorld, APlayerOutsideAnyLevelLeavesNoFootprints) {
    auto player = Spawn();
    player.events->isPlayer = true;
    // With no gameplay manager the event is ignored, unlike a manager whose table lacks the
    // template, which makes it throw.
    EXPECT_NO_THROW(player.events->OnAnimationEvent("FeetTouch", 1));
    player.anim->SetAnimation(game::AnimationType::Run, -1, true, true, false);
    game->StepSeconds(1.0f);
    EXPECT_TRUE(Footprints(game->Scene()).empty());
}
