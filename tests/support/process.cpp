/*
 * Process and file helpers for tests: running programs with captured output, making temporary
 * folders, forking children that report over a pipe, and mounting a tmpfs of limited size. Program
 * runs capture output in a folder from temp_dir(), which registers each folder with one shared
 * sweeper that gtest notifies as tests start and end. The two fork helpers run a callback in the
 * child, while the parent reads the pipe and reaps the child.
 */
#include "support/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <sstream>
#include <thread>
#include <spawn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace skyrun_test {

// A negative `ms` waits without limit. Output goes to files rather than pipes, so a child that
// prints a lot cannot block on a full pipe while the parent only waits.
ProcessResult run_process_within(const std::vector<std::string>& argv, int ms, bool& timed_out) {
    ProcessResult r;
    timed_out = false;
    const std::string dir = temp_dir("proc");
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
    // posix_spawn does not search PATH, so argv[0] has to be a path to the program.
    const int spawned = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    std::error_code ec;
    if (spawned != 0) {
        r.err = "cannot start " + argv[0];
        std::filesystem::remove_all(dir, ec);
        return r;
    }
    int status = 0;
    if (ms < 0) {
        waitpid(pid, &status, 0);
    } else {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // With WNOHANG, 0 means the child is still running, so this polls every 5 ms until it ends
        // or the deadline passes.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                timed_out = true;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Death by a signal becomes 128 plus its number, as in a shell: a child killed at the deadline
    // by SIGKILL (9) gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_text(out_path);
    r.err = read_text(err_path);
    // The output is read; its folder goes with it.
    std::filesystem::remove_all(dir, ec);
    return r;
}

ProcessResult run_process(const std::vector<std::string>& argv) {
    bool timed_out = false;
    return run_process_within(argv, -1, timed_out);
}

namespace {

// Every folder temp_dir() makes goes when the test that made it ends (or, made outside any
// test, when the program does), whether or not the test cleans up after itself.
class TempDirSweeper : public ::testing::EmptyTestEventListener {
public:
    void add(const std::string& path) {
        std::lock_guard lock(mutex_);
        (in_test_ ? test_dirs_ : program_dirs_).push_back(path);
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        in_test_ = true;
    }
    // Clearing the flag sends folders made between tests to the program list, which lasts until
    // the end of the run.
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        remove(test_dirs_);
        in_test_ = false;
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        std::lock_guard lock(mutex_);
        remove(test_dirs_);
        remove(program_dirs_);
    }

private:
    // The callers hold mutex_. The error_code form lets a folder the test has already deleted pass
    // without an exception.
    static void remove(std::vector<std::string>& dirs) {
        for (const std::string& d : dirs) {
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        }
        dirs.clear();
    }
    std::mutex mutex_;
    bool in_test_ = false;
    std::vector<std::string> test_dirs_, program_dirs_;
};

TempDirSweeper& sweeper() {
    // Owned by gtest once appended; made on first use, so before any test can make a folder.
    static TempDirSweeper* s = [] {
        auto* created = new TempDirSweeper;
        ::testing::UnitTest::GetInstance()->listeners().Append(created);
        return created;
    }();
    return *s;
}

// Made when the program starts, so a test's first folder already counts as that test's.
const bool kSweeperReady = (sweeper(), true);

}  // namespace

std::string temp_dir(const std::string& stem) {
    static std::atomic<int> counter{0};
    const char* base = std::getenv("TMPDIR");
    std::filesystem::path p = std::filesystem::path(base && *base ? base : "/tmp") /
                              ("skyrun-test-" + std::to_string(getpid()) + "-" + stem + "-" +
                               std::to_string(counter++));
    // The process id and counter keep live names apart, but an id can be reused, so leftovers from
    // an older run are cleared.
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    sweeper().add(p.string());
    return p.string();
}

// A file that cannot be opened reads as an empty string.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TempDir::TempDir(const std::string& stem) : path(temp_dir(stem)) {}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::optional<int> kill_writer_mid_write(int round, const std::function<void(int fd)>& writer) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "no fork";
        return std::nullopt;
    }
    if (child == 0) {
        close(fds[0]);
        writer(fds[1]);
        _exit(0);
    }
    // The parent must drop its write end, or the reads below would never see end of file once the
    // child is gone.
    close(fds[1]);
    // Every other round waits for one write first, so progress is certain; the rest may kill
    // the writer before it has even opened its file.
    int reported = 0;
    if (round % 2 == 1 && read(fds[0], &reported, sizeof reported) != static_cast<ssize_t>(sizeof reported))
        ADD_FAILURE() << "the writer reported nothing";
    // Varies the moment of the kill by round, staying below 10 ms: round 7 gives 12439 % 9000 +
    // 400 = 3839 microseconds.
    usleep(static_cast<useconds_t>((round * 1777) % 9000 + (round % 3) * 400));
    kill(child, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(child, &status, 0) == child;
    // Reports still in the pipe outlive the writer, so draining it after the kill finds the last
    // one sent.
    int n = 0;
    while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
    close(fds[0]);
    // Only death by SIGKILL counts, so `writer` must still be busy when the pause ends; returning
    // early fails the test.
    if (!reaped || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        ADD_FAILURE() << "the writer stopped on its own";
        return std::nullopt;
    }
    return reported;
}

std::optional<std::string> in_child(const std::function<void(int fd)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        // _exit keeps the child from running the parent's exit handlers and flushing its copied
        // stdio buffers.
        _exit(0);
    }
    close(fds[1]);
    // Reading to the end comes before waitpid, since a child with more output than the pipe holds
    // could not exit until someone read it.
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A body that exits with 77 yields nullopt without failing the test; any other unsuccessful
    // end is a failure, though the output is still returned.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status << ": " << out;
    return out;
}

bool mount_small_disk(const std::string& folder, const char* size) {
    // Read before unshare, because inside a new user namespace the ids show as unmapped until the
    // maps are written.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    // This moves the calling process itself into a new mount namespace for good, so it belongs in
    // a forked child. A user namespace is added only when the plain attempt is refused.
    if (unshare(CLONE_NEWNS) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // The kernel takes an unprivileged gid_map only after setgroups is denied, so this write
        // comes first. Each map then makes the caller's id root inside: uid 1000 gives "0 1000 1".
        write_text("/proc/self/setgroups", "deny");
        write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Making every mount private first keeps the tmpfs from spreading back to the parent
    // namespace.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

}  // namespace skyrun_test
