#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace lh {

enum class WaitKind : uint8_t { None, Seconds, SecondsUnscaled, NextFrame, EndOfFrame };

// A timed routine: a coroutine owned by a component, stepped by the engine once per frame.
// It ends when its owner is destroyed or deactivated.
class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;      // scaled or unscaled time, by wait kind
        uint64_t readyFrame = 0;  // never resumed in the frame that suspended it
        std::exception_ptr error; // what ended it, reported by the scheduler with its owner

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

namespace detail {
// Records the wait in the routine's promise; the scheduler decides when it is due.
void suspendRoutine(Routine::Handle h, WaitKind kind, double seconds);
} // namespace detail

// co_await WaitSeconds{2}: resume after 2 s of scaled time (frozen while the time scale is 0).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::suspendRoutine(h, WaitKind::Seconds, seconds);
    }
    void await_resume() const noexcept {}
};

// co_await WaitSecondsUnscaled{2}: resume after 2 s of real time, whatever the time scale.
struct WaitSecondsUnscaled {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::suspendRoutine(h, WaitKind::SecondsUnscaled, seconds);
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: resume in the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::suspendRoutine(h, WaitKind::NextFrame, 0);
    }
    void await_resume() const noexcept {}
};

// co_await EndOfFrame{}: resume at the end of this frame, before one-frame flags clear.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::suspendRoutine(h, WaitKind::EndOfFrame, 0);
    }
    void await_resume() const noexcept {}
};

} // namespace lh
