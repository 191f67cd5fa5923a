/*
 * Starts child processes with an edited environment, captures their output in files, and uses that
 * to run a single gtest case again inside a virtual display. spawn starts a child, running polls
 * it and wait_for blocks on it; the one that sees the end stores the status and sets pid to -1, so
 * a later call does not wait for the same process twice. The flag variable passed to the inner run
 * makes xvfb_stage answer Inner there, which stops the test from starting yet another run.
 */
#include "window_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace skyrun_render_test {

namespace {
constexpr const char* kInnerFlag = "SKYRUN_INSIDE_XVFB";
}

// Walks PATH one entry at a time and skips empty ones. For "/usr/bin:/bin" the first colon is at
// 8, giving "/usr/bin", and the search from 9 finds no colon, so "/bin" is the last entry tried.
bool have_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        const size_t end = p.find(':', start);
        const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

XvfbStage xvfb_stage() {
    if (const char* v = std::getenv(kInnerFlag); v && *v) return XvfbStage::Inner;
    return have_program("xvfb-run") && have_program("xauth") ? XvfbStage::Outer : XvfbStage::Missing;
}

Child spawn(const std::vector<std::string>& argv, const EnvChanges& env) {
    Child c;
    const std::string dir = skyrun_test::temp_dir("child");
    c.out_path = dir + "/out";
    c.err_path = dir + "/err";
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const std::string key = kv.substr(0, kv.find('='));
        // Drops inherited variables that env names, whether they are replaced or removed, so no
        // key appears twice.
        if (!env.count(key)) vars.push_back(kv);
    }
    for (auto& [k, v] : env)
        if (v) vars.push_back(k + "=" + *v);
    // envp points into the strings of vars, so vars must be complete by now and stay alive until
    // the spawn call.
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, c.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, c.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argp[0], &fa, nullptr, argp.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    c.pid = pid;
    return c;
}

bool running(Child& c) {
    if (c.pid <= 0) return false;
    int st = 0;
    const pid_t r = waitpid(c.pid, &st, WNOHANG);
    if (r == 0) return true;
    // Follows the shell convention for signals: a child killed by signal 9 gets status 137.
    c.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    c.pid = -1;
    return false;
}

skyrun_test::ProcessResult wait_for(Child& c) {
    skyrun_test::ProcessResult r;
    if (c.pid > 0) {
        int st = 0;
        waitpid(c.pid, &st, 0);
        c.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        c.pid = -1;
    } else if (c.status < 0) {
        // A child already reaped by running has a status of 0 or more and does not get this
        // message.
        r.err = "the child was not started\n";
    }
    r.status = c.status;
    r.out = skyrun_test::read_text(c.out_path);
    r.err += skyrun_test::read_text(c.err_path);
    return r;
}

skyrun_test::ProcessResult run(const std::vector<std::string>& argv, const EnvChanges& env) {
    Child c = spawn(argv, env);
    return wait_for(c);
}

void run_current_test_under_xvfb() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    skyrun_test::ProcessResult r;
    // Parallel runs of xvfb-run can race for a display number; such a start is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = run({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24 -nolisten tcp", self, "--gtest_filter=" + filter},
                {{kInnerFlag, "1"}, {"SDL_AUDIODRIVER", "dummy"}});
        // Only a failed display start is repeated; a failing test leaves the loop at once.
        if (r.err.find("Xvfb failed to start") == std::string::npos) break;
    }
    EXPECT_EQ(r.status, 0) << "inside Xvfb:\n" << r.out << r.err;
    // A skipped test also exits with 0, so the skip is passed on here instead of counting as a
    // pass.
    if (r.out.find("[  SKIPPED ]") != std::string::npos && r.out.find("[  PASSED  ] 1 test") == std::string::npos)
        GTEST_SKIP() << "skipped inside Xvfb:\n" << r.out;
}

}  // namespace skyrun_render_test
