#pragma once
// Routines: C++20 coroutines owned by a component's object.
//
//   engine::Routine Blink() { for (;;) { co_await engine::Seconds{2.0f}; Toggle(); } }
//   StartRoutine(Blink());
//
// Starting a routine runs its body at once, up to its first wait. `NextFrame` resumes
// at the next frame's routine point; `Seconds{t}` at the first routine point whose
// game time is at least the start time plus t. A routine stops when stopped by
// handle, or when its object is destroyed or deactivated. A routine may stop itself
// (or have its object switched off) while it runs: the rest of that resume still
// runs, and it ends at its next wait or when it returns, never to resume again.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Scene;

struct NextFrame {};
struct Seconds {
    float seconds = 0.0f;
};
// Resumes at the first routine point where the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
};

class Routine {
public:
    enum class Wait : uint8_t { None, Frame, Time, Until };
    struct promise_type {
        Wait wait = Wait::None;
        double wakeTime = 0.0;        // absolute game time, for Wait::Time once scheduled
        float pendingSeconds = 0.0f;  // relative wait recorded before the routine is scheduled
        bool timeResolved = false;
        uint64_t suspendedFrame = 0;
        std::function<bool()> until;
        Scene* scene = nullptr;  // set once the routine is scheduled
        std::exception_ptr error;

        // Frames come from per-size free lists (main thread): a finished routine's frame
        // is kept for the next one of its size, so starting routines in play does not
        // allocate once the game has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(Seconds s);
        Awaiter await_transform(WaitUntil w);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }
    bool Done() const { return !handle_ || handle_.done(); }

private:
    Handle handle_{};
};

// Names a started routine for StopRoutine. Zero is "none".
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
