// The transition card on the real main scene: its texts, the moment the caller's action
// runs, its hold, exit and removal, and the exit that follows a failing action.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "app/StateSnapshot.h"
#include "game/economy/ShopManager.h"
#include "game/ui/UITransition.h"
#include "support/MainGame.h"
#include "support/OffscreenGl.h"

using game::UITransition;
using testing_support::MainGame;

namespace {

double Now(MainGame& m) {
    return m.Scene().Time().time;
}

}  // namespace

TEST(Transition, WithoutTextsTheCardReadsLevelCompleted) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    UITransition& card = m.Ui().UITransition(nullptr);
    EXPECT_EQ(card.headerText->GetText(), "LEVEL COMPLETED");
    EXPECT_EQ(card.middleText->GetText(), "Traveling to Next Island...");
    EXPECT_EQ(card.Node().Parent(), &m.Ui().Node()) << "shown over the interface";

    UITransition& named = m.Ui().UITransition(nullptr, "ISLAND 3", "Level 12");
    EXPECT_EQ(named.headerText->GetText(), "ISLAND 3");
    EXPECT_EQ(named.middleText->GetText(), "Level 12");
}

// Three pictures end their growth in the same frame; the action runs once, then.
TEST(Transition, TheActionRunsOnceWhenThePicturesHaveGrown) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    const double start = Now(m);
    std::vector<double> calls;
    UITransition& card = m.Ui().UITransition([&] { calls.push_back(Now(m) - start); });
    ASSERT_EQ(card.uiImages.size(), 3u);
    ASSERT_EQ(card.uiTexts.size(), 2u);
    m.game.StepSeconds(0.2f);
    EXPECT_TRUE(calls.empty());
    EXPECT_GT(card.uiTexts[0]->Alpha(), 0.0f);
    EXPECT_LT(card.uiTexts[0]->Alpha(), 1.0f) << "the texts fade in";
    m.game.StepSeconds(1.0f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 0.4, 1.5 * testing_support::TestGame::FRAME);
    for (auto& image : card.uiImages) {
        const engine::Vec3 s = image->Node().LocalScale();
        EXPECT_FLOAT_EQ(s.x, 2.0f);
        EXPECT_FLOAT_EQ(s.y, 1.2f);
    }
    EXPECT_FLOAT_EQ(card.uiTexts[1]->Alpha(), 1.0f);
}

// Duration 4: held until 2.4, leaving until 2.8, gone at 2.9.
TEST(Transition, TheCardHoldsLeavesAndIsRemovedOnTime) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    const double start = Now(m);
    engine::Ref<UITransition> card = &m.Ui().UITransition([] {});
    auto stepTo = [&](double t) {
        while (Now(m) - start < t - 1e-6) m.game.Step();
    };
    stepTo(2.38);
    ASSERT_TRUE(card);
    EXPECT_FLOAT_EQ(card->uiImages[0]->Node().LocalScale().x, 2.0f) << "still held";
    EXPECT_FLOAT_EQ(card->uiTexts[0]->Alpha(), 1.0f);
    stepTo(2.6);
    const float mid = card->uiImages[0]->Node().LocalScale().x;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 2.0f) << "shrinking";
    EXPECT_LT(card->uiTexts[0]->Alpha(), 1.0f) << "fading";
    stepTo(2.82);
    ASSERT_TRUE(card);
    EXPECT_FLOAT_EQ(card->uiImages[0]->Node().LocalScale().x, 0.0f);
    EXPECT_FLOAT_EQ(card->uiTexts[0]->Alpha(), 0.0f);
    stepTo(2.88);
    EXPECT_TRUE(card) << "not before 2.9";
    stepTo(2.92);
    EXPECT_FALSE(card) << "destroyed at 2.9";
}

TEST(Transition, ACardWithoutAnActionStillLeaves) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    engine::Ref<UITransition> card = &m.Ui().UITransition(nullptr);
    m.game.StepSeconds(2.0f);
    EXPECT_TRUE(card && card->isCalledOnce);
    m.game.StepSeconds(1.0f);
    EXPECT_FALSE(card);
}

// An action that throws is reported, and the card does not stay on screen.
TEST(Transition, AFailingActionIsReportedAndTheCardStillLeaves) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    engine::Ref<UITransition> card =
        &m.Ui().UITransition([] { throw std::runtime_error("the next island is missing"); });
    m.game.StepSeconds(3.0f);
    EXPECT_FALSE(card);
    EXPECT_TRUE(m.game.Log().Contains("the next island is missing")) << m.game.Log().All();
}

// The card held over the main menu, written to transition_test.png in the build folder
// for a person to look at; its header is drawn in the middle of the screen.
TEST(Transition, TheHeldCardDrawsOverTheInterface) {
    testing_support::OffscreenGl gl;
    ORB_REQUIRE_GL(gl);
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    UITransition& card = m.Ui().UITransition(nullptr, std::nullopt, "Level 2");
    m.game.StepSeconds(1.0f);
    gl.Draw(m.Scene());
    EXPECT_TRUE(gl.SavePng((std::filesystem::path(ORB_BINARY_DIR) / "transition_test.png").string()));
    const engine::Color sky = gl.Pixel(360, 1000);
    EXPECT_GT(sky.b, sky.r) << "the card's sky covers the level row";
    (void)card;
}

