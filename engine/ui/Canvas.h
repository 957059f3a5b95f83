#pragma once
// The root of an interface tree. A screen canvas covers the screen, scaled so that
// it is `referenceWidth` canvas units wide (720: the game's layouts are authored for
// a 720-pixel-wide portrait screen); its world space is screen pixels, origin at the
// bottom left, so world positions of its elements are screen positions. A world
// canvas is a rectangle placed in the scene (health bars), drawn with the 3D view,
// turned to face the camera when `faceCamera` is set.
//
// Canvases draw after the 3D scene, by `sortOrder`, then in hierarchy order; inside
// a canvas, elements draw in hierarchy order (children over their parents).
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class CanvasMode : int { ScreenSpace = 0, WorldSpace = 1 };

class UiSystem;

class Canvas : public Component {
public:
    CanvasMode renderMode = CanvasMode::ScreenSpace;
    int sortOrder = 0;
    float referenceWidth = 720.0f;
    bool faceCamera = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The canvas this one sits in, or nullptr for a root canvas.
    Canvas* ParentCanvas() const;
    bool IsRoot() const { return ParentCanvas() == nullptr; }
    // Screen pixels per canvas unit (screen canvases; 1 for world canvases).
    float ScaleFactor() const;
    // The screen rectangle the canvas covers, in pixels.
    UiRect PixelRect() const;
    RectTransform& Rect() const;
    // Places a root screen canvas over the screen (the interface does it every frame).
    void FitScreen();

    static void Reflect(Fields<Canvas>& f);

private:
    UiSystem* system_ = nullptr;
};

}  // namespace engine::ui

ORB_ENUM_NAMES(engine::ui::CanvasMode, {"ScreenSpace", engine::ui::CanvasMode::ScreenSpace},
               {"WorldSpace", engine::ui::CanvasMode::WorldSpace});
