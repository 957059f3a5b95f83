#pragma once
// The player's character from its real template on a real physics floor, with the
// managers it calls (delayed calls, sounds with short test clips) and a level flow
// the test controls: whether the level is in play, and what it was asked to do.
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
#include "game/core/GameFlow.h"
#include "support/AudioMeasure.h"
#include "support/TestGame.h"

namespace chartest {

inline constexpr const char* PLAYER = "Prefabs/Player/Player";

class PlayerWorld : public ::testing::Test {
protected:
    PlayerWorld() {
        auto& managers = game->Scene().CreateObject("Managers");
        managers.AddComponent<game::AnimationManager>();
        auto& soundObject = game->Scene().CreateObject("AudioManager");
        soundObject.SetActive(false);
        auto& sounds = soundObject.AddComponent<game::AudioManager>();
        for (const char* name : {"Footsteps", "JumpPlayer"}) {
            game::SfxClipsClass e;
            e.clipName = name;
            e.audioClip = testing_support::SineClip(440, 0.3);
            sounds.sfxClips.push_back(e);
        }
        soundObject.SetActive(true);
        audio = &sounds;

        game::GameFlow::inGame = [this] { return inGame; };
        game::GameFlow::lose = [this] { ++losses; };
        game::GameFlow::win = [this] { ++wins; };
        game::GameFlow::gainCoin = [this](int n) { coins += n; };
        game::GameFlow::playerMovement = [this] { return player; };
    }
    ~PlayerWorld() override { game::GameFlow::Clear(); }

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

    bool inGame = true;
    int losses = 0, wins = 0, coins = 0;
};

}  // namespace chartest
