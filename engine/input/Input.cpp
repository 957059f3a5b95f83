#include "engine/input/Input.h"

namespace engine {

namespace {
constexpr uint8_t HELD = 1, DOWN = 2, UP = 4;
bool ValidKey(Key k) {
    return int(k) > 0 && int(k) < int(Key::Count);
}
bool ValidPad(PadButton b) {
    return int(b) > 0 && int(b) < int(PadButton::Count);
}
}  // namespace

bool Input::PadHeld(PadButton b) const {
    return ValidPad(b) && (pad_buttons_[int(b)] & HELD);
}
bool Input::PadPressed(PadButton b) const {
    return ValidPad(b) && (pad_buttons_[int(b)] & DOWN);
}
bool Input::PadReleased(PadButton b) const {
    return ValidPad(b) && (pad_buttons_[int(b)] & UP);
}

Input::Input(Scene& scene) : scene_(scene) {
    scene_.AddPhaseHook(FramePhase::EndOfFrame, this);
}

Input::~Input() {
    scene_.RemovePhaseHook(this);
}

bool Input::KeyHeld(Key key) const {
    return ValidKey(key) && (keys_[int(key)] & HELD);
}
bool Input::KeyDown(Key key) const {
    return ValidKey(key) && (keys_[int(key)] & DOWN);
}
bool Input::KeyUp(Key key) const {
    return ValidKey(key) && (keys_[int(key)] & UP);
}

void Input::Feed(const InputEvent& e) {
    const bool pointerEvent = e.kind == InputEvent::Kind::PointerDown ||
                              e.kind == InputEvent::Kind::PointerMove ||
                              e.kind == InputEvent::Kind::PointerUp;
    if (pointerEvent && (e.pointer < 0 || e.pointer >= InputEvent::MAX_POINTERS)) return;
    events_.push_back(e);
    PointerStatus& p = pointers_[pointerEvent ? e.pointer : 0];
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            p.position = e.position;
            if (!p.held) {
                p.down = true;
                p.downPosition = e.position;
            }
            p.held = true;
            break;
        case InputEvent::Kind::PointerMove:
            p.position = e.position;
            break;
        case InputEvent::Kind::PointerUp:
            p.position = e.position;
            if (p.held) p.up = true;
            p.held = false;
            break;
        case InputEvent::Kind::KeyDown:
            if (!ValidKey(e.key)) break;
            if (!(keys_[int(e.key)] & HELD)) keys_[int(e.key)] |= DOWN;  // key repeat is not a new press
            keys_[int(e.key)] |= HELD;
            break;
        case InputEvent::Kind::KeyUp:
            if (!ValidKey(e.key)) break;
            if (keys_[int(e.key)] & HELD) keys_[int(e.key)] |= UP;
            keys_[int(e.key)] &= uint8_t(~HELD);
            break;
        case InputEvent::Kind::Text:
            text_ += e.text;
            break;
        case InputEvent::Kind::PadDown: {
            if (!ValidPad(PadButton(e.pad))) break;
            uint8_t& b = pad_buttons_[e.pad];
            if (!(b & HELD)) b |= DOWN;
            b |= HELD;
            break;
        }
        case InputEvent::Kind::PadUp: {
            if (!ValidPad(PadButton(e.pad))) break;
            uint8_t& b = pad_buttons_[e.pad];
            if (b & HELD) b |= UP;
            b &= uint8_t(~HELD);
            break;
        }
        case InputEvent::Kind::PadAxis:
            if (e.pad >= 0 && e.pad < int(PadAxis::Count))
                pad_axes_[e.pad] = e.value < -1.0f ? -1.0f : e.value > 1.0f ? 1.0f : e.value;
            break;
    }
}

void Input::ReleaseAll() {
    for (int i = 0; i < InputEvent::MAX_POINTERS; ++i)
        if (pointers_[i].held)
            Feed(InputEvent::Pointer(InputEvent::Kind::PointerUp, pointers_[i].position, i));
    for (int k = 1; k < int(Key::Count); ++k)
        if (keys_[k] & HELD) Feed(InputEvent::KeyEvent(InputEvent::Kind::KeyUp, Key(k)));
    for (int b = 1; b < int(PadButton::Count); ++b)
        if (pad_buttons_[b] & HELD) Feed(InputEvent::PadButtonEvent(InputEvent::Kind::PadUp, PadButton(b)));
    for (int a = 0; a < int(PadAxis::Count); ++a)
        if (pad_axes_[a] != 0.0f) Feed(InputEvent::PadAxisEvent(PadAxis(a), 0.0f));
}

void Input::RunPhase(FramePhase phase, float) {
    if (phase != FramePhase::EndOfFrame) return;
    for (PointerStatus& p : pointers_) p.down = p.up = false;
    for (auto& k : keys_) k &= HELD;
    for (auto& b : pad_buttons_) b &= HELD;
    text_.clear();
    events_.clear();
}

}  // namespace engine
