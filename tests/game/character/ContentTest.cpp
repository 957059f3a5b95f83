/*
 * Places real templates such as coins, a jump pad, traps, a name label and a progress ring in the
 * scene, then checks what they do, often by running the real player into them. SetUp lays the
 * platform before a test body starts, Place adds content, and SpawnPlayer and Run drive the
 * player. Player and content share one scene, so the X positions decide what is met and when.
 * Other tests need no run and read components, materials or text after a few steps. Frames last
 * 1/60 s, which turns the frame counts into times and distances.
 */
#include <functional>
#include <map>
#include <set>
#include <typeindex>

#include "PlayerWorld.h"
#include "engine/anim/Animator.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "game/character/AnimationEventController.h"
#include "game/character/NameController.h"
#include "game/character/ProgressController.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/SkinColors.h"

using chartest::PlayerWorld;
using engine::Vec3;

// The level's content from its real templates, met by the real player.
class Content : public PlayerWorld {
protected:
    void SetUp() override { Box("Platform", -50, 50, 0.0f); }
    // The path must name an existing template, since the loaded result is dereferenced at once.
    // The returned reference is good only until the scene destroys the object, so a test that lets
    // the player consume it has to hold an engine::Ref.
    engine::SceneObject& Place(const char* path, Vec3 at) {
        auto tpl = game->Assets().Load<engine::Template>(path);
        return Scene().Instantiate(*tpl, at, engine::QuatIdentity());
    }
};

// ASSERT is used where a later line dereferences the pointer, because going on would crash the
// test. The EXPECT checks let the remaining ones still report after a mismatch.
TEST_F(Content, ThePlayerTemplateCarriesWhatThePlayerNeeds) {
    SpawnPlayer({0, 0.05f, 0});
    auto& o = player->Object();
    EXPECT_EQ(o.Tag(), "Player");
    EXPECT_TRUE(player->isPlayer);
    EXPECT_TRUE(interactor->isPlayer);
    EXPECT_FLOAT_EQ(player->defaultMoveSpeed, 3.5f);
    ASSERT_NE(body, nullptr);
    // Freezing Z and the rotation keeps the body upright in its plane. The run at the end of the
    // test checks the effect of this setting.
    EXPECT_EQ(body->Constraints(), engine::Freeze::PositionZ | engine::Freeze::Rotation);
    EXPECT_NE(o.GetComponent<engine::CapsuleCollider>(), nullptr);
    EXPECT_NE(anim, nullptr);
    EXPECT_NE(input, nullptr);
    EXPECT_NE(caster, nullptr);
    ASSERT_TRUE(interactor->coinVfx);
    EXPECT_FALSE(interactor->coinVfx->IsPlaying()) << "the sparkle waits for a coin";
    EXPECT_TRUE(interactor->coinVfx->Object().Node().IsChildOf(o.Node()));
    EXPECT_EQ(player->rigidBody.Get(), body);
    EXPECT_EQ(player->animator.Get(), anim);
    auto* skin = o.GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    EXPECT_GE(skin->parts.size(), 10u) << "a whole body";
    // Runs and stays in the Z = 0 plane, upright.
    input->SetEnabled(false);
    // 120 frames are 2 s, and 3.5 units a second makes about 7 units. The limit of 5 leaves room
    // for getting up to speed.
    Run(120, true, 1.0f);
    EXPECT_NEAR(Position().z, 0.0f, 1e-4f);
    EXPECT_GT(Position().x, 5.0f);
    EXPECT_NEAR(player->Node().EulerAngles().x, 0.0f, 0.01f);
}

