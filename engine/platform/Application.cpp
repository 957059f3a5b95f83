#include "engine/platform/Application.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/input/Haptics.h"
#include "engine/input/Input.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Signals.h"
#include "engine/platform/Window.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Texture.h"

namespace engine {

Application::Application(AppConfig config) : config_(std::move(config)) {
    resources_ = std::make_unique<Resources>(config_.assets);
    scene_ = std::make_unique<Scene>(config_.seed);
    scene_->SetAssets(resources_.get());
    scene_->SetHeadless(config_.headless);
    scene_->Service<Screen>().SetSimulatedSafeArea(config_.safeArea);
    scene_->Service<Input>();
}

Application::~Application() {
    // Renderers may hold GPU-side state through the scene; the device goes while its context lives.
    scene_.reset();
    device_.reset();
    window_.reset();
}

Result<void> Application::Open() {
    if (config_.headless && config_.screenshots.empty()) return Ok();
    window_ = std::make_unique<Window>();
    Window::Mode mode = config_.headless ? Window::Mode::Offscreen : Window::Mode::Windowed;
    if (Result<void> opened = window_->Open(config_.title, config_.windowWidth, config_.windowHeight, mode);
        !opened)
        return opened;
    Result<std::unique_ptr<GraphicsDevice>> device = GraphicsDevice::Create();
    if (!device) return device.Error().Prefixed("cannot draw: ");
    device_ = std::move(device).Value();
    if (!config_.headless) {
        // A desktop window wider than a phone shows the portrait view between bars.
        scene_->Service<Screen>().SetPortraitBars(true);
        scene_->Service<Screen>().SetWindowSize(window_->Width(), window_->Height());
        // Drawn on the CPU, 4x multisampling costs a quarter of the frame rate; the edge
        // filter gives much the same edges for a full one. Screenshots of headless runs
        // keep multisampling, where time does not matter.
        if (device_->SoftwareRenderer()) device_->SetEdgeSmoothing(EdgeSmoothing::Filter);
        // The game's vibration pulses go to the controller's rumble or the phone's vibrator.
        scene_->Service<Haptics>().SetDevice(
            [&rumble = window_->GetRumble()](float strength, int ms) { return rumble.Play(strength, ms); });
    }
    if (device_->GetEdgeSmoothing() == EdgeSmoothing::Filter)
        Log::Debug("drawing with {} (edge filter, no multisampling)", device_->Renderer());
    else
        Log::Debug("drawing with {} ({}x MSAA)", device_->Renderer(), device_->Samples());
    return Ok();
}

void Application::DrawFrame() {
    Screen& screen = scene_->Service<Screen>();
    device_->BeginFrame(screen.Width(), screen.Height());
    scene_->Render().Draw(*device_, screen.Width(), screen.Height());
    device_->EndFrame();
}

bool Application::SaveScreenshot(const std::filesystem::path& file) {
    if (!device_) {
        Log::Error("cannot take the screenshot {}: nothing is drawn in this run", file.string());
        return false;
    }
    DrawFrame();
    std::vector<uint8_t> px = device_->ReadPixels();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!WritePng(file, device_->TargetWidth(), device_->TargetHeight(), px.data()).HasValue()) {
        Log::Error("cannot write the screenshot {}", file.string());
        return false;
    }
    Log::Info("screenshot of frame {} written to {}", frame_, file.string());
    return true;
}

int64_t Application::FrameWorkMicroseconds() const {
    return int64_t(double(SDL_GetPerformanceCounter() - frameStart_) * 1e6 / double(SDL_GetPerformanceFrequency()));
}

bool Application::Step(float seconds) {
    frameStart_ = SDL_GetPerformanceCounter();
    bool open = true;
    const bool windowed = window_ && window_->GetMode() == Window::Mode::Windowed;
    if (windowed) {
        open = window_->Poll(&scene_->Service<Input>(), &scene_->Service<Screen>());
        for (LifeEvent event : window_->TakeLifeEvents()) open = OnLifeEvent(event) && open;
        if (!open || window_->Hidden()) return open;
    }
    scene_->Frame(seconds);
    ++frame_;
    for (const ScreenshotRequest& s : config_.screenshots)
        if (s.frame == frame_ && !SaveScreenshot(s.file)) screenshotFailed_ = true;
    if (windowed) {
        DrawFrame();
        device_->Present(window_->DrawableWidth(), window_->DrawableHeight());
        window_->SetSwapInterval(scene_->Service<Screen>().VSyncCount());
        window_->Swap();
    }
    // By index up to the count before the first: a hook may add another.
    for (size_t i = 0, n = afterFrame_.size(); i < n; ++i) afterFrame_[i](*this);
    return open;
}

void Application::AddLifeCycleHook(LifeCycleHook hook) {
    if (hook) lifeCycle_.push_back(std::move(hook));
}

bool Application::OnLifeEvent(LifeEvent event) {
    static constexpr const char* names[] = {"to the background", "back to the foreground",
                                            "ended by the system"};
    Log::Info("the game went {}", names[int(event)]);
    for (const LifeCycleHook& hook : lifeCycle_) hook(event);
    return event != LifeEvent::Terminating;
}

void Application::AddAfterFrame(AfterFrame hook) {
    if (hook) afterFrame_.push_back(std::move(hook));
}

int Application::Run() {
    InstallStopSignals();
    int64_t limit = config_.frames;
    if (limit < 0 && config_.headless && !config_.screenshots.empty()) {
        for (const auto& s : config_.screenshots) limit = std::max(limit, s.frame);
    }
    if (config_.headless) {
        while (!StopRequested() && (limit < 0 || frame_ < limit)) Step(HEADLESS_FRAME);
    } else {
        // Each frame's game time is the wall time since the last one started; frames
        // start on the ticks of the frame rate the game asked for (60 by default,
        // without vertical sync), by deadline.
        using Clock = FramePacer::Clock;
        FramePacer pacer;
        Clock::time_point last = Clock::now();
        while (!StopRequested() && (limit < 0 || frame_ < limit)) {
            if (window_ && window_->Hidden()) {
                // Nothing to show: sleep until the system has news (a quarter second at
                // most, so a stop signal is still seen), then take the time afresh.
                SDL_WaitEventTimeout(nullptr, 250);
                if (!Step(0.0f)) break;
                last = Clock::now();
                pacer.Reset();
                continue;
            }
            const Clock::time_point now = Clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (dt > 0.25f) dt = 0.25f;  // a stall (debugger, window drag) is not a time jump
            if (!Step(dt)) break;
            FramePacer::WaitUntil(pacer.Next(now, Clock::now(), scene_->Service<Screen>().TargetFrameRate()));
        }
    }
    for (const auto& s : config_.screenshots)
        if (s.frame > frame_) {
            Log::Error("the screenshot {} was for frame {}, but the run ended after frame {}",
                       s.file.string(), s.frame, frame_);
            screenshotFailed_ = true;
        }
    return screenshotFailed_ ? 1 : 0;
}

}  // namespace engine
