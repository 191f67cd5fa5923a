// Reading what a headless run left behind: its JSON report and its device store.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace skyrun_test {

struct ReportRun {
    int status = -1;
    std::string err;
    nlohmann::json report;  // null when the run printed none (the test has failed then)
};

// Runs the command (build/skyrun ... --report -) and reads the report from its output.
ReportRun RunAndReadReport(const std::vector<std::string>& argv);

// The command of a headless run of `level` playing `script` for `seconds` from the store in
// `data_dir`, with the report on standard output: the scenes of this source tree (unless
// SKYRUN_SCENES_DIR names others, the runner's own rule), each `watch` path, and --until-log
// when `until` is given.
std::vector<std::string> LevelRunArgs(int level, const std::string& script, double seconds,
                                      const std::string& data_dir, const std::vector<std::string>& watch = {},
                                      const std::string& until = "");

// Game time of the first report log line equal to `text`, or -1.
double LoggedAt(const nlohmann::json& report, const std::string& text);
// How many report log lines equal `text`.
int CountLogged(const nlohmann::json& report, const std::string& text);
// An integer entry of the SQLite store in `data_dir`, or -1 when it is absent.
int StoredInt(const std::string& data_dir, const std::string& key);

}  // namespace skyrun_test
