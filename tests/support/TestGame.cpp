/*
 * Builds a headless game around a temporary data folder and advances it in fixed frames. The
 * constructor points process-wide hooks (preferences, analytics, resource loader) at this
 * instance's objects before the scene is filled, and the destructor clears them. Because those
 * hooks are shared, two instances alive at once would overwrite each other's.
 */
#include "support/TestGame.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/analytics/AnalyticsClient.h"
#include "engine/core/Template.h"
#include "game/GameTypes.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"

namespace testing_support {

std::filesystem::path AssetsDir() {
    if (const char* env = std::getenv("ORB_ASSETS")) return env;
    return std::filesystem::path(ORB_SOURCE_DIR) / "assets";
}

TestGame::TestGame(const std::string& scenePath, uint64_t seed, std::filesystem::path assets)
    : data_("orbcast-game") {
    game::RegisterGameTypes();
    auto opened = engine::PrefsStore::Open(data_.Path());
    if (!opened) throw std::runtime_error(opened.Text());
    prefs_ = std::move(opened).Value();
    game::PlayerPreferences::UseStore(prefs_.get());
    engine::AnalyticsClient::Reset();
    engine::AnalyticsClient::Configure(data_.Path());
    try {
        resources_ = std::make_unique<engine::Resources>(std::move(assets));
        scene_ = std::make_unique<engine::Scene>(seed);
        scene_->SetAssets(resources_.get());
        scene_->SetHeadless(true);
        game::ResourceLoader::Bind(resources_.get());
        if (!scenePath.empty()) {
            auto tpl = resources_->Load<engine::Template>(scenePath);
            scene_->Instantiate(*tpl);
        }
    } catch (...) {
        // A throwing constructor never reaches the destructor, so the global pointers are cleared
        // here before the members they point to die.
        scene_.reset();
        game::ResourceLoader::Bind(nullptr);
        game::PlayerPreferences::UseStore(nullptr);
        throw;
    }
}

TestGame::~TestGame() {
    // The scene goes first, while its resources and preferences are still bound.
    scene_.reset();
    game::ResourceLoader::Bind(nullptr);
    game::PlayerPreferences::UseStore(nullptr);
    engine::AnalyticsClient::Configure({});
    prefs_.reset();
}

void TestGame::Step(int frames) {
    for (int i = 0; i < frames; ++i) scene_->Frame(FRAME);
}

void TestGame::StepSeconds(float seconds) {
    // The small subtraction absorbs float error: 0.1f * 60 is about 6.00000009, which would
    // otherwise round up to 7 frames instead of 6.
    int frames = int(std::ceil(double(seconds) * 60.0 - 1e-6));
    Step(frames);
}

}  // namespace testing_support
