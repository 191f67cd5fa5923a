#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

extern char** environ;

namespace engine {

std::vector<std::string> DesktopPlatform::open_url_argv(const std::string& url) {
    return {"xdg-open", url};
}

bool DesktopPlatform::open_url(const std::string& url) {
    if (!check_url(url)) return false;

    std::vector<std::string> args = open_url_argv(url);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp runs the program itself, so nothing in the url is ever parsed by a shell.
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        log_error("platform: could not start xdg-open for " + url + ": " + std::strerror(rc));
        return false;
    }
    log("platform: open url " + url);

    // The browser may outlive the game; waiting for it here would stall the frame, and not
    // waiting at all would leave a zombie behind. A detached thread only collects the exit.
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& e) {
        // The browser still opens; the child stays a zombie until the game exits.
        log_error(std::string("platform: could not start a thread to reap xdg-open: ") + e.what());
    }
    return true;
}

}  // namespace engine
