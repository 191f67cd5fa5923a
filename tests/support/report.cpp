/*
 * Builds the command line of a headless run, runs it and reads the results from two places: the
 * JSON report on standard output and the SQLite store in the data folder. LevelRunArgs makes the
 * arguments for RunAndReadReport, whose report the log helpers search. StoredInt opens the store
 * by itself.
 */
#include "support/report.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/platform/prefs.h"
#include "support/process.h"

namespace skyrun_test {

std::vector<std::string> LevelRunArgs(int level, const std::string& script, double seconds,
                                      const std::string& data_dir, const std::vector<std::string>& watch,
                                      const std::string& until) {
    std::vector<std::string> argv = {SKYRUN_BINARY, "--headless", "--level", std::to_string(level),
                                     "--script", script, "--seconds", std::to_string(seconds),
                                     "--data-dir", data_dir, "--report", "-"};
    // The quoted name is an environment variable, the bare one a macro. The child inherits the
    // environment, so a variable that is set reaches it without an option.
    if (!std::getenv("SKYRUN_SCENES_DIR")) {
        argv.push_back("--scenes");
        argv.push_back(SKYRUN_SCENES_DIR);
    }
    for (const auto& w : watch) {
        argv.push_back("--watch");
        argv.push_back(w);
    }
    if (!until.empty()) {
        argv.push_back("--until-log");
        argv.push_back(until);
    }
    return argv;
}

ReportRun RunAndReadReport(const std::vector<std::string>& argv) {
    ReportRun r;
    auto res = run_process(argv);
    r.status = res.status;
    r.err = res.err;
    try {
        r.report = nlohmann::json::parse(res.out);
    } catch (const std::exception& e) {
        // A non-fatal failure: the caller still gets the status and error text, with the report
        // left null.
        ADD_FAILURE() << "no report: " << e.what() << "\n" << res.out.substr(0, 2000) << "\n" << res.err;
    }
    return r;
}

double LoggedAt(const nlohmann::json& report, const std::string& text) {
    // contains() is false on a null report, so a failed run gives -1 here instead of throwing.
    if (!report.contains("log")) return -1;
    for (const auto& e : report["log"])
        if (e["text"] == text) return e["time"].get<double>();
    return -1;
}

int CountLogged(const nlohmann::json& report, const std::string& text) {
    int n = 0;
    if (report.contains("log"))
        for (const auto& e : report["log"]) n += e["text"] == text;
    return n;
}

int StoredInt(const std::string& data_dir, const std::string& key) {
    sqlite3* db = nullptr;
    int value = -1;
    // Read-only, so a missing store is not created and the result stays -1.
    if (sqlite3_open_v2(engine::default_prefs_path(data_dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    // Needed even after a failed open, which can still hand back a handle.
    sqlite3_close(db);
    return value;
}

}  // namespace skyrun_test
