#pragma once
// The whole game in-process for a benchmark: the main scene with a store of its own in a
// fresh folder, the saved level set before it loads, stepped by whole headless frames.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "BenchUtil.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameTypes.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"
#include "game/ui/GUIManager.h"

namespace bench {

constexpr float FRAME = 1.0f / 60.0f;

inline std::filesystem::path Assets() { return std::filesystem::path(ORB_SOURCE_DIR) / "assets"; }

// One game at a time: the managers and the store are process-wide.
struct Game {
    TempDir folder;  // first made, last removed: after the store is closed
    const std::filesystem::path& dir = folder.path;
    std::unique_ptr<engine::PrefsStore> prefs;
    std::unique_ptr<engine::Resources> assets;
    std::unique_ptr<engine::Scene> scene;

    explicit Game(int level, bool headless = true) {
        game::RegisterGameTypes();
        auto opened = engine::PrefsStore::Open(dir);
        if (!opened) throw std::runtime_error(opened.Text());
        prefs = std::move(opened).Value();
        prefs->SetInt("level", level);
        game::PlayerPreferences::UseStore(prefs.get());
        engine::AnalyticsClient::Reset();
        engine::AnalyticsClient::Configure(dir);
        assets = std::make_unique<engine::Resources>(Assets());
        scene = std::make_unique<engine::Scene>(1);
        scene->SetAssets(assets.get());
        scene->SetHeadless(headless);
        game::ResourceLoader::Bind(assets.get());
        scene->Instantiate(*assets->Load<engine::Template>("Scenes/Main"));
    }
    ~Game() {
        scene.reset();
        game::ResourceLoader::Bind(nullptr);
        game::PlayerPreferences::UseStore(nullptr);
        engine::AnalyticsClient::Configure({});
        prefs.reset();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene->Frame(FRAME);
    }
    // Waits for the main menu to stand still, then starts play. Throws when it never comes.
    void Start() {
        for (int i = 0;
             game::uiManager()->ActiveUIState() != game::UIState::MainMenu || game::uiManager()->InTransition();
             ++i) {
            if (i > 600) throw std::runtime_error("the main menu did not come within ten seconds");
            Step();
        }
        game::gameplayManager()->StartGame();
        if (!InPlay()) throw std::runtime_error("the start did not begin play");
    }
    // Starts play holding right, as a player runs through a level.
    void Play() {
        Start();
        scene->Service<engine::Input>().Feed(
            engine::InputEvent::KeyEvent(engine::InputEvent::Kind::KeyDown, engine::Key::D));
        Step();
    }
    bool InPlay() const { return game::gameplayManager()->gameState == game::GameState::InGame; }
};

}  // namespace bench
