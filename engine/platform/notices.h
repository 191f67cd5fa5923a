// Notices about the device itself that the player must not miss (progress that could not be
// saved, a damaged store set aside): one line each, newest last. No GL here: the window draws
// the newest as a strip along the bottom of the screen, the headless report lists them all.
//
//   notify(text)              posts one (platform().notify(text) is the same)
//   notices().texts()         every notice of the run, oldest first (the headless report)
//   notices().showing(now)    the newest, while it is still up at unscaled time `now`
//
// A notice's kNoticeSeconds start when the window first shows it, so one posted before the
// first frame (the store is opened before the window) is still seen whole. Posting the same
// text as the newest again shows it again instead of piling up copies. Main thread only.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace engine {

inline constexpr double kNoticeSeconds = 6.0;

struct Notice {
    std::string text;
    int repeats = 1;          // posts of this same text in a row
    double shown_from = -1;   // unscaled time it went up (-1: not shown yet)
};

class Notices {
public:
    void post(std::string text);
    // The newest notice if it is still up at `now`, else null. Starts its time when first
    // asked; a clock that went back (a new engine) starts it again.
    const Notice* showing(double now);
    std::vector<std::string> texts() const;
    const std::deque<Notice>& all() const { return notices_; }
    void clear() { notices_.clear(); }

    // A run that keeps failing to save must not grow without bound: the oldest go first.
    static constexpr size_t kMaxKept = 64;

private:
    std::deque<Notice> notices_;
};

// The process-wide notices. They outlive any platform: the store posts before one is set.
Notices& notices();
void notify(std::string text);

}  // namespace engine
