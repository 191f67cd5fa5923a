// run() and spawn() (window_support.h) keep each child's output in a folder of its own and
// leave it behind; a test that starts children removes this process's ones when it is done.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace skyrun_render_test {

inline void remove_child_folders() {
    namespace fs = std::filesystem;
    const char* base = std::getenv("TMPDIR");
    const fs::path dir = base && *base ? base : "/tmp";
    const std::string stem = "skyrun-test-" + std::to_string(getpid()) + "-child-";
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind(stem, 0) == 0) fs::remove_all(it->path(), ec);
}

}  // namespace skyrun_render_test
