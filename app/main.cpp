// skyrun: the game in a window, or headless with --headless.
#include <cstdio>

#include "app/options.h"
#include "app/runner.h"

#ifdef SKYRUN_HAVE_WINDOW
#include "engine/render/window_main.h"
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
    if (opts.headless) return skyrun::run_headless(opts, argv[0]);
#ifdef SKYRUN_HAVE_WINDOW
    return skyrun::run_window(opts, argv[0]);
#else
    std::fprintf(stderr,
                 "skyrun: the window mode is not built yet; run `skyrun --headless` to play a "
                 "scene without a display\n");
    return 2;
#endif
}
