// Peak memory of the game in a window, each scene as a ratio to a bare GL window measured in
// the same run: a process with SDL, an OpenGL 3.3 context, one lit program and 120 frames of
// a triangle, linked with nothing of ours (bare_window/). Each is its own process (that one,
// or the game for 4 s with a store of its own), and its peak is the kernel's count of its
// resident pages (ru_maxrss). Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render_memory [--runs 3]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs argv as a child and gives its peak resident memory in kB, or -1 if it failed.
long peak_kb(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return u.ru_maxrss;
}

long median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"\n");
        return 2;
    }
    std::error_code ec;
    struct Case {
        std::string name;
        std::vector<std::string> args;  // after the game's path and its data folder
        std::vector<long> kb;
    };
    std::vector<Case> cases;
    cases.push_back({"bare GL window", {}, {}});
    cases.push_back({"main menu", {"--scene", "MainMenu"}, {}});
    for (int level = 1; level <= 12; ++level) cases.push_back({"level " + std::to_string(level), {"--level", std::to_string(level)}, {}});

    // Round by round, so a change in the machine's load falls on every case alike.
    for (int r = 0; r < runs; ++r)
        for (Case& c : cases) {
            long kb = -1;
            if (c.args.empty()) {
                kb = peak_kb({SKYRUN_BARE_WINDOW_BINARY});
            } else {
                char dir[] = "/tmp/skyrun-bench-memory-XXXXXX";
                if (!mkdtemp(dir)) return 1;
                std::vector<std::string> cmd = {SKYRUN_GAME_BINARY, "--data-dir", dir, "--seconds", "4"};
                cmd.insert(cmd.end(), c.args.begin(), c.args.end());
                kb = peak_kb(cmd);
                std::filesystem::remove_all(dir, ec);
            }
            if (kb < 0) {
                std::fprintf(stderr, "%s: the run failed\n", c.name.c_str());
                return 1;
            }
            c.kb.push_back(kb);
        }
    const double anchor = static_cast<double>(median(cases[0].kb));
    std::printf("%d runs per case, interleaved; peak resident memory (ru_maxrss), median\n", runs);
    std::printf("%-18s %10s %10s %8s\n", "case", "MB", "max MB", "ratio");
    for (const Case& c : cases) {
        const long m = median(c.kb);
        std::printf("%-18s %10.1f %10.1f %7.2fx\n", c.name.c_str(), static_cast<double>(m) / 1000.0,
                    static_cast<double>(*std::max_element(c.kb.begin(), c.kb.end())) / 1000.0,
                    static_cast<double>(m) / anchor);
    }
    return 0;
}
