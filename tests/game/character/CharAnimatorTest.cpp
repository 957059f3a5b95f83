/*
 * Checks how a character's animator component turns animation requests into animator parameters. A
 * table of rules replays sequences of requests on a fresh character and compares the raised
 * triggers and bools, and the current kind, after each step. The other tests cover levels, random
 * start points, the death and dance a character draws when it is spawned, and requests that have
 * nothing to act on. Kinds come in two sorts that behave differently: triggers, which a later
 * trigger resets, and state kinds, whose bool stays true and which hold off requests that do not
 * interrupt.
 */
#include <set>

#include "CharacterFixture.h"

using chartest::CharacterWorld;
using game::AnimationModel;
using game::AnimationType;

namespace {

// One SetAnimation call with the animator's state before and after it. A trigger named in
// setBefore but absent from raised must have been reset by the call; one present in both must have
// been left alone.
struct Request {
    AnimationType type;
    bool interrupt;
    std::vector<std::string> setBefore;  // triggers raised just before (the rest are cleared)
    std::vector<std::string> raised;     // triggers set and bools true just after
    // The kind the component must report afterwards. For a refused request it is still the earlier
    // kind.
    AnimationType current;
};

// A named sequence played on one character, so a request sees the current kind and the bools left
// by those before it.
struct Rule {
    std::string name;
    std::vector<Request> requests;
    bool runFiresAgain = false;  // Run registered to re-fire when requested again
};

// Builds the table: fixed sequences first, then one generated refusal sequence for each of the
// four state kinds listed.
std::vector<Rule> Rules() {
    using T = AnimationType;
    std::vector<Rule> rules = {
        {"the first request is compared with Idle: Idle does nothing", {{T::Idle, false, {}, {}, T::Idle}}},
        {"the first MainMenuIdle resets Idle and fires MainMenuIdle",
         {{T::MainMenuIdle, false, {"Idle"}, {"MainMenuIdle"}, T::MainMenuIdle}}},
        {"a repeated trigger kind fires once",
         {{T::Run, true, {}, {"Running"}, T::Run}, {T::Run, true, {}, {}, T::Run}}},
        {"a kind that fires again resets and fires its trigger",
         {{T::Run, true, {}, {"Running"}, T::Run}, {T::Run, false, {}, {"Running"}, T::Run}},
         true},
        {"a trigger replacing a trigger resets the old one",
         {{T::Run, true, {}, {"Running"}, T::Run}, {T::Idle, true, {"Running"}, {"Idle"}, T::Idle}}},
        {"a trigger replacing a state resets nothing and leaves its bool",
         {{T::Jump, false, {}, {"Jump"}, T::Jump},
          {T::Run, true, {"Idle"}, {"Idle", "Jump", "Running"}, T::Run}}},
        {"a state replacing a trigger resets nothing",
         {{T::Run, true, {}, {"Running"}, T::Run},
          {T::GetHit, false, {"Running"}, {"GetHit", "Running"}, T::GetHit}}},
    };
    // While a state kind is current only interrupting requests get through.
    for (auto [kind, name] : {std::pair{T::Jump, "Jump"},
                              {T::StartCasting, "StartCasting"},
                              {T::FinishCasting, "FinishCasting"},
                              {T::GetHit, "GetHit"}}) {
        // The second request has to be a different state kind, or it would be a repetition instead
        // of a refusal. So GetHit is paired with StartCasting and the others with GetHit.
        T other = kind == T::GetHit ? T::StartCasting : T::GetHit;
        // For Jump: Jump raises its bool, GetHit and Dance leave everything as it was, and the
        // interrupting Idle gets through while the Jump bool stays true, giving Idle and Jump.
        rules.push_back({std::string(name) + " refuses what does not interrupt",
                         {{kind, false, {}, {name}, kind},
                          {other, false, {}, {name}, kind},
                          {T::Dance, false, {}, {name}, kind},
                          {T::Idle, true, {}, {"Idle", name}, T::Idle}}});
    }
    return rules;
}

}  // namespace

TEST_F(CharacterWorld, RequestsFollowTheRulesOfInterruptionAndRepetition) {
    for (const auto& rule : Rules()) {
        SCOPED_TRACE(rule.name);
        auto c = Spawn();
        // Registered on this rule's own character, so the other rules still see Run fire once.
        if (rule.runFiresAgain)
            c.anim->RegisterAnimation(AnimationType::Run, AnimationModel("Running", false, false, true));
        for (size_t i = 0; i < rule.requests.size(); ++i) {
            const Request& r = rule.requests[i];
            SCOPED_TRACE(testing::Message() << "request " << i);
            // Clears triggers but not bools, which is why Jump still shows up after a later Run.
            // No frame is stepped between requests, so the animator takes no trigger by itself.
            ClearTriggers(*c.animator);
            for (const auto& t : r.setBefore) c.animator->SetTrigger(t);
            c.anim->SetAnimation(r.type, -1, true, r.interrupt, false);
            auto expected = r.raised;
            // The comparison depends on order, and the table is not written in sorted order: Idle,
            // FinishCasting has to become FinishCasting, Idle.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Raised(*c.animator), expected);
            EXPECT_EQ(c.anim->currentAnimationType, r.current);
        }
        game->Scene().Destroy(*c.object);
        game->Step();
    }
}

