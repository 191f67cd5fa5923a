// Runs a child process (the skyrun executable) and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

namespace skyrun_test {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

ProcessResult run_process(const std::vector<std::string>& argv);

// A fresh empty folder under the test temp dir.
std::string temp_dir(const std::string& stem);

// A fresh folder that goes, with all in it, when the test's object does.
struct TempDir {
    std::string path;
    explicit TempDir(const std::string& stem);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

}  // namespace skyrun_test
