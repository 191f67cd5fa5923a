// Bringing ad SDK events to the main thread.
//
//   ads::post_to_main_thread(fn)   queue fn; valid from any thread
//   ads::run_on_main_thread(fn)    fn at once when called on the main thread, else queued
//   AdEventPump                    the engine subsystem that, once per frame in the input
//                                  phase, advances the house ads on unscaled time and then
//                                  runs everything queued so far, in the order it was posted
//
// The facade creates the pump when it is created; the pump's thread is the main thread.
// Work posted while the queue is being run waits for the next frame, so a handler that
// posts again cannot starve the frame.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/engine.h"

namespace ads {

class AdEventQueue {
public:
    static AdEventQueue& instance();

    void post(std::function<void()> fn);
    // Runs what was queued before this call; returns how many ran.
    int drain();
    size_t pending() const;
    void clear();

    void set_main_thread(std::thread::id id);
    bool on_main_thread() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::thread::id main_thread_{};
    bool has_main_thread_ = false;
};

void post_to_main_thread(std::function<void()> fn);
void run_on_main_thread(std::function<void()> fn);

class AdEventPump : public engine::Subsystem {
public:
    AdEventPump();
    ~AdEventPump() override;
    void input_phase() override;
};

}  // namespace ads
