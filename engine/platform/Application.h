#pragma once
// The main loop: a window driven by the wall clock, or headless with fixed 1/60 s
// frames. Both end cleanly on SIGINT/SIGTERM; headless also after `frames` frames.
//
// Headless runs draw nothing and make no GL context, unless screenshots are asked
// for: then an offscreen context draws exactly those frames and writes them as PNG.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/platform/Window.h"

namespace engine {

struct ScreenshotRequest {
    int64_t frame = 0;  // after this many frames (the first frame is 1)
    std::filesystem::path file;
};

struct AppConfig {
    bool headless = true;
    int64_t frames = -1;  // -1: until closed; headless with screenshots: until the last one
    uint64_t seed = 1;
    std::filesystem::path assets;
    std::string title = "Orbcast";
    std::vector<ScreenshotRequest> screenshots;
    ScreenRect safeArea{};  // a simulated safe area (render pixels); empty: the whole screen
    // The window's size in screen points; 0: a 9:16 portrait window 85 % as tall as the
    // usable area of the display it opens on.
    int windowWidth = 0, windowHeight = 0;
};

class GraphicsDevice;

class Application {
public:
    explicit Application(AppConfig config);
    ~Application();

    Scene& GetScene() { return *scene_; }
    Resources& GetResources() { return *resources_; }
    const AppConfig& Config() const { return config_; }
    // Frames run so far.
    int64_t FrameCount() const { return frame_; }
    // Wall time since the frame being run began (its input, simulation, drawing and the
    // hooks before the caller): the frame's own work, before any wait for the next one.
    int64_t FrameWorkMicroseconds() const;
    // The drawing device, or nullptr when nothing is drawn (headless without screenshots).
    GraphicsDevice* Device() const { return device_.get(); }

    // Opens the window, or the offscreen context when screenshots are asked for.
    // The error is the window's, or says the device cannot draw on it.
    Result<void> Open();
    // Runs frames until done; returns the process exit code.
    int Run();
    // One frame of `seconds` (input, scene, drawing). Returns false when the window was
    // closed or the system ends the game. While the window cannot be seen, only its events
    // are handled: no frame runs and nothing is drawn.
    bool Step(float seconds);
    // Draws the scene as it is now and writes it as a PNG; false (and a logged error)
    // when there is no device or the file cannot be written.
    bool SaveScreenshot(const std::filesystem::path& file);
    // Whether a screenshot asked for could not be written.
    bool ScreenshotFailed() const { return screenshotFailed_; }

    // Something to do after every frame (state checks, recording, a driver's input).
    using AfterFrame = std::function<void(Application&)>;
    // Adds `hook` to those run after every frame, in the order they were added. A hook
    // added while the hooks run (by one of them) first runs after the next frame.
    void AddAfterFrame(AfterFrame hook);

    // Something to do when the game goes to the background, comes back, or is being ended
    // by the system (see LifeEvent), in the order added. After a Terminating event the run
    // stops (its hooks have saved what needs saving).
    using LifeCycleHook = std::function<void(LifeEvent)>;
    void AddLifeCycleHook(LifeCycleHook hook);
    // Runs the life-cycle hooks for `event` as the window's events do; returns false for
    // Terminating (the loop is to stop).
    bool OnLifeEvent(LifeEvent event);

    static constexpr float HEADLESS_FRAME = 1.0f / 60.0f;

private:
    void DrawFrame();

    AppConfig config_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GraphicsDevice> device_;
    int64_t frame_ = 0;
    uint64_t frameStart_ = 0;  // performance counter at the start of the frame being run
    bool screenshotFailed_ = false;
    std::deque<AfterFrame> afterFrame_;
    std::vector<LifeCycleHook> lifeCycle_;  // a deque: adding one keeps the running hook where it is
};

}  // namespace engine
