/*
 * Turns a stream of fed events into state that game code polls. Held flags last until a release is
 * fed, while the down and up edges, the typed text and the event list last until the end-of-frame
 * hook clears them. Feed sets all of these, and ReleaseAll goes through it too, so forced releases
 * look like real ones.
 */
#include "engine/input/Input.h"

namespace engine {

namespace {
constexpr uint8_t HELD = 1, DOWN = 2, UP = 4;
bool ValidKey(Key k) {
    return int(k) > 0 && int(k) < int(Key::Count);
}
}  // namespace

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
    events_.push_back(e);
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            pointerPosition_ = e.position;
            // A second press while held moves the position but makes no new edge and keeps the
            // first press point.
            if (!pointerHeld_) {
                pointerDown_ = true;
                pointerDownPosition_ = e.position;
            }
            pointerHeld_ = true;
            break;
        case InputEvent::Kind::PointerMove:
            pointerPosition_ = e.position;
            break;
        case InputEvent::Kind::PointerUp:
            pointerPosition_ = e.position;
            if (pointerHeld_) pointerUp_ = true;
            pointerHeld_ = false;
            break;
        case InputEvent::Kind::KeyDown:
            if (!ValidKey(e.key)) break;
            if (!(keys_[int(e.key)] & HELD)) keys_[int(e.key)] |= DOWN;  // key repeat is not a new press
            keys_[int(e.key)] |= HELD;
            break;
        case InputEvent::Kind::KeyUp:
            if (!ValidKey(e.key)) break;
            // A press and release within one frame leave DOWN and UP set without HELD: 3 becomes
            // 7, then 6. A release with no press before it makes no edge.
            if (keys_[int(e.key)] & HELD) keys_[int(e.key)] |= UP;
            keys_[int(e.key)] &= uint8_t(~HELD);
            break;
        case InputEvent::Kind::Text:
            text_ += e.text;
            break;
    }
}

void Input::ReleaseAll() {
    if (pointerHeld_) Feed(InputEvent::Pointer(InputEvent::Kind::PointerUp, pointerPosition_));
    // Starts at 1 because 0 is Key::None, which ValidKey rejects.
    for (int k = 1; k < int(Key::Count); ++k)
        if (keys_[k] & HELD) Feed(InputEvent::KeyEvent(InputEvent::Kind::KeyUp, Key(k)));
}

void Input::RunPhase(FramePhase phase, float) {
    if (phase != FramePhase::EndOfFrame) return;
    pointerDown_ = pointerUp_ = false;
    // Keeps only the held bit, so a key pressed this frame goes from 3 to 1 and stays held.
    for (auto& k : keys_) k &= HELD;
    text_.clear();
    events_.clear();
}

}  // namespace engine
