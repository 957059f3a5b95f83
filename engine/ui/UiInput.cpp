/*
 * Queues pointer states that play back one per frame; new ones build on the last queued state, and
 * EndFrame() drops the one just read.
 */
#include "engine/ui/UiInput.h"

namespace engine::ui {

void ScriptedUiInput::Press(Vec2 p) {
    queue_.push_back({true, true, false, p});
}

void ScriptedUiInput::MoveTo(Vec2 p) {
    queue_.push_back({false, Last().held, false, p});
}

void ScriptedUiInput::Release() {
    queue_.push_back({false, false, true, Last().position});
}

void ScriptedUiInput::Drag(Vec2 from, Vec2 to, int frames, bool release) {
    Press(from);
    const int n = frames < 1 ? 1 : frames;
    // Ends exactly on `to`: three frames from 0 to 30 give 10, 20 and 30.
    for (int i = 1; i <= n; ++i) MoveTo(from + (to - from) * (float(i) / float(n)));
    if (release) Release();
}

void ScriptedUiInput::EndFrame() {
    if (!queue_.empty()) {
        PointerState last = queue_.front();
        queue_.pop_front();
        // Held and position carry over, while down and up last one frame.
        idle_ = {false, last.held, false, last.position};
    }
    typed_.clear();
    keys_ = 0;
}

}  // namespace engine::ui
