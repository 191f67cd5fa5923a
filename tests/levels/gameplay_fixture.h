// Shared by the level tests: the real "GamePlay" scene played in-process from a fresh
// SQLite store, and the headless runner played as a child process.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/report.h"

namespace levels_test {

// "Levels/Level0N/<path>"
std::string L(int level, const std::string& path = "");

// The real build order with a fresh SQLite store in a temp folder holding `level` as the
// current level and `unlocked` as the highest unlocked one.
class GamePlayTest : public skyrun_test::EngineTest {
protected:
    void StartLevel(int level, int unlocked);
    // Presses the briefing's start button.
    void CloseBriefing();
    // Steps frames until `text` is logged or `seconds` of run time have passed.
    bool RunUntilLogged(const std::string& text, double seconds);
    // Game time at which `text` was first logged in this test (-1: never).
    double LoggedAt(const std::string& text) const;
    // An entry of the store as it is on disk.
    int Stored(const std::string& key) const;

    std::string data_dir_;
};

// Game time of the first log line equal to `text` in a runner report (-1: none); named apart
// from GamePlayTest::LoggedAt, which would hide it inside the fixture.
inline double ReportLoggedAt(const nlohmann::json& report, const std::string& text) {
    return skyrun_test::LoggedAt(report, text);
}
using skyrun_test::StoredInt;

// Runner steps.
nlohmann::json Place(double at, const std::string& path, std::vector<float> position,
                     std::vector<float> rotation = {});

}  // namespace levels_test
