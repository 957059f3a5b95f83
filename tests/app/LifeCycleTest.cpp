// What the game does when the system sends it to the background or ends it, on the real
// main scene: in play the pause opens and the clock stops; on the main menu nothing
// opens; either way the store's journal is folded into its file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameApp.h"
#include "game/ui/PauseController.h"
#include "support/MainGame.h"

namespace {

using engine::LifeEvent;
using testing_support::MainGame;

uintmax_t JournalBytes(const engine::PrefsStore& prefs) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(prefs.File().string() + "-wal", ec);
    return ec ? 0 : size;
}

game::PauseController& Pause(MainGame& m) {
    return *m.Ui().GetComponent<game::PauseController>();
}

TEST(GameLifeCycle, SentAwayInPlayThePauseOpensAndTheClockStops) {
    MainGame m;
    m.StartPlaying();
    ASSERT_EQ(m.Gameplay().gameState, game::GameState::InGame);
    m.game.Prefs().SetInt("coin", 5);
    ASSERT_GT(JournalBytes(m.game.Prefs()), 0u) << "the value waits in the journal";

    app::OnLifeEvent(m.Scene(), m.game.Prefs(), LifeEvent::Background);
    EXPECT_TRUE(Pause(m).Paused());
    EXPECT_EQ(JournalBytes(m.game.Prefs()), 0u) << "the journal was folded into the file";
    const double clock = m.Scene().Time().time;
    m.game.Step(30);
    EXPECT_EQ(m.Scene().Time().time, clock) << "the game clock stands still";

    // Back in front, the player finds the pause and resumes when ready.
    app::OnLifeEvent(m.Scene(), m.game.Prefs(), LifeEvent::Foreground);
    m.game.Step(5);
    EXPECT_TRUE(Pause(m).Paused());
}

TEST(GameLifeCycle, OnTheMainMenuNothingOpensAndTheEndSavesTheJournal) {
    MainGame m;
    ASSERT_TRUE(m.WaitForMainMenu());
    app::OnLifeEvent(m.Scene(), m.game.Prefs(), LifeEvent::Background);
    m.game.Step(5);
    EXPECT_FALSE(Pause(m).Paused());
    EXPECT_FALSE(m.Ui().PopUpOpen());

    m.game.Prefs().SetInt("coin", 9);
    ASSERT_GT(JournalBytes(m.game.Prefs()), 0u);
    app::OnLifeEvent(m.Scene(), m.game.Prefs(), LifeEvent::Terminating);
    EXPECT_EQ(JournalBytes(m.game.Prefs()), 0u);
    EXPECT_EQ(m.game.Prefs().GetInt("coin", 0), 9);
}

}  // namespace
