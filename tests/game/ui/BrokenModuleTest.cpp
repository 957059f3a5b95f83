// A broken tap prompt or a scene without the floating amount's text costs only that
// part: the main menu still comes up and play can start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Template.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/ui/FeedbackTexts.h"
#include "game/ui/GUIManager.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

namespace fs = std::filesystem;
using game::UIState;
using Setting = game::GUIManager::Setting;
using testing_support::TempDir;
using testing_support::TestGame;

namespace {

// Binary mode keeps every byte as it is, so a caller that edits the text and writes it back
// changes nothing but its edit. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's assets, copied, with one file damaged by `damage`.
struct DamagedAssets {
    // The whole asset tree is copied before `damage` runs, so it is the copy that gets damaged and
    // other tests still load intact assets. `relative` is a path below the assets root.
    DamagedAssets(const std::string& relative, const std::function<void(const fs::path&)>& damage)
        : dir("orbcast-assets") {
        fs::copy(testing_support::AssetsDir(), dir.Path(), fs::copy_options::recursive);
        damage(dir.Path() / relative);
    }
    // Must outlive the game that loads from it; the test declares it ahead of its TestGame for
    // that reason.
    TempDir dir;
};

}  // namespace

TEST(BrokenModule, OnlyThatPartFailsAndPlayStillStarts) {
    const std::string tapTap = "Prefabs/UI/TapTap.prefab.json";
    const std::string mainScene = "Scenes/Main.prefab.json";
    struct Case {
        const char* name;
        std::string file;
        std::function<void(const fs::path&)> damage;
        // What the broken part says when it is used.
        std::function<void(game::GUIManager&)> usePart;
        // Never null: the loop reads its first character to tell the empty case.
        const char* logged;  // in the start-up log; empty: nothing is logged
    };
    // An unreadable prefab and a missing one must end alike: the module is not registered, asking
    // for it throws, and no prompt is left behind.
    const auto failsTapTap = [](game::GUIManager& ui) {
        EXPECT_FALSE(ui.HasModule("TapTap"));
        EXPECT_THROW(ui.InitTapTap(), std::out_of_range);
        EXPECT_FALSE(ui.TapPrompt());
    };
    const Case cases[] = {
        {"a damaged tap prompt", tapTap,
         [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "{ \"name\": \"TapTap\", "; },
         failsTapTap, "TapTap.prefab.json: invalid JSON"},
        {"no tap prompt at all", tapTap, [](const fs::path& f) { fs::remove(f); }, failsTapTap,
         "Prefabs/UI/TapTap"},
        {"no floating amount text", mainScene,
         [](const fs::path& f) {
             // The text is read in full first, because opening the same file for writing below
             // empties it.
             std::string text = ReadFile(f);
             const std::string name = "\"name\": \"CollectedAmountText\"";
             const size_t at = text.find(name);
             // Leaves only this lambda when it fails; the test then runs on with an undamaged
             // scene, but is already marked as failed.
             ASSERT_NE(at, std::string::npos);
             // Only the name changes and the JSON stays valid, so the scene still loads and just
             // the lookup by this name fails.
             text.replace(at, name.size(), "\"name\": \"SomethingElse\"");
             std::ofstream(f, std::ios::trunc | std::ios::binary) << text;
         },
         [](game::GUIManager& ui) {
             // Caught by hand instead of with EXPECT_THROW, since the message must also name the
             // missing object.
             try {
                 ui.AddFloatingText(3.0f, 0.5f, {0.0f, 0.0f, 0.0f});
                 ADD_FAILURE() << "the floating amount showed without its text";
             } catch (const engine::MissingReference& e) {
                 EXPECT_NE(std::string(e.what()).find("CollectedAmountText"), std::string::npos) << e.what();
             }
             EXPECT_FALSE(ui.Feedback().FloatingTextOnGoing());
             ui.PopText("Great!");  // the pop text is another text and still works
             EXPECT_TRUE(ui.Feedback().PopTextOnGoing());
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamagedAssets assets(c.file, c.damage);
        TestGame g("", 1, assets.dir.Path());
        engine::ui::ScriptedUiInput input{{720.0f, 1280.0f}};
        engine::ui::UiSystem::Of(g.Scene()).SetInput(&input);
        g.Scene().Instantiate(*g.Assets().Load<engine::Template>("Scenes/Main"));
        game::GUIManager& ui = *game::uiManager();
        ASSERT_TRUE(
            g.StepUntil([&] { return ui.ActiveUIState() == UIState::MainMenu && !ui.InTransition(); }, 120))
            << "the main menu did not come up:\n"
            << g.Log().All();
        // The case without an expected message must start with no entry at error level or above.
        if (*c.logged) {
            EXPECT_TRUE(g.Log().Contains(c.logged)) << g.Log().All();
        } else {
            EXPECT_EQ(g.Log().CountAtLeast(engine::LogLevel::Error), 0) << g.Log().All();
        }
        EXPECT_TRUE(ui.SwitchButton(Setting::Sound) && ui.SwitchButton(Setting::Vibration) && ui.NameField())
            << "the other modules are there";

        // The tap is played back over several steps; once none of it is pending, 30 more let the
        // game and the UI both reach play.
        input.Tap({360.0f, 600.0f});
        while (input.Pending() > 0) g.Step();
        g.Step(30);
        EXPECT_EQ(game::gameplayManager()->gameState, game::GameState::InGame);
        EXPECT_EQ(ui.ActiveUIState(), UIState::InGame);
        // Comes last, so that the failing call cannot disturb the proof that play starts without
        // this part.
        c.usePart(ui);
    }
}
