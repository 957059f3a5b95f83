#pragma once
// The interface service of a scene: keeps the canvases, lays them out, routes the
// pointer to the controls and builds what to draw.
//
// In a frame: at the Input phase (first in the frame) the layout is brought up to
// date and the pointer of the frame is routed, so click and change listeners run
// before any Update and read this frame's input; at the end of the frame the layout
// runs again so positions are current for drawing and for the next frame's queries.
// A layout pass is left out when nothing at all changed since the last one: no node
// moved, was re-parented or re-ordered, no object or component came, went or was
// switched on or off, and the screen kept its size (so the Input phase's pass only
// runs when something happened between frames: a resize, or a caller's change).
// The interface draws over the 3D scene whenever the scene is drawn (an overlay of
// the render world): world canvases with the main camera's view, then screen canvases.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiMesh.h"

namespace engine::ui {

class Canvas;
class Graphic;
class RectTransform;

class UiSystem : public SceneService {
public:
    explicit UiSystem(Scene& scene);
    ~UiSystem() override;
    static UiSystem& Of(Scene& scene) { return scene.Service<UiSystem>(); }

    void RunPhase(FramePhase phase, float dt) override;

    // ---- screen and input ------------------------------------------------------------
    // The input to read (not owned). By default the scene's platform input and screen
    // (engine/input); set a ScriptedUiInput to play a script instead, nullptr to go back.
    // With neither, the screen size is the one set here (720 x 1280 until set).
    void SetInput(UiInputSource* input) { input_ = input; }
    UiInputSource* Input() const;
    Vec2 ScreenSize() const;
    void SetScreenSize(Vec2 size) { screenSize_ = size; }
    // The 3D view for world canvases (drawing, facing the camera). By default the main
    // camera's; once set here, this one.
    void SetCamera(const Mat4& viewProjection, Vec3 cameraPosition);
    Mat4 ViewProjection() const;

    // ---- layout and drawing ------------------------------------------------------------
    void UpdateLayout();
    // Passes run and passes left out (nothing had changed) so far.
    uint64_t LayoutPasses() const { return layoutPasses_; }
    uint64_t LayoutPassesSkipped() const { return layoutSkipped_; }
    // Root canvases in drawing order: world canvases, then screen canvases, each by sort
    // order, then hierarchy order. The list is valid until the next call.
    const std::vector<Canvas*>& CanvasesInDrawOrder() const;
    // The geometry of the frame, rebuilt on each call.
    const UiDrawList& BuildDrawList();
    const UiDrawList& DrawList() const { return drawList_; }
    UiAtlas& Atlas() { return atlas_; }

    // ---- pointer ------------------------------------------------------------------------
    // The topmost raycast target of a screen canvas under a screen point, or nullptr.
    Graphic* Raycast(Vec2 screen);
    // The control holding the current press, and the one with the focus.
    Component* Pressed() const { return pressed_.Get(); }
    Component* Focused() const { return focused_.Get(); }
    // Gives the focus to a control (nullptr: none).
    void SetFocus(Component* control);
    // Routes one pointer state now (the Input phase does it with the input's state).
    void RoutePointer(const PointerState& pointer);

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);

private:
    void LayoutTree(SceneNode& node);
    void DrawTree(SceneNode& node, class UiMeshBuilder& b, const Mat4& visual);
    void RouteText();
    Component* HandlerFor(Graphic* hit, bool drag) const;

    bool CameraView(Mat4& viewProjection, Vec3& position) const;

    // What the last layout pass saw: node changes, object and component changes, the
    // screen's size and the canvases.
    struct LayoutStamp {
        uint64_t nodes = 0, structure = 0;
        Vec2 screen{0.0f};
        size_t canvases = 0;
        bool operator==(const LayoutStamp&) const = default;
    };
    LayoutStamp CurrentStamp() const;
    LayoutStamp lastLayout_{};
    bool laidOut_ = false;
    uint64_t layoutPasses_ = 0, layoutSkipped_ = 0;

    Scene& scene_;
    UiInputSource* input_ = nullptr;
    mutable std::unique_ptr<UiInputSource> platformInput_;
    std::unique_ptr<class UiOverlay> overlay_;
    Vec2 screenSize_{720.0f, 1280.0f};
    Mat4 viewProjection_{1.0f};
    Vec3 cameraPosition_{0.0f, 0.0f, -10.0f};
    bool hasCamera_ = false;
    std::vector<Canvas*> canvases_;
    struct Ordered {
        Canvas* canvas = nullptr;
        std::vector<int> path;  // sibling indices from the top of the scene
    };
    mutable std::vector<Ordered> ordered_;  // reused buffers of CanvasesInDrawOrder
    mutable std::vector<Canvas*> drawOrder_;
    std::vector<Canvas*> layoutOrder_;
    UiAtlas atlas_;
    UiDrawList drawList_;
    std::vector<Graphic*> hitList_;

    Ref<Component> pressed_, dragged_, focused_;
    bool pressedInside_ = false;
    bool held_ = false;
    Vec2 pressPosition_{0.0f}, lastPosition_{0.0f};
};

}  // namespace engine::ui