// Every component of the player's template that tells the player from the others says
// "player", so the real player's footfalls leave footprints as it runs.
TEST_F(Content, EveryIsPlayerFieldOfThePlayerTemplateIsOnSoItsRunLeavesFootprints) {
    SpawnPlayer({0, 0.05f, 0});
    // Maps an exact component type to a function that reads its isPlayer field. The static_cast is
    // valid because a reader is looked up by the component's dynamic type, so it is only handed an
    // object of the type it casts to.
    const std::map<std::type_index, std::function<bool(const engine::Component&)>> readers = {
        {typeid(game::CharMovement),
         [](const engine::Component& c) { return static_cast<const game::CharMovement&>(c).isPlayer; }},
        {typeid(game::CharInteractor),
         [](const engine::Component& c) { return static_cast<const game::CharInteractor&>(c).isPlayer; }},
        {typeid(game::AnimationEventController),
         [](const engine::Component& c) {
             return static_cast<const game::AnimationEventController&>(c).isPlayer;
         }},
    };
    std::set<std::string> withTheField;
    for (engine::Component* c : player->Object().GetComponentsInChildren<engine::Component>(true)) {
        // Dereferencing inside typeid gives the dynamic type, not engine::Component. Types that
        // are not registered, or that have no field called isPlayer, are passed over.
        const engine::TypeInfo* info = engine::Types().Find(std::type_index(typeid(*c)));
        if (!info || !info->fields.Find("isPlayer")) continue;
        withTheField.insert(info->name);
        auto reader = readers.find(typeid(*c));
        if (reader == readers.end()) {
            // A new component type with the field fails the test here until it gets a reader
            // above. The loop goes on, so the other components are still checked.
            ADD_FAILURE() << info->name << " has an isPlayer field: read it in this test too";
            continue;
        }
        EXPECT_TRUE(reader->second(*c)) << info->name << ".isPlayer on " << c->Object().Name();
    }
    // The loop alone would pass if it met no matching component at all, for instance after the
    // field was renamed. Comparing the exact set of names rules that out.
    EXPECT_EQ(withTheField,
              (std::set<std::string>{"AnimationEventController", "CharInteractor", "CharMovement"}));

    // Counts the scene's root objects called "fPrefab". An object already marked destroyed may
    // still be listed among the roots, so it is left out.
    auto footprints = [&] {
        int n = 0;
        for (engine::SceneObject* r : Scene().Roots()) n += r->Name() == "fPrefab" && !r->Destroyed();
        return n;
    };
    EXPECT_EQ(footprints(), 0);
    // Four intervals of 0.3 s fit into 1.25 s, so asking for 3 footprints allows for one lost
    // while the run starts.
    Run(75, true, 1.0f);  // 1.25 s of running
    EXPECT_GE(footprints(), 3) << "a footfall every 0.3 s once the run is under way";
}

TEST_F(Content, CoinsSpinOutOfStepAndAreCollected) {
    auto& a = Place("Prefabs/Entities/Coin", {2, 0.8f, 0});
    auto& b = Place("Prefabs/Entities/Coin", {3, 0.8f, 0});
    EXPECT_EQ(a.Tag(), "Coin");
    game->Step(2);
    auto phase = [](engine::SceneObject& c) {
        return c.GetComponent<engine::Animator>()->GetCurrentStateInfo(0).normalizedTime;
    };
    EXPECT_EQ(std::string(a.GetComponent<engine::Animator>()->GetCurrentStateInfo(0).name), "CoinAnimation");
    // Both coins were placed before the same two steps, so equal start points would give equal
    // phases. A gap therefore comes from the start points and not from the time passed.
    EXPECT_GT(std::abs(phase(a) - phase(b)), 0.01f) << "random start points";
    const engine::Quat spin0 = a.Find("Spin")->Node().LocalRotation();
    game->Step(10);
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // abs is needed because q and -q are the same rotation. Below 0.999 means the coin has turned
    // by more than about 5 degrees in 10 frames.
    EXPECT_LT(std::abs(glm::dot(spin0, a.Find("Spin")->Node().LocalRotation())), 0.999f) << "spinning";

    // These handles test false once their object is gone. They are made while both coins exist,
    // because the plain references a and b must not be used after the coins are collected.
    engine::Ref<engine::SceneObject> ra(a), rb(b);
    SpawnPlayer({0, 0.05f, 0});
    // 90 frames at 3.5 units a second carry the player about 5 units, well past the second coin at
    // X = 3.
    Run(90, true, 1.0f);
    EXPECT_EQ(Coins(), 2);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
}

