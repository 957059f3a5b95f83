#pragma once
// The GPU side of drawing, bound to the GL context current when it was made (GL ES
// 3.0, or desktop GL 3.3 core): the engine's programs, GPU copies of meshes and
// textures, and the offscreen target every frame is drawn into (4x multisampled
// where the driver allows, or drawn plain and smoothed by an edge filter when it is
// shown or read). A frame is then shown in the window (scaled to fit) or read back for
// a screenshot.
//
// Must be destroyed while its context is still current.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/RenderQueue.h"

namespace engine {

// How the stair steps of polygon edges are smoothed.
enum class EdgeSmoothing {
    Multisample,  // 4 samples per pixel where the driver allows
    Filter,       // one sample, then a filter along the edges of the finished frame
};

class GraphicsDevice {
public:
    // Needs a current context (NotFound when there is none); Unsupported when its GL is
    // too old or does not build the shaders.
    static Result<std::unique_ptr<GraphicsDevice>> Create(int samples = 4);
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    bool DesktopGl() const { return desktop_; }
    // Multisampling of the target (1: none).
    int Samples() const { return samples_; }
    const std::string& Renderer() const { return rendererName_; }
    // Whether the driver draws on the CPU (Mesa's llvmpipe, softpipe or swrast): there
    // every sample is paid for, and multisampling costs a quarter of the frame rate.
    bool SoftwareRenderer() const;
    // From the next frame on. Stays as it was (with a warning) where the driver cannot
    // build the filter.
    void SetEdgeSmoothing(EdgeSmoothing smoothing);
    EdgeSmoothing GetEdgeSmoothing() const { return smoothing_; }

    // Starts a frame of `width` x `height` pixels in the offscreen target. Once frames
    // are shown in a window smaller than that (Present), the target is drawn at the
    // size shown instead (same aspect): the same picture in fewer pixels.
    void BeginFrame(int width, int height);
    // Draws a built queue into the current frame (sky first, unless the queue's frame
    // says otherwise). Can be called more than once per frame (overlays).
    void Submit(const RenderQueue& queue);
    // Finishes the frame (resolves multisampling).
    void EndFrame();
    // The target's size in pixels (the frame's, or the window's when that is smaller).
    int TargetWidth() const { return width_; }
    int TargetHeight() const { return height_; }
    // The finished frame as RGBA bytes, bottom row first (edge filtered, as shown).
    std::vector<uint8_t> ReadPixels();
    // Shows the finished frame in the window's framebuffer, scaled to fit and centred.
    void Present(int windowWidth, int windowHeight);
    // Draw calls since BeginFrame.
    int DrawCalls() const { return drawCalls_; }
    // Triangles of the world's draws since BeginFrame (each instance counted; the sky's
    // full-screen triangle too).
    long long Triangles() const { return triangles_; }

private:
    GraphicsDevice() = default;
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        uint64_t version = 0;
        uint64_t lastFrame = 0;
    };
    struct GpuTexture {
        unsigned id = 0;
        uint64_t version = 0;
        uint64_t lastFrame = 0;
    };
    struct ProgramInfo {
        unsigned id = 0;
        int viewProj = -1, cameraPos = -1, cameraRight = -1, cameraUp = -1, viewport = -1, lightDir = -1,
            tex = -1, hasTex = -1, skyTop = -1, skyBottom = -1, texel = -1;
    };
    Result<void> Init(int samples);
    Result<void> BuildProgram(ProgramInfo& out, const char* vs, const char* fs);
    void DestroyTarget();
    // Draws the target through the edge filter into the bound framebuffer's viewport.
    void DrawEdgeFiltered();
    GpuMesh& MeshFor(const Mesh& mesh);
    unsigned TextureFor(const Texture* texture);
    void Evict();

    bool desktop_ = false;
    std::string header_;
    std::string rendererName_;
    int maxSamples_ = 1;
    int wantSamples_ = 4;
    int samples_ = 1;
    EdgeSmoothing smoothing_ = EdgeSmoothing::Multisample;
    int width_ = 0, height_ = 0;
    int shownWidth_ = 0, shownHeight_ = 0;  // the window of the last Present, 0: none yet
    unsigned msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    unsigned resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
    // With the edge filter: the target's colour is a texture, and screenshots are read
    // from a filtered copy.
    unsigned resolveTexture_ = 0, filteredFbo_ = 0, filteredColor_ = 0;
    unsigned instanceVbo_ = 0, emptyVao_ = 0, whiteTexture_ = 0;
    size_t instanceCapacity_ = 0;
    ProgramInfo programs_[int(Program::Count)];
    ProgramInfo sky_, edgeFilter_;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    uint64_t frame_ = 0;
    int drawCalls_ = 0;
    long long triangles_ = 0;
};

}  // namespace engine
