// Timed routines: C++20 coroutines that wait in scaled game time.
//
//   Routine Blink() {                      started with start_routine(Blink())
//       co_await wait_seconds(1.5);        scaled game time; halted by time scale 0
//       co_await next_frame();             resumes in the next frame
//       co_await until_done(download);     resumes once the download has completed
//   }
//
// A routine runs at once up to its first wait; waits resume in the routines phase of a
// later frame (never the frame that started the wait). It ends when its object or an
// ancestor is deactivated or destroyed: its frame is destroyed without resuming.
#pragma once

#include <cstddef>
#include <cstdint>

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace engine {

// Anything a routine can wait on until it reports done (downloads).
class Pollable {
public:
    virtual ~Pollable() = default;
    virtual bool is_done() const = 0;
};

struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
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

    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

enum class WaitKind { None, Seconds, Frame, Pollable };

// Scheduler bookkeeping of one running routine (owned by the engine).
struct RoutineState {
    Routine::Handle handle;
    class Component* owner = nullptr;
    std::shared_ptr<struct LifeToken> owner_token;
    WaitKind wait = WaitKind::None;
    double wake_at = 0;            // scaled game time
    long long waited_in_frame = 0; // frame in which the wait began
    std::shared_ptr<const Pollable> pollable;
    bool stopped = false;
    bool running = false;
    std::uint64_t seq = 0;       // start order, to stop an owner's routines in it
    size_t owner_index = 0;      // where it is in its owner's list
};

struct WaitSecondsAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct UntilDoneAwaiter {
    std::shared_ptr<const Pollable> pollable;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSecondsAwaiter wait_seconds(double s) { return {s}; }
inline NextFrameAwaiter next_frame() { return {}; }
inline UntilDoneAwaiter until_done(std::shared_ptr<const Pollable> p) { return {std::move(p)}; }

}  // namespace engine
