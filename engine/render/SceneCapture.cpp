#include "engine/render/SceneCapture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Result<std::unique_ptr<SceneCapture>> SceneCapture::Create() {
    // Every context of the engine is made through SDL; asking SDL touches no GL.
    if (!SDL_GL_GetCurrentContext())
        return Error(ErrorKind::NotFound, "no GL context is current: nothing is drawn in this run");
    Result<std::unique_ptr<GraphicsDevice>> device = GraphicsDevice::Create();
    if (!device) return device.Error();
    std::unique_ptr<SceneCapture> capture(new SceneCapture());
    capture->device_ = std::move(device).Value();
    return capture;
}

SceneCapture::~SceneCapture() = default;

std::vector<uint8_t> SceneCapture::Capture(Scene& scene, int width, int height) {
    GraphicsDevice& device = *device_;
    device.BeginFrame(width, height);
    // A clear background instead of the sky; edges come out premultiplied by coverage.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    RenderWorld& world = scene.Render();
    world.BuildFrame(width, height);
    RenderQueue queue = world.Queue();
    queue.frame.drawSky = false;
    device.Submit(queue);
    device.EndFrame();
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    // EndFrame leaves the finished (resolved) frame bound.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (size_t i = 0; i < px.size(); i += 4) {
        const unsigned a = px[i + 3];
        if (a == 0 || a == 255) continue;
        for (size_t c = 0; c < 3; ++c) px[i + c] = uint8_t(std::min(255u, (px[i + c] * 255u + a / 2) / a));
    }
    return px;
}

}  // namespace engine
