/*
 * Recycles coroutine frames through per-thread free lists and records, at each co_await, what the
 * routine waits for. A co_await here does not decide when to resume: it stores the condition in
 * the promise, and Scene::RunRoutines tests it later. A body runs to its first wait before
 * Scene::StartRoutine has set scene, so that wait may have no clock to read.
 */
#include "engine/core/Routine.h"

#include "engine/core/Scene.h"

namespace engine {

namespace {
// Frames up to 2 KiB in classes of 64 bytes; larger ones go straight to the heap.
constexpr std::size_t FRAME_CLASS = 64;
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t FRAME_CLASSES = 0;  // every frame its own, for the address checks
#else
constexpr std::size_t FRAME_CLASSES = 32;
#endif
struct FreeFrame {
    FreeFrame* next;
};
thread_local FreeFrame* freeFrames[FRAME_CLASSES + 1] = {};

// Rounds up: 1 to 64 bytes give class 0, 65 gives 1, and 2048 gives 31, the last class with a
// list.
std::size_t FrameClass(std::size_t size) {
    return (size + FRAME_CLASS - 1) / FRAME_CLASS - 1;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t k = FrameClass(size);
    if (k >= FRAME_CLASSES) return ::operator new(size);
    if (FreeFrame* f = freeFrames[k]) {
        freeFrames[k] = f->next;
        return f;
    }
    // Allocates the full class size, so that any later frame of the class fits: a request for 70
    // bytes takes 128.
    return ::operator new((k + 1) * FRAME_CLASS);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t k = FrameClass(size);
    if (k >= FRAME_CLASSES) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = freeFrames[k];
    freeFrames[k] = f;
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    suspendedFrame = scene ? scene->Time().frameCount : 0;
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Seconds s) {
    wait = Wait::Time;
    if (scene) {
        wakeTime = scene->Time().time + double(s.seconds);
        timeResolved = true;
    } else {
        pendingSeconds = s.seconds;
        timeResolved = false;
    }
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    wait = Wait::Until;
    until = std::move(w.condition);
    return {};
}

}  // namespace engine
