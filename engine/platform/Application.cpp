#include "engine/platform/Application.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/Signals.h"
#include "engine/platform/Window.h"

namespace engine {

Application::Application(AppConfig config) : config_(std::move(config)) {
    resources_ = std::make_unique<Resources>(config_.assets);
    scene_ = std::make_unique<Scene>(config_.seed);
    scene_->SetAssets(resources_.get());
    scene_->SetHeadless(config_.headless);
}

Application::~Application() {
    scene_.reset();
    window_.reset();
}

std::string Application::Open() {
    if (config_.headless) return {};
    window_ = std::make_unique<Window>();
    return window_->Open(config_.title, 405, 720);
}

bool Application::Step(float seconds) {
    bool open = true;
    if (window_) open = window_->Poll();
    scene_->Frame(seconds);
    if (window_) window_->Present();
    if (afterFrame) afterFrame(*this);
    return open;
}

int Application::Run() {
    InstallStopSignals();
    int64_t frame = 0;
    if (config_.headless) {
        while (!StopRequested() && (config_.frames < 0 || frame < config_.frames)) {
            Step(HEADLESS_FRAME);
            ++frame;
        }
        return 0;
    }
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    while (!StopRequested() && (config_.frames < 0 || frame < config_.frames)) {
        uint64_t now = SDL_GetPerformanceCounter();
        float dt = float(double(now - last) / freq);
        last = now;
        if (dt > 0.25f) dt = 0.25f;  // a stall (debugger, window drag) is not a time jump
        if (!Step(dt)) break;
        ++frame;
        // Hold 60 frames per second without vertical sync.
        double spent = double(SDL_GetPerformanceCounter() - now) / freq;
        if (spent < 1.0 / 60.0) SDL_Delay(Uint32((1.0 / 60.0 - spent) * 1000.0));
    }
    return 0;
}

}  // namespace engine
