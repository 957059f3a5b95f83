#pragma once
// Draws a scene of its own (a small stage: a few objects and a camera tagged
// "MainCamera") into a picture with a transparent background, for pictures made at
// run time from the game's models (shop icons). It draws on the GL context current on
// this thread, the window's or an offscreen one, with a device of its own, and leaves
// the frame of whoever else draws there untouched.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

class GraphicsDevice;
class Scene;

class SceneCapture {
public:
    // An error when no GL context is current (NotFound: a headless run that draws
    // nothing) or no device can be made on it.
    static Result<std::unique_ptr<SceneCapture>> Create();
    ~SceneCapture();
    SceneCapture(const SceneCapture&) = delete;
    SceneCapture& operator=(const SceneCapture&) = delete;

    // The scene through its main camera at `width` x `height` pixels (the scene's
    // screen should have that size, for the camera's aspect), without the sky: straight
    // (not premultiplied) RGBA, bottom row first, alpha 0 where nothing was drawn.
    std::vector<uint8_t> Capture(Scene& scene, int width, int height);

private:
    SceneCapture() = default;
    std::unique_ptr<GraphicsDevice> device_;
};

}  // namespace engine
