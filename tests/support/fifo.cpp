#include "support/fifo.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

extern char** environ;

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
            if (int w = ::open(f.c_str(), O_WRONLY | O_NONBLOCK); w >= 0) ::close(w);
            if (int r = ::open(f.c_str(), O_RDONLY | O_NONBLOCK); r >= 0) {
                char buf[4096];
                while (::read(r, buf, sizeof buf) > 0) {
                }
                ::close(r);
            }
        }
    }
    runner.join();
    return in_time;
}

ProcessResult run_process_within(const std::vector<std::string>& argv, int ms, bool& timed_out) {
    ProcessResult r;
    timed_out = false;
    const std::string dir = temp_dir("proc-within");
    const std::string out_path = dir + "/out", err_path = dir + "/err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (spawned != 0) {
        r.err = "cannot start " + argv[0];
        return r;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            timed_out = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_text(out_path);
    r.err = read_text(err_path);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r;
}

}  // namespace skyrun_test
