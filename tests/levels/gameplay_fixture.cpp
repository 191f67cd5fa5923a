/*
 * Prepares a stored level, plays the real scene frame by frame and reads results back from the
 * debug log and the store on disk. StartLevel must run first, since it sets the data folder that
 * Stored reads.
 */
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

// Pads to two digits: level 9 gives "Levels/Level09", level 12 "Levels/Level12"; an empty path
// gives the root without a trailing slash.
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
    // A failed ASSERT returns from this helper only, so the scene is not loaded but the calling
    // test carries on.
    ASSERT_TRUE(eng().load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
    load("GamePlay");
    frame();
}

void GamePlayTest::CloseBriefing() { click("Canvas/pnMission/Card/btnClose"); }

bool GamePlayTest::RunUntilLogged(const std::string& text, double seconds) {
    // Counts 60 frames to the second, so 2.5 s allows 150 frames.
    const int frames_max = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames_max; ++i) {
        if (logged(text)) return true;
        frame();
    }
    // Catches a text logged by the very last frame.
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

}  // namespace levels_test
