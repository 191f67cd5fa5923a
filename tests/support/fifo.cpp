/*
 * Makes and removes FIFOs, and times a step on its own thread while keeping the means to unblock
 * it.
 */
#include "support/fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace skyrun_test {

Fifo::Fifo(std::string at) : path(std::move(at)) { ::mkfifo(path.c_str(), 0600); }

Fifo::~Fifo() { ::unlink(path.c_str()); }

bool returns_within(int ms, const std::function<void()>& step, const std::vector<std::string>& fifos) {
    std::packaged_task<void()> task(step);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    const bool in_time = done.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        // A reader waits for a writer to come and go; a writer for a reader to drain it.
        for (const std::string& f : fifos) {
            // Non-blocking opens keep this loop from hanging itself: the write open simply fails
            // while nobody reads, and closing it gives a waiting reader its end of file.
            if (int w = ::open(f.c_str(), O_WRONLY | O_NONBLOCK); w >= 0) ::close(w);
            if (int r = ::open(f.c_str(), O_RDONLY | O_NONBLOCK); r >= 0) {
                char buf[4096];
                while (::read(r, buf, sizeof buf) > 0) {
                }
                ::close(r);
            }
        }
    }
    // The verdict was fixed before the rescue loop, so a step that had to be let go still counts
    // as late.
    runner.join();
    return in_time;
}

}  // namespace skyrun_test
