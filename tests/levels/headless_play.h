// One headless run of a level from a store of its own, as the goal and loss tests play every
// level: the briefing closed at 1.5 s, then the script's steps; what the run left behind, and
// whether an object was shown at its end.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "level_routes.h"
#include "script_steps.h"
#include "support/process.h"
#include "support/report.h"

namespace level_play {

constexpr double kBriefingClosed = 1.5;

// What a run left behind; its data folder goes with it.
struct Outcome {
    nlohmann::json report;
    std::string data_dir;
    int status = -1;
    std::string err;

    Outcome() = default;
    Outcome(Outcome&& o) noexcept
        : report(std::move(o.report)), data_dir(std::move(o.data_dir)), status(o.status), err(std::move(o.err)) {
        o.data_dir.clear();
    }
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    ~Outcome() {
        std::error_code ec;
        if (!data_dir.empty()) std::filesystem::remove_all(data_dir, ec);
    }
};

// One headless run in a new data folder whose store holds only the progress that reaches
// `level` (current and highest unlocked level); the briefing is closed at 1.5 s.
inline Outcome Play(int level, const std::vector<nlohmann::json>& steps, double seconds, const std::string& until,
                    const std::vector<std::string>& watch = {}) {
    Outcome r;
    r.data_dir = skyrun_test::temp_dir("headless-play-" + std::to_string(level));
    {
        engine::SqlitePrefStore store(engine::default_prefs_path(r.data_dir));
        store.set_int("level", level);
        store.set_int("levelUnlock", level);
        store.flush();
    }
    nlohmann::json script = {
        {"steps", nlohmann::json::array({{{"at", kBriefingClosed}, {"click", "Canvas/pnMission/Card/btnClose"}}})}};
    for (const auto& s : steps) script["steps"].push_back(s);
    const std::string script_path = r.data_dir + "/script.json";
    skyrun_test::write_text(script_path, script.dump());
    std::vector<std::string> shown = {"Canvas/pnLevelComplete", "Canvas/pnGameOver",
                                      "Canvas/pnLevelComplete/Card/nextButton"};
    shown.insert(shown.end(), watch.begin(), watch.end());
    const auto argv = skyrun_test::LevelRunArgs(level, script_path, seconds, r.data_dir, shown, until);
    auto run = skyrun_test::RunAndReadReport(argv);
    r.status = run.status;
    r.err = run.err;
    r.report = std::move(run.report);
    return r;
}

inline bool Shown(const Outcome& r, const std::string& path) {
    return r.report["objects"].value(path, nlohmann::json::object()).value("active", false);
}

// Level 8 flown straight to its score gate, past the first checkpoint, with no points.
inline std::vector<nlohmann::json> Level8StraightToTheGate() {
    std::vector<nlohmann::json> s;
    level_steps::PlaceAlong(s, 2.0, level_steps::L(8, "Plane"), {kLevel8Checkpoint1[0], kLevel8Checkpoint2[0]});
    return s;
}

// Level 11 swum to its goal one ring short of what it needs.
inline std::vector<nlohmann::json> Level11FewRings() {
    std::vector<nlohmann::json> s;
    const std::vector<engine::vec3> some(kLevel11Rings.begin(), kLevel11Rings.begin() + (kLevel11RingsToWin - 1));
    const double t = level_steps::PlaceAlong(s, 2.0, level_steps::L(11, "Diver"), some);
    s.push_back(level_steps::Place(t, level_steps::L(11, "Diver"), kLevel11Goal[0]));
    return s;
}

}  // namespace level_play
