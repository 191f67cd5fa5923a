// Runs a child process (the skyrun executable) and collects its exit status and output.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skyrun_test {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

ProcessResult run_process(const std::vector<std::string>& argv);
// run_process with a bound: the child is killed after `ms` and `timed_out` is set.
ProcessResult run_process_within(const std::vector<std::string>& argv, int ms, bool& timed_out);

// A fresh empty folder under the test temp dir. It goes, with all in it, when the test that
// made it ends (made outside a test: when the test program ends).
std::string temp_dir(const std::string& stem);

// A fresh folder that goes, with all in it, when the test's object does.
struct TempDir {
    std::string path;
    explicit TempDir(const std::string& stem);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// One round of a writer killed mid-write: forks `writer(fd)`, which never returns and writes
// an int to `fd` after each write it completes; on odd rounds waits for its first report, lets
// it run a while that varies with `round`, then kills it with SIGKILL. The last number it
// reported (0: none), or nothing (with the test failed) when the round went wrong.
std::optional<int> kill_writer_mid_write(int round, const std::function<void(int fd)>& writer);

// Runs `body` in a forked child of its own and returns what it wrote to `fd`; nothing when
// the child exited with 77 (it could not set up what the test needs). Any other exit but 0
// fails the test.
std::optional<std::string> in_child(const std::function<void(int fd)>& body);

// In a child of in_child(): a tmpfs of `size` ("256k") mounted at `folder` in a mount namespace
// of the child's own (a user namespace too when not root). False when the system allows
// neither; the child then exits 77.
bool mount_small_disk(const std::string& folder, const char* size);

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

}  // namespace skyrun_test