TEST_F(Content, AJumpPadBouncesSparksAndLaunches) {
    auto& pad = Place("Prefabs/Entities/JumpPad", {2, 0, 0});
    auto* padAnimator = pad.GetComponent<engine::Animator>();
    auto* sparks = pad.GetComponentInChildren<engine::ParticleSystem>();
    ASSERT_NE(sparks, nullptr);
    SpawnPlayer({0, 0.05f, 0});
    game->Step(5);
    EXPECT_FALSE(sparks->IsPlaying());
    float peak = 0;
    bool bounced = false;
    // The run goes one frame at a time because the bounce state and justJumped may last only
    // briefly. Peak height and bounce are remembered across frames, so both can be checked after
    // the player has come down.
    for (int f = 0; f < 60; ++f) {
        Run(1, true, 1.0f);
        peak = std::max(peak, Position().y);
        bounced = bounced || std::string(padAnimator->GetCurrentStateInfo(0).name) == "Bounce";
        if (player->justJumped) {
            // Either sign of the burst counts: the system may have stopped playing while its
            // particles are still alive.
            EXPECT_TRUE(sparks->IsPlaying() || sparks->ParticleCount() > 0);
        }
    }
    EXPECT_TRUE(bounced);
    EXPECT_GT(peak, 3.0f) << "launched about 4 units up";
}

TEST_F(Content, TrapsLoseAndTheFinishLineWins) {
    struct Case {
        const char* path;
        Vec3 at;
        bool loses, wins;
    } cases[] = {
        {"Prefabs/Entities/Spikes", {2, 0, 0}, true, false},
        {"Prefabs/Entities/Saw", {2, 0.9f, 0}, true, false},
        {"Prefabs/Entities/FinishLine", {2, 0, 0}, false, true},
    };
    // The cases share one scene and one gameplay manager, so each has to put back what it changed
    // before the next one starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The case before ended its level, so play has to be switched on again before a new player
        // can run.
        SetPlaying(true);
        auto& thing = Place(c.path, c.at);
        SpawnPlayer({0, 0.05f, 0});
        Run(90, true, 1.0f);
        EXPECT_EQ(Lost(), c.loses);
        EXPECT_EQ(Won(), c.wins);
        // The trap or finish line goes first, or the next player would meet it as well as its own.
        Scene().Destroy(thing);
        // The end-level flow runs out; whatever it leaves of the character goes too.
        game->StepSeconds(2.5f);
        // The character may or may not have survived the end of its level, so both the reference
        // and its object are tested before the destroy. The reference is then cleared, and one
        // step lets the scene carry the removal through before the next spawn.
        if (Gameplay().player && Gameplay().player->gameObject)
            Scene().Destroy(*Gameplay().player->gameObject);
        Gameplay().player.Reset();
        game->Step();
    }
}

