#pragma once
// The player's character from its real template on a real physics floor, inside the
// real main scene: its managers answer the character (the gameplay manager's state says
// whether the level is in play and records a win or a loss). The scene's own level is
// torn down first, and its interface stick is taken out so that a test's stick is the
// one the character finds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/audio/AudioManager.h"
#include "game/character/CharAnimator.h"
#include "game/character/CharCaster.h"
#include "game/character/CharInputController.h"
#include "game/character/CharInteractor.h"
#include "game/character/CharMovement.h"
#include "game/core/AnimationManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "support/AudioMeasure.h"
#include "support/TestGame.h"

namespace chartest {

inline constexpr const char* PLAYER = "Prefabs/Player/Player";

class PlayerWorld : public ::testing::Test {
protected:
    PlayerWorld() {
        Scene().Instantiate(*game->Assets().Load<engine::Template>("Scenes/Main"));
        EXPECT_TRUE(
            game->StepUntil([] { return game::gameplayManager() && game::gameplayManager()->player; }, 10))
            << "the main scene builds its level";
        Gameplay().EndSession();
        if (engine::SceneObject* stick = Scene().FindWithTag("Joystick")) Scene().Destroy(*stick);
        game->Step();
        audio = game::audioManager().Get();
        SetPlaying(true);
    }

    game::GameplayManager& Gameplay() { return *game::gameplayManager(); }
    // In play, or back in the main menu.
    void SetPlaying(bool playing) {
        Gameplay().gameState = playing ? game::GameState::InGame : game::GameState::MainMenu;
    }
    bool Lost() { return Gameplay().gameState == game::GameState::DeadStage; }
    bool Won() { return Gameplay().gameState == game::GameState::WinStage; }
    int Coins() { return Gameplay().collectedCoins; }

    engine::Scene& Scene() { return game->Scene(); }

    // A static box; its top face at `top`, spanning x0…x1.
    engine::SceneObject& Box(const std::string& tag, float x0, float x1, float top, float depth = 1.0f) {
        auto& o = Scene().CreateObject(tag);
        o.SetTag(tag);
        o.Node().SetPosition({(x0 + x1) * 0.5f, top - depth * 0.5f, 0.0f});
        o.AddComponent<engine::BoxCollider>().SetSize({x1 - x0, depth, 2.0f});
        return o;
    }
    // A trigger ball tagged `tag`.
    engine::SceneObject& Volume(const std::string& tag, engine::Vec3 at, float radius = 0.4f,
                                const std::string& name = "") {
        auto& o = Scene().CreateObject(name.empty() ? tag : name);
        o.SetTag(tag);
        o.Node().SetPosition(at);
        auto& ball = o.AddComponent<engine::SphereCollider>();
        ball.SetRadius(radius);
        ball.SetTrigger(true);
        return o;
    }
    // Without `steered`, the player's input component is off: the test commands the movement itself.
    game::CharMovement& SpawnPlayer(engine::Vec3 at, bool steered = false) {
        auto tpl = game->Assets().Load<engine::Template>(PLAYER);
        auto& o = Scene().Instantiate(*tpl, at, engine::QuatIdentity());
        input = o.GetComponent<game::CharInputController>();
        caster = o.GetComponent<game::CharCaster>();
        input->SetEnabled(steered);
        player = o.GetComponent<game::CharMovement>();
        body = o.GetComponent<engine::Rigidbody>();
        interactor = o.GetComponent<game::CharInteractor>();
        anim = o.GetComponent<game::CharAnimator>();
        // The manager's current character, as a level would make it.
        game::Player p;
        p.gameObject = &o;
        p.transform = &o.Node();
        p.rigidBody = body;
        p.movement = player;
        p.animator = anim;
        p.interactor = interactor;
        Gameplay().player.Set(std::move(p));
        return *player;
    }
    // Steps frames, steering the player as the input would every frame.
    void Run(int frames, bool moving, float xAxis) {
        for (int i = 0; i < frames; ++i) {
            player->MoveTowards(moving, xAxis);
            game->Step();
        }
    }
    engine::Vec3 Position() const { return player->Node().Position(); }
    float Yaw() const { return player->Node().EulerAngles().y; }
    bool FootstepsPlaying() const { return audio->footStepSource->IsPlaying(); }

    std::unique_ptr<testing_support::TestGame> game = std::make_unique<testing_support::TestGame>();
    game::AudioManager* audio = nullptr;
    game::CharMovement* player = nullptr;
    engine::Rigidbody* body = nullptr;
    game::CharInteractor* interactor = nullptr;
    game::CharAnimator* anim = nullptr;
    game::CharInputController* input = nullptr;
    game::CharCaster* caster = nullptr;
};

}  // namespace chartest
