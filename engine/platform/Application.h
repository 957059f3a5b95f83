#pragma once
// The main loop: a window driven by the wall clock, or headless with fixed 1/60 s
// frames. Both end cleanly on SIGINT/SIGTERM; headless also after `frames` frames.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"

namespace engine {

struct AppConfig {
    bool headless = true;
    int64_t frames = -1;
    uint64_t seed = 1;
    std::filesystem::path assets;
    std::string title = "Orbcast";
};

class Window;

class Application {
public:
    explicit Application(AppConfig config);
    ~Application();

    Scene& GetScene() { return *scene_; }
    Resources& GetResources() { return *resources_; }
    const AppConfig& Config() const { return config_; }

    // Opens the window (no-op headless). Returns an error text, empty on success.
    [[nodiscard]] std::string Open();
    // Runs frames until done; returns the process exit code.
    int Run();
    // One frame of `seconds` (input, scene, render). Returns false when the window was closed.
    bool Step(float seconds);

    // Called after every frame (state checks, screenshots, recording).
    std::function<void(Application&)> afterFrame;

    static constexpr float HEADLESS_FRAME = 1.0f / 60.0f;

private:
    AppConfig config_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Window> window_;
};

}  // namespace engine