TEST_F(Content, TheNameLabelShowsTheNameWithItsFlagJustLeftOfIt) {
    auto& label = Place("Prefabs/Player/PlayerAssets/NameController", {0, 2.8f, 0});
    auto* names = label.GetComponent<game::NameController>();
    ASSERT_NE(names, nullptr);
    game->Step();
    ASSERT_TRUE(names->flagIcon && names->textName);
    EXPECT_TRUE(names->flagIcon->sprite) << "a random flag before its first frame";
    // The short and the long name give different text widths, so a flag at a fixed place would
    // fail. The second also holds markup, which must come back unchanged from the label and from
    // the preferences.
    for (const char* name : {"Al", "<b>Maximilian</b>"}) {
        names->SetName(name, true);
        EXPECT_EQ(names->textName->text, name) << "as typed";
        const float left = names->textName->TextBounds().Min().x;
        EXPECT_LT(left, 0.0f);
        // The flag follows the measured left edge of the text: an edge at -0.5 puts it at -0.65.
        EXPECT_NEAR(names->flagIcon->Node().LocalPosition().x, left - 0.15f, 1e-4f);
        EXPECT_EQ(game::PlayerPreferences::Instance().GetPlayerName(), name);
    }
    // Enemies draw a new flag with every name.
    std::set<const engine::Texture*> flags;
    // If 20 flags are drawn evenly, 30 draws show about 16 different ones, so the limit of 10
    // leaves a wide margin for chance.
    for (int i = 0; i < 30; ++i) {
        names->SetName("Enemy", false);
        flags.insert(names->flagIcon->sprite.Get());
    }
    EXPECT_GE(flags.size(), 10u);
    // Passing false must leave the stored player name alone, so the last name set with true is
    // still there after 30 enemy names.
    EXPECT_EQ(game::PlayerPreferences::Instance().GetPlayerName(), "<b>Maximilian</b>");
    EXPECT_GE(game->Assets().List("Canvas/Flags", ".sprite.json").size(), 20u);
    for (const auto& path : game->Assets().List("Canvas/Flags", ".sprite.json")) {
        auto flag = game->Assets().Load<engine::ui::Sprite>(path);
        EXPECT_EQ(flag->width, 96) << path;
        EXPECT_EQ(flag->height, 64) << path;
    }
}

TEST_F(Content, LabelsAndRingsTurnToTheCamera) {
    engine::SceneObject& cam = *Scene().FindWithTag("MainCamera");
    SpawnPlayer({0, 0.05f, 0});
    auto& label = Scene().Instantiate(
        *game->Assets().Load<engine::Template>("Prefabs/Player/PlayerAssets/NameController"),
        &player->Object());
    auto& ring = Scene().Instantiate(
        *game->Assets().Load<engine::Template>("Mats-Shader/RadialProgress/RadialProgress"),
        &player->Object());
    // The progress lasts 1 s and only two frames follow, so the ring is still part-way when its
    // direction is checked.
    ring.GetComponent<game::ProgressController>()->StartProgress(1.0f, 360, 0, nullptr, nullptr, 0);
    game->Step(2);
    for (engine::SceneObject* o : {&label, &ring}) {
        // Both vectors have length 1, so their dot product is the cosine of the angle between
        // them. A tolerance of 1e-4 allows the face to be off by about 0.8 degrees.
        const Vec3 toCamera = glm::normalize(cam.Node().Position() - o->Node().Position());
        EXPECT_NEAR(glm::dot(-o->Node().Forward(), toCamera), 1.0f, 1e-4f)
            << o->Name() << ": its face (-Z) looks at the camera";
    }
}

TEST_F(Content, EveryTemplateOfTheCharactersAndTheirLevelsLoads) {
    SpawnPlayer({0, 0.05f, 0});
    for (const char* path :
         {"Prefabs/Player/PlayerAssets/NameController", "Mats-Shader/NewHpBar/HealthBar",
          "Mats-Shader/RadialProgress/RadialProgress", "Prefabs/UtilPrefabs/FloatingText",
          "Prefabs/UI/TapTap", "Prefabs/Entities/Coin", "Prefabs/Entities/Spikes", "Prefabs/Entities/Saw",
          "Prefabs/Entities/JumpPad", "Prefabs/Entities/FinishLine", "Prefabs/Test/PlayShowcase"}) {
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(Scene().Instantiate(*game->Assets().Load<engine::Template>(path)));
    }
    // Loading proves only that a template can be built. A few frames let its components run, and
    // the log then shows exceptions that were reported there instead of reaching the test.
    game->Step(3);
    EXPECT_FALSE(game->Log().Contains("exception")) << game->Log().All();
}

