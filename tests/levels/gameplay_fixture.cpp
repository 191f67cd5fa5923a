#include "levels/gameplay_fixture.h"


#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "progress/Preferences.h"
#include "support/process.h"
#include "support/report.h"

namespace levels_test {

using nlohmann::json;

constexpr double kBriefingClosedAt = 1.5;

std::string L(int level, const std::string& path) {
    std::string root = "Levels/Level" + std::string(level < 10 ? "0" : "") + std::to_string(level);
    return path.empty() ? root : root + "/" + path;
}

void GamePlayTest::StartLevel(int level, int unlocked) {
    data_dir_ = skyrun_test::temp_dir("level" + std::to_string(level));
    engine::set_prefs(std::make_unique<engine::SqlitePrefStore>(engine::default_prefs_path(data_dir_)));
    auto saved = Preferences::Instance();
    saved->_level = level;
    saved->_levelUnlock = unlocked;
    saved->Save();
    std::string err;
    ASSERT_TRUE(eng().load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
    load("GamePlay");
    frame();
}

void GamePlayTest::CloseBriefing() { click("Canvas/pnMission/Card/btnClose"); }

bool GamePlayTest::RunUntilLogged(const std::string& text, double seconds) {
    const int frames_max = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames_max; ++i) {
        if (logged(text)) return true;
        frame();
    }
    return logged(text);
}

double GamePlayTest::LoggedAt(const std::string& text) const {
    for (const auto& e : engine::debug_log().entries())
        if (e.text == text) return e.time;
    return -1;
}

int GamePlayTest::Stored(const std::string& key) const { return StoredInt(data_dir_, key); }

json Place(double at, const std::string& path, std::vector<float> position, std::vector<float> rotation) {
    json s = {{"at", at}, {"place", path}, {"position", position}};
    if (!rotation.empty()) s["rotation"] = rotation;
    return s;
}

json Click(double at, const std::string& path) { return {{"at", at}, {"click", path}}; }

json Scroll(double at, const std::string& path, float value) { return {{"at", at}, {"scroll", path}, {"value", value}}; }

RunnerResult RunLevel(int level, int unlocked, const std::vector<json>& steps, double seconds,
                      const std::string& until_log, const std::vector<std::string>& watch) {
    RunnerResult r;
    r.data_dir = skyrun_test::temp_dir("run-level" + std::to_string(level));
    {
        engine::SqlitePrefStore store(engine::default_prefs_path(r.data_dir));
        store.set_int("level", level);
        store.set_int("levelUnlock", unlocked);
        store.flush();
    }
    json script = {{"steps", json::array({Click(kBriefingClosedAt, "Canvas/pnMission/Card/btnClose")})}};
    for (const auto& s : steps) script["steps"].push_back(s);
    const std::string script_path = r.data_dir + "/script.json";
    skyrun_test::write_text(script_path, script.dump(1));
    std::vector<std::string> argv = {SKYRUN_BINARY, "--headless", "--scene", "GamePlay", "--script", script_path,
                                     "--seconds", std::to_string(seconds), "--data-dir", r.data_dir, "--report", "-",
                                     "--watch", "Canvas/pnLevelComplete", "--watch", "Canvas/pnGameOver"};
    for (const auto& w : watch) {
        argv.push_back("--watch");
        argv.push_back(w);
    }
    if (!until_log.empty()) {
        argv.push_back("--until-log");
        argv.push_back(until_log);
    }
    auto run = skyrun_test::RunAndReadReport(argv);
    r.status = run.status;
    r.err = run.err;
    r.report = std::move(run.report);
    return r;
}

}  // namespace levels_test
