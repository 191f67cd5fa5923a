// FIFOs for tests of readers that must not hang on one, and bounds that turn a hang into a
// failure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/process.h"

namespace skyrun_test {

// A FIFO at `path` (made with mkfifo), removed when the object goes.
struct Fifo {
    std::string path;
    explicit Fifo(std::string at);
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
};

// Runs `step` on a thread and says whether it returned within `ms`. When it did not, the
// FIFOs are opened from the other end until the step ends, so a reader or writer blocked on
// one is let go: the test fails instead of hanging.
bool returns_within(int ms, const std::function<void()>& step, const std::vector<std::string>& fifos);

}  // namespace skyrun_test
