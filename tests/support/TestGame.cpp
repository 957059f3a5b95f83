#include "support/TestGame.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Template.h"
#include "game/GameTypes.h"

namespace testing_support {

std::filesystem::path AssetsDir() {
    if (const char* env = std::getenv("ORB_ASSETS")) return env;
    return std::filesystem::path(ORB_SOURCE_DIR) / "assets";
}

TestGame::TestGame(const std::string& scenePath, uint64_t seed, std::filesystem::path assets)
    : data_("orbcast-game") {
    game::RegisterGameTypes();
    resources_ = std::make_unique<engine::Resources>(std::move(assets));
    scene_ = std::make_unique<engine::Scene>(seed);
    scene_->SetAssets(resources_.get());
    scene_->SetHeadless(true);
    if (!scenePath.empty()) {
        auto tpl = resources_->Load<engine::Template>(scenePath);
        scene_->Instantiate(*tpl);
    }
}

TestGame::~TestGame() {
    scene_.reset();
}

void TestGame::Step(int frames) {
    for (int i = 0; i < frames; ++i) scene_->Frame(FRAME);
}

void TestGame::StepSeconds(float seconds) {
    int frames = int(std::ceil(double(seconds) * 60.0 - 1e-6));
    Step(frames);
}

}  // namespace testing_support