TEST_F(CharacterWorld, ALevelSetsTheStateKindsIntAndRandomisedKindsStartAtARandomPoint) {
    auto c = Spawn();
    c.anim->SetAnimation(AnimationType::Jump, 2, true, false, false);
    EXPECT_FALSE(c.animator->GetBool("Jump")) << "with a level the int of that name is set, not the bool";
    // Jump is a bool in the controller, so writing it as an int leaves it false and logs one
    // message.
    EXPECT_EQ(game->Log().Count("'Jump' is a bool, not a int"), 1);

    std::set<float> starts;
    for (int i = 0; i < 5; ++i) {
        auto k = Spawn();
        k.anim->SetAnimation(AnimationType::Run, -1, true, true, true);
        auto info = k.animator->GetCurrentStateInfo(0);
        EXPECT_EQ(info.name, "Running") << "played at once";
        EXPECT_GE(info.normalizedTime, 0.0f);
        EXPECT_LE(info.normalizedTime, 1.0f);
        EXPECT_FALSE(k.animator->IsTriggerSet("Running")) << "no trigger fired";
        starts.insert(info.normalizedTime);
    }
    // The set drops equal values, so of five characters at most two may share a start point.
    EXPECT_GT(starts.size(), 3u) << "characters start at different points";
}

TEST_F(CharacterWorld, EachCharacterKeepsTheDeathAndDanceItDrewOnce) {
    std::set<std::string> deaths, dances;
    // Sixteen characters are enough draws for all four deaths and all four dances to turn up in
    // the sets below.
    for (int i = 0; i < 16; ++i) {
        auto c = Spawn();
        const std::string death = c.anim->animations.at(AnimationType::Death).animName;
        const std::string dance = c.anim->animations.at(AnimationType::Dance).animName;
        deaths.insert(death);
        dances.insert(dance);
        for (int round = 0; round < 3; ++round) {
            ClearTriggers(*c.animator);
            c.anim->SetAnimation(AnimationType::Death, -1, true, true, false);
            EXPECT_EQ(Raised(*c.animator), std::vector<std::string>{death});
            // Makes Idle the current kind again; otherwise the next Death would be a repetition
            // and fire nothing.
            c.anim->SetAnimation(AnimationType::Idle, -1, true, true, false);
        }
        ClearTriggers(*c.animator);
        c.anim->SetAnimation(AnimationType::Dance, -1, true, true, false);
        EXPECT_EQ(Raised(*c.animator), std::vector<std::string>{dance});
    }
    EXPECT_EQ(deaths, (std::set<std::string>{"Death1", "Death2", "Death3", "Death4"}));
    EXPECT_EQ(dances, (std::set<std::string>{"Dance1", "Dance2", "Dance3", "Dance4"}));

    // The numbers come from the scene's seeded generator: the same seed, the same draws.
    auto first = [&](uint64_t seed) {
        // A separate scene with its own seed, so draws made earlier in the test scene cannot shift
        // the result. The returned string is a new one and outlives the scene.
        engine::Scene scene(seed);
        scene.SetAssets(&game->Assets());
        auto& o = scene.Instantiate(*game->Assets().Load<engine::Template>(chartest::HUMANOID));
        auto* a = o.GetComponent<game::CharAnimator>();
        return a->animations.at(AnimationType::Death).animName +
               a->animations.at(AnimationType::Dance).animName;
    };
    EXPECT_EQ(first(7), first(7));
}

TEST_F(CharacterWorld, WithoutAnAnimatorOrARegisteredKindRequestsAreIgnored) {
    auto& bare = game->Scene().CreateObject("Bare");
    auto& anim = bare.AddComponent<game::CharAnimator>();
    EXPECT_FALSE(anim.animator);
    anim.SetAnimation(AnimationType::Run, -1, true, true, false);
    // Idle is also the starting value, so the ignored Run was not even recorded as current.
    EXPECT_EQ(anim.currentAnimationType, AnimationType::Idle);

    auto c = Spawn();
    c.anim->SetAnimation(AnimationType(42), -1, true, true, false);
    EXPECT_EQ(c.anim->currentAnimationType, AnimationType::Idle);
    EXPECT_TRUE(Raised(*c.animator).empty());

    // The animator may sit on a child of the character.
    auto& outer = game->Scene().CreateObject("Outer");
    auto& inner =
        game->Scene().Instantiate(*game->Assets().Load<engine::Template>(chartest::HUMANOID), &outer);
    auto& wrapper = outer.AddComponent<game::CharAnimator>();
    EXPECT_EQ(wrapper.animator.Get(), inner.GetComponent<engine::Animator>());
}
