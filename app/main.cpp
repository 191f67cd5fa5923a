// skyrun: the game in a window, or headless with --headless.
#include <cstdio>
#include <string>

#include "app/data_folder.h"
#include "app/options.h"
#include "app/runner.h"
#include "engine/core/log.h"

#ifdef SKYRUN_WINDOW_MODULE
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

// The window lives in a module, so a headless run never maps SDL, GL and the libraries
// behind them. It is looked for beside the executable (a build) and in the game's own
// folder under lib/ (an install), never on a search path.
int open_window(const skyrun::Options& opts, const char* argv0) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "skyrun: the window cannot open: the game's own folder is unknown (%s); run `skyrun --headless` to play a scene without a display\n",
                     ec.message().c_str());
        return 2;
    }
    std::string path = exe.parent_path() / SKYRUN_WINDOW_MODULE;
    const std::filesystem::path installed =
        (exe.parent_path() / SKYRUN_WINDOW_MODULE_FROM_BIN / SKYRUN_WINDOW_MODULE).lexically_normal();
    if (!std::filesystem::exists(path, ec) && std::filesystem::exists(installed, ec)) path = installed;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        std::fprintf(stderr, "skyrun: the window cannot open: %s; run `skyrun --headless` to play a scene without a display\n",
                     why ? why : path.c_str());
        return 2;
    }
    using Entry = int (*)(const skyrun::Options*, const char*, const char*);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "skyrun_window_main"));
    if (!entry) {
        std::fprintf(stderr, "skyrun: %s has no window entry\n", path.c_str());
        return 2;
    }
    // Left loaded: the window's sound thread and the driver's exit handlers outlive the call.
    // The game's data folder is the executable's to find (a folder passed over is told as
    // the run tells it); the window only plays its sounds.
    engine::debug_log().set_echo(skyrun::echo_for(opts));
    return entry(&opts, argv0, skyrun::game_data(opts).folder.c_str());
}

}  // namespace
#endif

int main(int argc, char** argv) {
    skyrun::Options opts;
    std::string error;
    if (!skyrun::parse_options(argc, argv, opts, error)) {
        std::fprintf(stderr, "skyrun: %s\n\n%s", error.c_str(), skyrun::usage_text());
        return 2;
    }
    if (opts.help) {
        std::fputs(skyrun::usage_text(), stdout);
        return 0;
    }
    if (opts.version) {
        std::printf("skyrun %s\n", skyrun::kGameVersion);
        return 0;
    }
    if (opts.check_course) return skyrun::run_check_course(opts, argv[0]);
    if (opts.headless) return skyrun::run_headless(opts, argv[0]);
#ifdef SKYRUN_WINDOW_MODULE
    return open_window(opts, argv[0]);
#else
    std::fprintf(stderr,
                 "skyrun: the window mode is not built yet; run `skyrun --headless` to play a "
                 "scene without a display\n");
    return 2;
#endif
}