namespace {
int CardsShown(MainGame& m) {
    int cards = 0;
    for (const auto& o : m.Scene().Objects())
        if (!o->Destroyed() && o->GetComponent<UITransition>()) ++cards;
    return cards;
}
}  // namespace

// A win whose next level is built on another island passes under the card on its way
// to the next main menu, which names that island; a win inside an island goes straight
// there. Past level 20 the saved level maps onto the templates without the first two,
// so the islands change at 21 (back to Meadow), 24, 29, 34 and 39.
TEST(Transition, AWinThatReachesANewIslandShowsTheCard) {
    struct Case {
        int level;
        const char* island;  // nullptr: no card
    };
    for (const Case c : {Case{4, nullptr}, Case{5, "Dunes"}, Case{10, "Frost"}, Case{11, nullptr},
                         Case{20, "Meadow"}, Case{23, "Dunes"}, Case{25, nullptr}}) {
        SCOPED_TRACE(c.level);
        MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", c.level); });
        m.StartPlaying();
        m.Gameplay().Win();
        ASSERT_TRUE(m.TapEndScreenButton());
        ASSERT_TRUE(m.game.StepUntil([&] { return m.Ui().ActiveUIState() == game::UIState::MainMenu; }, 400));
        ASSERT_EQ(CardsShown(m), c.island ? 1 : 0);
        const nlohmann::json state = app::StateSnapshot(m.game.Prefs());
        if (!c.island) {
            EXPECT_TRUE(state["transitionCard"].is_null());
        } else {
            EXPECT_EQ(state["transitionCard"], nlohmann::json({{"island", c.island}})) << "reported by --state-out";
            ASSERT_TRUE(m.Ui().TransitionCardUp());
            EXPECT_EQ(m.Ui().TransitionCard()->headerText->GetText(), "LEVEL COMPLETED");
            EXPECT_EQ(m.Ui().TransitionCard()->middleText->GetText(),
                      std::string("Traveling to ") + c.island + "...");
        }
        m.game.StepSeconds(4.5f);
        EXPECT_EQ(CardsShown(m), 0) << "the card leaves by itself";
    }
}

// Over the first forty levels the card comes exactly where the next level's template
// lies on another island than the one just won.
TEST(Transition, TheCardMarksEveryIslandChangeOverFortyLevels) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    std::vector<int> changes;
    for (int won = 1; won < 40; ++won)
        if (m.Ui().ReachesNewIsland(won)) changes.push_back(won + 1);
    EXPECT_EQ(changes, (std::vector<int>{6, 11, 16, 21, 24, 29, 34, 39}));
    EXPECT_EQ(m.Ui().IslandOf(m.Levels().GetPrefabLevelToPlay(21)), "Meadow");
    EXPECT_EQ(m.Ui().IslandOf(m.Levels().GetPrefabLevelToPlay(38)), "Ember");
}

// While the card is up it takes every press: the main menu under it does not start play
// and the shop button does not open; once it has gone a tap starts the next level.
TEST(Transition, WhileTheCardIsUpNoPressReachesTheMenuUnderIt) {
    MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", 5); });
    m.StartPlaying();
    m.Gameplay().collectedCoins = 12;
    m.Gameplay().Win();
    ASSERT_TRUE(m.TapEndScreenButton());
    ASSERT_TRUE(m.game.StepUntil([&] { return m.Ui().TransitionCardUp(); }, 400));
    const game::UITransition& card = *m.Ui().TransitionCard();
    // Coins sent flying to the counter while the card is up are drawn under it.
    ASSERT_TRUE(m.game.StepUntil([&] { return !m.Ui().InTransition(); }, 60));
    m.Ui().AddCollectibleToUI(5, -175.0f, 1.25f, true, false, engine::Vec3(360.0f, 640.0f, 0.0f), 5, false);
    m.game.Step();
    const auto& siblings = m.Ui().Node().Children();
    EXPECT_EQ(siblings.back(), &card.Node()) << "the card is the last thing the interface draws";
    int icons = 0;
    for (const engine::SceneNode* child : siblings) icons += child->Object().Name() == "CollectibleIcon";
    EXPECT_EQ(icons, 5) << "flying under it";
    for (const char* at : {"start", "shop"}) {
        SCOPED_TRACE(at);
        const engine::Vec2 where =
            std::string(at) == "start"
                ? engine::Vec2(360.0f, 600.0f)
                : game::shopManager()->shopButton->GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
        m.Tap(where);
        EXPECT_EQ(m.Gameplay().gameState, game::GameState::MainMenu) << "play does not start under the card";
        EXPECT_FALSE(game::shopManager()->activeUiController);
    }
    ASSERT_TRUE(m.game.StepUntil([&] { return !m.Ui().TransitionCardUp(); }, 60 * 4));
    m.game.Step();
    m.TapToStart();
    EXPECT_EQ(m.Gameplay().gameState, game::GameState::InGame);
}
