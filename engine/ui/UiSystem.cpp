/*
 * Runs a scene's interface from two phase hooks and a render overlay. The Input phase brings the
 * layout up to date, then routes pointers, typed text and gamepad moves to the controls; the end
 * of the frame lays out again, and the overlay asks for fresh geometry when the scene is drawn.
 * Layout, drawing and hit tests all start from the same sorted list of canvases, so what is drawn
 * last is hit first. Hit tests and pad navigation read rectangles, so they count on a layout pass
 * having run before them.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiMeshBuilder.h"
#include "engine/ui/UiRenderer.h"

namespace engine::ui {

namespace {

// The platform's input and screen as the interface reads them.
class PlatformInput final : public UiInputSource {
public:
    PlatformInput(engine::Input& input, Screen& screen) : input_(input), screen_(screen) {}
    PointerState Pointer() const override { return PointerAt(0); }
    int PointerCount() const override { return engine::InputEvent::MAX_POINTERS; }
    PointerState PointerAt(int index) const override {
        const engine::PointerStatus& p = input_.Pointer(index);
        return {p.down, p.held, p.up, p.position};
    }
    Vec2 ScreenSize() const override { return Vec2(float(screen_.Width()), float(screen_.Height())); }
    std::string_view TypedText() const override { return input_.TextTyped(); }
    bool KeyPressed(UiKey key) const override {
        // Indexed by the value of the UiKey, so the entries must stay in the order of that enum; a
        // key added there needs its entry here at the same place.
        static constexpr Key keys[] = {Key::Backspace, Key::Delete, Key::Left,  Key::Right,
                                       Key::Home,      Key::End,    Key::Enter, Key::Escape};
        return input_.KeyDown(keys[int(key)]);
    }
    void SetTextInput(bool on) override { input_.SetTextInputActive(on); }

private:
    engine::Input& input_;
    Screen& screen_;
};

}  // namespace

// Draws the interface whenever the scene is drawn. The GL side is made on the first
// frame drawn (headless runs that draw nothing never make it).
class UiOverlay final : public RenderOverlay {
public:
    explicit UiOverlay(UiSystem& ui) : ui_(ui) {}
    void DrawOverlay(GraphicsDevice&, int width, int height) override {
        // Tested before renderer_, because a failed Init leaves the renderer object in place. One
        // failure is logged once and ends drawing for this overlay; later frames do not try again.
        if (failed_) return;
        if (!renderer_) {
            renderer_ = std::make_unique<UiRenderer>();
            if (Result<void> ready = renderer_->Init(); !ready) {
                Log::Error("the interface cannot be drawn: {}", ready.Text());
                failed_ = true;
                return;
            }
        }
        // Atlas() only hands over a reference, so it does not matter which argument is evaluated
        // first: by the time Draw runs, BuildDrawList has packed the frame's pictures into that
        // atlas.
        renderer_->Draw(ui_.BuildDrawList(), ui_.Atlas(), Vec2(float(width), float(height)),
                        ui_.ViewProjection());
    }

private:
    UiSystem& ui_;
    std::unique_ptr<UiRenderer> renderer_;
    bool failed_ = false;
};

UiSystem::UiSystem(Scene& scene) : scene_(scene) {
    scene.AddPhaseHook(FramePhase::Input, this);
    scene.AddPhaseHook(FramePhase::EndOfFrame, this);
    overlay_ = std::make_unique<UiOverlay>(*this);
    // The render world gets a plain pointer while overlay_ keeps the ownership, so the destructor
    // has to take the overlay out of the world before the member is destroyed.
    scene.Render().AddOverlay(overlay_.get());
}

UiSystem::~UiSystem() {
    scene_.RemovePhaseHook(this);
    // The world is looked up without being demanded, since it may be absent by the time the
    // interface is torn down.
    if (RenderWorld* world = scene_.FindService<RenderWorld>()) world->RemoveOverlay(overlay_.get());
}

// A source given by SetInput wins. Otherwise the platform adapter is made on first need and kept;
// while the scene lacks either the input or the screen service the answer is nullptr, and the next
// call looks again.
UiInputSource* UiSystem::Input() const {
    if (input_) return input_;
    if (!platformInput_) {
        auto* in = scene_.FindService<engine::Input>();
        auto* screen = scene_.FindService<Screen>();
        if (!in || !screen) return nullptr;
        platformInput_ = std::make_unique<PlatformInput>(*in, *screen);
    }
    return platformInput_.get();
}

Vec2 UiSystem::ScreenSize() const {
    if (input_) return input_->ScreenSize();
    if (auto* screen = scene_.FindService<Screen>())
        return Vec2(float(screen->Width()), float(screen->Height()));
    return screenSize_;
}

void UiSystem::SetCamera(const Mat4& viewProjection, Vec3 cameraPosition) {
    laidOut_ = false;  // world canvases turn to the new view
    viewProjection_ = viewProjection;
    cameraPosition_ = cameraPosition;
    hasCamera_ = true;
}

// Returns false without touching the outputs when no view was set and there is no main camera, so
// callers keep the values they passed in. ViewProjection relies on this to fall back to the
// identity matrix.
bool UiSystem::CameraView(Mat4& viewProjection, Vec3& position) const {
    if (hasCamera_) {
        viewProjection = viewProjection_;
        position = cameraPosition_;
        return true;
    }
    Camera* main = scene_.FindService<RenderWorld>() ? Camera::Main(scene_) : nullptr;
    if (!main) return false;
    viewProjection = main->ProjectionMatrix() * main->ViewMatrix();
    position = main->Node().Position();
    return true;
}

Mat4 UiSystem::ViewProjection() const {
    Mat4 vp(1.0f);
    Vec3 p(0.0f);
    CameraView(vp, p);
    return vp;
}

void UiSystem::Register(Canvas* canvas) {
    // A canvas registered twice is kept once, otherwise it would be laid out, drawn and hit-tested
    // twice. The list holds plain pointers and owns nothing, so a canvas must unregister before it
    // goes away.
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::Unregister(Canvas* canvas) {
    std::erase(canvases_, canvas);
}

void UiSystem::RunPhase(FramePhase phase, float) {
    if (phase == FramePhase::Input) {
        // SetCamera clears laidOut_ because the stamp does not contain the camera; without that,
        // canvases that face the camera would keep their old rotation until the next pass.
        if (!laidOut_ || CurrentStamp() != lastLayout_)
            UpdateLayout();
        else
            ++layoutSkipped_;
        if (UiInputSource* in = Input()) {
            // Capped by the size of tracks_, which holds one press state for each pointer index.
            const int pointers = std::min(in->PointerCount(), MAX_POINTERS);
            for (int i = 0; i < pointers; ++i) RoutePointer(i == 0 ? in->Pointer() : in->PointerAt(i), i);
            // Text goes after the pointers, so a tap that moves the focus to a field this frame
            // also decides where this frame's characters go. EndFrame follows once both have been
            // read.
            RouteText();
            in->EndFrame();
        }
        if (padNavigation_) {
            NavigatePad(scene_.Service<engine::Input>());
        } else if (Button* b = padFocus_.Get()) {
            // Pad navigation was switched off while a button was still focused: the button is
            // told, so it stops drawing at its focus scale.
            b->SetPadFocused(false);
            padFocus_.Reset();
        }
    } else if (phase == FramePhase::EndOfFrame) {
        UpdateLayout();
    }
}

// ---- layout ------------------------------------------------------------------------

void UiSystem::LayoutTree(SceneNode& node) {
    SceneObject& o = node.Object();
    if (!o.ActiveInHierarchy() || o.Destroyed()) return;
    for (const auto& c : o.Components())
        if (!c->Dead()) c->OnLayout();
    for (SceneNode* child : node.Children()) LayoutTree(*child);
}

UiSystem::LayoutStamp UiSystem::CurrentStamp() const {
    return {SceneNode::ChangeCount(), scene_.StructureChanges(), ScreenSize(), canvases_.size()};
}

void UiSystem::UpdateLayout() {
    ++layoutPasses_;
    // A copy: layout code may enable or disable canvases.
    layoutOrder_ = CanvasesInDrawOrder();
    Mat4 vp(1.0f);
    for (Canvas* c : layoutOrder_) {
        // The copied list can go stale during the loop: the layout of an earlier canvas may have
        // killed a later one.
        if (c->Dead()) continue;
        if (c->renderMode == CanvasMode::ScreenSpace) {
            c->FitScreen();
        } else if (Vec3 eye; c->faceCamera && CameraView(vp, eye)) {
            // The canvas's face (its -Z side) turns to the camera.
            Vec3 away = c->Node().Position() - eye;
            // A canvas sitting at the camera's own position has no direction to turn to, and
            // normalizing a zero vector would put NaN into its rotation; it keeps the rotation it
            // had.
            if (glm::length(away) > 1e-5f) c->Node().SetRotation(LookRotation(glm::normalize(away)));
        }
        LayoutTree(c->Node());
    }
    // Taken after the pass, so nodes moved by the layout itself are already counted. A stamp taken
    // before it would differ every time, and the Input phase could never skip a pass.
    lastLayout_ = CurrentStamp();
    laidOut_ = true;
}

// The first n entries of ordered_ are this call's canvases. The vector never shrinks, so the path
// buffers keep their memory between calls; entries past n are left over from earlier calls and
// must not be read.
const std::vector<Canvas*>& UiSystem::CanvasesInDrawOrder() const {
    size_t n = 0;
    for (Canvas* c : canvases_) {
        if (c->Dead() || !c->IsActiveAndEnabled() || !c->IsRoot()) continue;
        if (ordered_.size() <= n) ordered_.emplace_back();
        Ordered& e = ordered_[n++];
        e.canvas = c;
        e.path.clear();
        for (const SceneNode* node = &c->Node(); node; node = node->Parent())
            e.path.push_back(node->Parent() ? node->SiblingIndex() : scene_.RootIndex(node->Object()));
        // The path was gathered from the canvas upwards and has to start at the scene root to
        // compare as hierarchy order. The second child of the third root object gives {2, 1},
        // which sorts after {2} and before {3}.
        std::reverse(e.path.begin(), e.path.end());
    }
    // Few canvases: an insertion sort, stable, without allocating.
    for (size_t i = 1; i < n; ++i) {
        for (size_t j = i; j > 0; --j) {
            const Ordered& a = ordered_[j - 1];
            const Ordered& b = ordered_[j];
            // World canvases first (they belong to the 3D view), then by sort order and place.
            const bool aScreen = a.canvas->renderMode == CanvasMode::ScreenSpace;
            const bool bScreen = b.canvas->renderMode == CanvasMode::ScreenSpace;
            // Tells whether b must move ahead of a. Equal canvases give false, which keeps the
            // sort stable; sort orders 5, 0, 5 become 0, 5, 5 with the two fives ordered by path.
            bool before = aScreen != bScreen ? !bScreen
                          : b.canvas->sortOrder != a.canvas->sortOrder
                              ? b.canvas->sortOrder < a.canvas->sortOrder
                              : b.path < a.path;
            if (!before) break;
            std::swap(ordered_[j - 1], ordered_[j]);
        }
    }
    drawOrder_.clear();
    for (size_t i = 0; i < n; ++i) drawOrder_.push_back(ordered_[i].canvas);
    return drawOrder_;
}

// ---- drawing -----------------------------------------------------------------------

void UiSystem::DrawTree(SceneNode& node, UiMeshBuilder& b, const Mat4& visual) {
    SceneObject& o = node.Object();
    if (!o.ActiveInHierarchy() || o.Destroyed()) return;
    Mat4 v = visual;
    // Room for four graphics on one object; further ones are not drawn. They are gathered first
    // and drawn after the loop, so a button's scale applies to them wherever it stands among the
    // components.
    Graphic* graphics[4];
    int count = 0;
    bool hasRect = false;
    for (const auto& c : o.Components()) {
        if (c->Dead()) continue;
        if (dynamic_cast<RectTransform*>(c.get())) {
            hasRect = true;
            continue;
        }
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            if (c->Enabled() && count < 4) graphics[count++] = g;
        } else if (auto* button = dynamic_cast<Button*>(c.get())) {
            const float scale = button->IsPressed()    ? button->pressedScale
                                : button->PadFocused() ? button->focusScale
                                                       : 1.0f;
            if (scale != 1.0f) {
                // A pressed button draws smaller about its pivot, children and all; the one
                // a controller's focus is on draws larger.
                Vec3 p = node.Position();
                // Move the pivot to the origin, scale, move back. With a scale of 0.9 and the
                // pivot at x = 100, a point at x = 200 is drawn at 190 and the pivot stays put.
                // Only the drawing changes: the node and its hit area keep their size.
                v = v * glm::translate(Mat4(1.0f), p) * glm::scale(Mat4(1.0f), Vec3(scale, scale, 1.0f)) *
                    glm::translate(Mat4(1.0f), -p);
            }
        }
    }
    // A graphic without a layout rectangle was reported when it was made; it draws nothing.
    if (count > 0 && hasRect) {
        // The visual matrix goes on the left because it works in world space, after the node's own
        // transform; the children get the same matrix and multiply it by theirs.
        b.SetTransform(v * node.LocalToWorld());
        for (int i = 0; i < count; ++i) graphics[i]->Draw(b);
    }
    for (SceneNode* child : node.Children()) DrawTree(*child, b, v);
}

const UiDrawList& UiSystem::BuildDrawList() {
    // A picture packed for the first time can make an atlas page grow, which moves the
    // texture coordinates of every picture on it; geometry built earlier in the same
    // pass would keep the old ones, so such a pass is built again (nothing grows twice).
    auto pageHeights = [this] {
        int sum = 0;
        // Both a page that grows and a new page raise the sum, so comparing one number before and
        // after the pass notices either.
        for (const auto& page : atlas_.Pages()) sum += page.height;
        return sum;
    };
    for (int pass = 0; pass < 2; ++pass) {
        const int before = pageHeights();
        // Cleared inside the loop, so that a second pass replaces the first one's geometry rather
        // than adding to it.
        drawList_.Clear();
        UiMeshBuilder b(drawList_, atlas_);
        layoutOrder_ = CanvasesInDrawOrder();
        for (Canvas* c : layoutOrder_) {
            b.SetCanvas(c, c->renderMode == CanvasMode::WorldSpace);
            scene_.SafeCall(*c, "drawing", [&] { DrawTree(c->Node(), b, Mat4(1.0f)); });
        }
        if (pageHeights() == before) break;
    }
    return drawList_;
}

// ---- pointer -----------------------------------------------------------------------

namespace {
// Gathers in the order DrawTree draws, parents before children and siblings in order. Raycast
// walks the list backwards and depends on the two orders agreeing.
void CollectTargets(SceneNode& node, std::vector<Graphic*>& out) {
    SceneObject& o = node.Object();
    if (!o.ActiveInHierarchy() || o.Destroyed()) return;
    for (const auto& c : o.Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !c->Dead() && c->Enabled() && g->raycastTarget)
            out.push_back(g);
    for (SceneNode* child : node.Children()) CollectTargets(*child, out);
}

PointerHandler* AsHandler(Component* c) {
    return dynamic_cast<PointerHandler*>(c);
}
}  // namespace

Graphic* UiSystem::Raycast(Vec2 screen) {
    hitList_.clear();
    layoutOrder_ = CanvasesInDrawOrder();
    for (Canvas* c : layoutOrder_)
        if (c->renderMode == CanvasMode::ScreenSpace) CollectTargets(c->Node(), hitList_);
    for (auto it = hitList_.rbegin(); it != hitList_.rend(); ++it) {
        Graphic* g = *it;
        auto* rt = g->GetComponent<RectTransform>();
        Vec2 local;
        // The first graphic hit from the top ends the search, whether or not a control wants it,
        // so a raycast target without a handler still covers the controls behind it.
        if (rt && rt->ScreenToLocal(screen, local) && g->Raycast(local)) return g;
    }
    return nullptr;
}

// Climbs from the graphic to the nearest object with a willing handler. Press and drag are asked
// for separately: a button inside a list that takes drags can get the press while the list gets
// the drag. A null hit gives nullptr.
Component* UiSystem::HandlerFor(Graphic* hit, bool drag) const {
    for (SceneObject* o = hit ? &hit->Object() : nullptr; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (c->Dead() || !c->IsActiveAndEnabled()) continue;
            if (PointerHandler* h = AsHandler(c.get()); h && (drag ? h->TakesDrag() : h->TakesPress()))
                return c.get();
        }
    }
    return nullptr;
}

void UiSystem::SetFocus(Component* control) {
    Component* old = focused_.Get();
    if (old == control) return;
    // Stored before the callbacks run, so OnBlur and OnFocus already see the new focus, and
    // setting the same control again from inside them returns at once.
    focused_ = Ref<Component>(control);
    if (old)
        if (PointerHandler* h = AsHandler(old)) scene_.SafeCall(*old, "OnBlur", [&] { h->OnBlur(); });
    if (control)
        if (PointerHandler* h = AsHandler(control))
            scene_.SafeCall(*control, "OnFocus", [&] { h->OnFocus(); });
}

void UiSystem::RoutePointer(const PointerState& p, int index) {
    if (index < 0 || index >= MAX_POINTERS) return;
    Track& t = tracks_[index];
    auto send = [&](Component* c, const char* what, auto fn) {
        if (!c || c->Dead()) return;
        if (PointerHandler* h = AsHandler(c)) scene_.SafeCall(*c, what, [&] { fn(*h); });
    };
    // The movement is measured from the last routed state. Pressed at (100, 200) and now at (110,
    // 200), the event carries a delta of (10, 0) and still the press position (100, 200).
    PointerEvent e{p.position, t.pressPosition, p.position - t.lastPosition};
    if (p.down) {
        t.pressPosition = e.pressPosition = p.position;
        Graphic* hit = Raycast(p.position);
        Component* press = HandlerFor(hit, false);
        Component* drag = HandlerFor(hit, true);
        PointerHandler* ph = press ? AsHandler(press) : nullptr;
        // A press on empty space, or on a control that does not take focus, removes the focus from
        // the current one.
        SetFocus(ph && ph->TakesFocus() ? press : nullptr);
        t.pressed = Ref<Component>(press);
        t.dragged = Ref<Component>(drag);
        t.pressedInside = true;
        t.held = true;
        send(press, "OnPointerDown", [&](PointerHandler& h) { h.OnPointerDown(e); });
        // A control that takes both press and drag must get OnPointerDown only once.
        if (drag && drag != press)
            send(drag, "OnPointerDown", [&](PointerHandler& h) { h.OnPointerDown(e); });
    } else if (t.held && p.held) {
        if (p.position != t.lastPosition)
            send(t.dragged.Get(), "OnDrag", [&](PointerHandler& h) { h.OnDrag(e); });
        if (Component* press = t.pressed.Get()) {
            // Compares handlers rather than graphics, so sliding from a button's picture to its
            // label does not count as leaving it. Enter and exit are sent only when the answer
            // changes.
            bool inside = HandlerFor(Raycast(p.position), false) == press;
            if (inside != t.pressedInside) {
                t.pressedInside = inside;
                send(press, inside ? "OnPointerEnter" : "OnPointerExit", [&](PointerHandler& h) {
                    if (inside)
                        h.OnPointerEnter(e);
                    else
                        h.OnPointerExit(e);
                });
            }
        }
    }
    // Not an else branch: a tap that goes down and up within one frame is pressed above and
    // released here. A pointer that is no longer held counts as released even if no up was
    // reported.
    if (t.held && (p.up || !p.held)) {
        Component* press = t.pressed.Get();
        Component* drag = t.dragged.Get();
        // The held branch above does not run once the pointer is no longer held, so the last
        // stretch of movement is sent here before the drag ends.
        if (p.position != t.lastPosition && !p.down)
            send(drag, "OnDrag", [&](PointerHandler& h) { h.OnDrag(e); });
        send(press, "OnPointerUp", [&](PointerHandler& h) { h.OnPointerUp(e); });
        if (drag) send(drag, "OnEndDrag", [&](PointerHandler& h) { h.OnEndDrag(e); });
        // A click is a press and a release on the same control.
        if (press && !press->Dead() && HandlerFor(Raycast(p.position), false) == press)
            send(press, "OnPointerClick", [&](PointerHandler& h) { h.OnPointerClick(e); });
        t.pressed.Reset();
        t.dragged.Reset();
        t.held = false;
    }
    t.lastPosition = p.position;
}

Button* UiSystem::PadFocus() const {
    return padFocus_.Get();
}

std::vector<Button*> UiSystem::PadTargets() {
    std::vector<Button*> targets;
    std::vector<SceneNode*> stack;
    // The canvas list is used up before any button is tested: PadReachable casts a ray, which
    // rebuilds the very list this loop reads by reference.
    for (Canvas* c : CanvasesInDrawOrder())
        if (c->renderMode == CanvasMode::ScreenSpace && c->Object().ActiveInHierarchy())
            stack.push_back(&c->Node());
    while (!stack.empty()) {
        SceneNode* node = stack.back();
        stack.pop_back();
        // ActiveSelf is enough, because the canvas was checked through its whole hierarchy and an
        // inactive node's children are never pushed.
        if (!node->Object().ActiveSelf()) continue;
        for (SceneNode* child : node->Children()) stack.push_back(child);
        // Only what a tap at its middle would reach: a dialog over the screen leaves its own.
        if (auto* button = node->Object().GetComponent<Button>(); button && PadReachable(*button))
            targets.push_back(button);
    }
    return targets;
}

bool UiSystem::PadReachable(Button& b) {
    auto* rect = b.GetComponent<RectTransform>();
    return rect && b.IsActiveAndEnabled() && b.Interactable() &&
           HandlerFor(Raycast(rect->ScreenRect().Center()), false) == &b;
}

void UiSystem::NavigatePad(const engine::Input& in) {
    using engine::PadButton;
    Button* focus = padFocus_.Get();
    const bool asked = in.PadPressed(PadButton::A) || in.PadPressed(PadButton::DpadUp) ||
                       in.PadPressed(PadButton::DpadDown) || in.PadPressed(PadButton::DpadLeft) ||
                       in.PadPressed(PadButton::DpadRight);
    if (!asked) {
        // Nothing asked of the interface: only a focus that can no longer be reached goes.
        if (focus && !PadReachable(*focus)) {
            focus->SetPadFocused(false);
            padFocus_.Reset();
        }
        return;
    }
    std::vector<Button*> targets = PadTargets();
    // The list holds only reachable buttons, so a focus missing from it was hidden, disabled or
    // covered. It is dropped first, and the press then starts from the fallback.
    if (focus && std::find(targets.begin(), targets.end(), focus) == targets.end()) {
        focus->SetPadFocused(false);
        padFocus_.Reset();
        focus = nullptr;
    }
    auto centre = [](Button* b) { return b->GetComponent<RectTransform>()->ScreenRect().Center(); };
    auto setFocus = [&](Button* b) {
        // The local focus is updated along with padFocus_, so a second direction pressed in the
        // same frame moves on from the new button. A null button simply clears the focus.
        if (focus) focus->SetPadFocused(false);
        focus = b;
        padFocus_ = Ref<Button>(b);
        if (b) b->SetPadFocused(true);
    };
    // With nothing focused, the button nearest the middle of the screen (the main menu's
    // start, a dialog's first choice) takes the focus.
    auto fallback = [&]() -> Button* {
        Button* best = nullptr;
        float bestDistance = 0.0f;
        const Vec2 middle = screenSize_ * 0.5f;
        for (Button* b : targets) {
            const float d = glm::distance(centre(b), middle);
            if (!best || d < bestDistance) best = b, bestDistance = d;
        }
        return best;
    };
    const struct {
        PadButton button;
        Vec2 direction;
    } moves[] = {{PadButton::DpadUp, {0, 1}},
                 {PadButton::DpadDown, {0, -1}},
                 {PadButton::DpadLeft, {-1, 0}},
                 {PadButton::DpadRight, {1, 0}}};
    for (const auto& m : moves) {
        if (!in.PadPressed(m.button)) continue;
        if (!focus) {
            setFocus(fallback());
            // The first direction press only brings the focus up; it does not also move it.
            continue;
        }
        // The nearest button that lies that way, distance along the way counting less
        // than distance across it.
        Button* best = nullptr;
        float bestScore = 0.0f;
        for (Button* b : targets) {
            if (b == focus) continue;
            const Vec2 d = centre(b) - centre(focus);
            const float along = glm::dot(d, m.direction);
            // Buttons behind, or level to within one unit, do not lie that way.
            if (along <= 1.0f) continue;
            const float across = std::abs(glm::dot(d, Vec2(m.direction.y, -m.direction.x)));
            // Pressing right, a button 100 along and 80 across scores 260, while one 200 along and
            // straight ahead scores 200 and wins. On a tie the earlier target stays.
            const float score = along + 2.0f * across;
            if (!best || score < bestScore) best = b, bestScore = score;
        }
        if (best) setFocus(best);
    }
    if (in.PadPressed(PadButton::A)) {
        // With no focus yet, A picks the fallback button and clicks it in the same press.
        if (!focus) setFocus(fallback());
        if (focus) scene_.SafeCall(*focus, "Click", [&] { focus->Click(); });
    }
}

void UiSystem::RouteText() {
    // Text is applied only while an input field has the focus; with another control focused, or
    // none, it is not read at all.
    auto* field = dynamic_cast<InputField*>(focused_.Get());
    UiInputSource* in = Input();
    if (!field || !in) return;
    scene_.SafeCall(*field, "text input", [&] { field->ApplyInput(*in); });
}

}  // namespace engine::ui
