#pragma once
// One character body from the real resource store, stepped by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Template.h"
#include "game/character/AnimationEventController.h"
#include "game/character/CharAnimator.h"
#include "game/core/GameplayManager.h"
#include "support/TestGame.h"

namespace chartest {

inline constexpr const char* HUMANOID = "Prefabs/Characters/Humanoid";

// The game's real gameplay manager with its templates and flags loaded from the game's
// settings. Its object is switched off after its creation step, so it builds no level.
inline game::GameplayManager& GameplayTables(testing_support::TestGame& game) {
    auto& o = game.Scene().CreateObject("GameplayManager");
    o.SetActive(false);
    auto& gameplay = o.AddComponent<game::GameplayManager>();
    gameplay.GameSettings = game.Assets().Load<game::GameSettings>("Settings/GameSettings");
    o.SetActive(true);
    o.SetActive(false);
    return gameplay;
}

class CharacterWorld : public ::testing::Test {
protected:
    explicit CharacterWorld(uint64_t seed = 1)
        : game(std::make_unique<testing_support::TestGame>("", seed)) {}

    std::unique_ptr<testing_support::TestGame> game;

    struct Character {
        engine::SceneObject* object;
        game::CharAnimator* anim;
        engine::Animator* animator;
        game::AnimationEventController* events;
    };
    Character Spawn(engine::Vec3 at = engine::Vec3(0.0f)) {
        auto tpl = game->Assets().Load<engine::Template>(HUMANOID);
        auto& o = game->Scene().Instantiate(*tpl, at, engine::QuatIdentity());
        return {&o, o.GetComponent<game::CharAnimator>(), o.GetComponent<engine::Animator>(),
                o.GetComponent<game::AnimationEventController>()};
    }

    // The names of the triggers that are set and the bools that are true, sorted.
    static std::vector<std::string> Raised(const engine::Animator& a) {
        std::vector<std::string> out;
        for (const auto& p : a.controller->parameters) {
            bool on = p.type == engine::AnimatorParameterType::Trigger ? a.IsTriggerSet(p.name)
                      : p.type == engine::AnimatorParameterType::Bool  ? a.GetBool(p.name)
                                                                       : false;
            if (on) out.push_back(p.name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    static void ClearTriggers(engine::Animator& a) {
        for (const auto& p : a.controller->parameters)
            if (p.type == engine::AnimatorParameterType::Trigger) a.ResetTrigger(p.name);
    }
};

}  // namespace chartest