TEST_F(Content, TheRingDrawsItsArcFromItsOwnMaterial) {
    auto& ring = Place("Mats-Shader/RadialProgress/RadialProgress", {0, 1, 0});
    auto* progress = ring.GetComponent<game::ProgressController>();
    game->Step();
    auto* sprite = ring.GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(sprite->HasInstance()) << "its own material instance";
    EXPECT_EQ(sprite->DrawnMaterial().Shader(), engine::ShaderKind::RadialArc);
    EXPECT_EQ(sprite->DrawnMaterial().GetFloat("_Arc2"), 360.0f);
    progress->StartProgress(2.0f, 360, 0, nullptr, nullptr, 0);
    game->StepSeconds(1.0f);
    // The arc goes from 360 to 0 in 2 s, so 180 is left after 1 s. It moves 3 degrees a frame, and
    // the tolerance of 4 covers a difference of one frame.
    EXPECT_NEAR(sprite->DrawnMaterial().GetFloat("_Arc2"), 180.0f, 4.0f);
    EXPECT_NE(sprite->SharedMaterial().GetFloat("_Arc2"), sprite->DrawnMaterial().GetFloat("_Arc2"))
        << "the shared material is left alone";
}

TEST_F(Content, SkinColoursChangeOnlyTheRenderersOwnMaterial) {
    SpawnPlayer({0, 0.05f, 0});
    auto* skin = player->Object().GetComponent<engine::SkinnedMeshRenderer>();
    // Copied before any colour change, so the shared material can be compared with its earlier
    // state.
    const engine::Color shared = skin->SharedMaterial().GetColor("_BaseColor");
    const engine::Color red{1, 0, 0, 1}, white{1, 1, 1, 1};
    auto expect = [&](engine::Color base, engine::Color dim, engine::Color outline) {
        const engine::Material& m = skin->DrawnMaterial();
        for (auto [name, want] : {std::pair{"_BaseColor", base}, std::pair{"_ColorDimCurve", dim},
                                  std::pair{"_OutlineColor", outline}}) {
            engine::Color got = m.GetColor(name);
            EXPECT_NEAR(got.r, want.r, 1e-4f) << name;
            EXPECT_NEAR(got.g, want.g, 1e-4f) << name;
            EXPECT_NEAR(got.b, want.b, 1e-4f) << name;
            EXPECT_NEAR(got.a, want.a, 1e-4f) << name;
        }
    };
    game::SetSkinColor(*skin, red);
    // The dim colour is 0.75 of the base and the outline 0.5 of it, while alpha stays 1.
    expect(red, {0.75f, 0, 0, 1}, {0.5f, 0, 0, 1});
    EXPECT_EQ(skin->SharedMaterial().GetColor("_BaseColor"), shared);

    game::AnimateSkinColorFrom(*skin, {0, 0, 1, 1}, white, 0.5f);
    // The start colour applies at once, before any step, and to all three properties unscaled.
    // Only the end colour shows the 0.75 and 0.5 shades.
    expect(white, white, white);
    game->StepSeconds(0.5f);
    expect({0, 0, 1, 1}, {0, 0, 0.75f, 1}, {0, 0, 0.5f, 1});

    game::AnimateColor(*skin, red, 1.0f);
    game->StepSeconds(0.5f);
    // Red rises from 0 to 1 here, so a linear change would stand at 0.5 half-way. A value above
    // that shows the ease out, and one below 1 shows that the change is still going on.
    EXPECT_GT(skin->DrawnMaterial().GetColor("_BaseColor").r, 0.5f) << "past half-way (default ease out)";
    EXPECT_LT(skin->DrawnMaterial().GetColor("_BaseColor").r, 1.0f);
    game->StepSeconds(0.5f);
    expect(red, {0.75f, 0, 0, 1}, {0.5f, 0, 0, 1});
}
