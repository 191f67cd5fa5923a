// Start-up of the game in a window against a bare GL window's, measured in the same run: each
// is its own process, started, showing its first frame and closing (the game with
// --seconds 0, on a store of its own; bare_window/ with one frame). Timed from the fork to
// the "first frame shown" line each writes with $SKYRUN_SAY_FIRST_FRAME, and to its exit;
// the CPU of every thread to its exit. Rounds alternate the cases; medians and ranges.
// Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render_startup [--runs 5]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Run {
    double first_ms = -1, exit_ms = -1, cpu_ms = -1;
};

// Runs argv as a child to its exit, watching its standard error for the first frame.
Run run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int err[2];
    if (pipe(err) != 0) return {};
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SKYRUN_SAY_FIRST_FRAME", "1", 1);
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        execv(args[0], args.data());
        _exit(127);
    }
    close(err[1]);
    auto since = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(); };
    Run r;
    std::string seen;
    char buf[512];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) {
        seen.append(buf, static_cast<size_t>(n));
        if (r.first_ms < 0 && seen.find("first frame shown\n") != std::string::npos) r.first_ms = since();
    }
    close(err[0]);
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || r.first_ms < 0) return {};
    r.exit_ms = since();
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
    r.cpu_ms = ms(u.ru_utime) + ms(u.ru_stime);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"\n");
        return 2;
    }
    struct Case {
        std::string name;
        std::vector<std::string> args;  // after the game's path and its data folder; none: the bare window
        std::vector<double> first, exit, cpu;
    };
    std::vector<Case> cases = {
        {"bare GL window", {}, {}, {}, {}},
        {"first scene", {}, {}, {}, {}},
        {"main menu", {"--scene", "MainMenu"}, {}, {}, {}},
        {"level 1", {"--level", "1"}, {}, {}, {}},
    };
    cases[1].args = {"--seconds", "0"};
    std::error_code ec;
    for (int r = 0; r < runs; ++r)
        for (Case& c : cases) {
            Run t;
            if (c.args.empty()) {
                t = run({SKYRUN_BARE_WINDOW_BINARY, "1"});
            } else {
                char dir[] = "/tmp/skyrun-bench-startup-XXXXXX";
                if (!mkdtemp(dir)) return 1;
                std::vector<std::string> cmd = {SKYRUN_GAME_BINARY, "--data-dir", dir, "--seconds", "0"};
                if (c.args[0] != "--seconds") cmd.insert(cmd.end(), c.args.begin(), c.args.end());
                t = run(cmd);
                std::filesystem::remove_all(dir, ec);
            }
            if (t.first_ms < 0) {
                std::fprintf(stderr, "%s: the run failed\n", c.name.c_str());
                return 1;
            }
            c.first.push_back(t.first_ms);
            c.exit.push_back(t.exit_ms);
            c.cpu.push_back(t.cpu_ms);
        }
    const double bare_first = median(cases[0].first), bare_exit = median(cases[0].exit), bare_cpu = median(cases[0].cpu);
    std::printf("%d runs per case, interleaved; ms from the start to the first frame shown, to the exit; CPU to the exit\n", runs);
    std::printf("%-16s %9s %15s %7s %9s %7s %9s %7s\n", "case", "first", "range", "ratio", "exit", "ratio", "CPU", "ratio");
    for (const Case& c : cases) {
        const double f = median(c.first), x = median(c.exit), u = median(c.cpu);
        std::printf("%-16s %9.1f %7.1f-%-7.1f %6.2fx %9.1f %6.2fx %9.1f %6.2fx\n", c.name.c_str(), f,
                    *std::min_element(c.first.begin(), c.first.end()), *std::max_element(c.first.begin(), c.first.end()),
                    f / bare_first, x, x / bare_exit, u, u / bare_cpu);
    }
    return 0;
}
