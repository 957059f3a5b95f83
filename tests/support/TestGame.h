#pragma once
// A headless game for tests: the real resource store, a seeded scene, a fresh
// preference store in a temporary data directory and captured log lines. The store is
// the one PlayerPreferences uses; its instance is created by the first access, as in a
// first run. Time moves only when a test steps frames (exactly 1/60 s each, as in a
// headless run).
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace testing_support {

// The repository's assets folder (ORB_ASSETS, else the source tree's).
std::filesystem::path AssetsDir();

class TestGame {
public:
    // Loads `scenePath` (a resource path such as "Scenes/Main"); empty: an empty scene.
    explicit TestGame(const std::string& scenePath = "", uint64_t seed = 1,
                      std::filesystem::path assets = AssetsDir());
    ~TestGame();

    engine::Scene& Scene() { return *scene_; }
    engine::Resources& Assets() { return *resources_; }
    const std::filesystem::path& DataDir() const { return data_.Path(); }
    engine::PrefsStore& Prefs() { return *prefs_; }
    LogCapture& Log() { return log_; }

    static constexpr float FRAME = 1.0f / 60.0f;
    void Step(int frames = 1);
    // Steps whole frames until at least `seconds` of game time have passed.
    void StepSeconds(float seconds);
    // Steps until `condition` holds or `maxFrames` ran; returns whether it held.
    template <class F>
    bool StepUntil(F condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            Step();
        }
        return condition();
    }

private:
    LogCapture log_;
    TempDir data_;
    std::unique_ptr<engine::PrefsStore> prefs_;
    std::unique_ptr<engine::Resources> resources_;
    std::unique_ptr<engine::Scene> scene_;
};

}  // namespace testing_support
