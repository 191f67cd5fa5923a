// Crashes that end a play: a plane left on its nose on the runway, and level 12's roadblocks,
// which a glancing touch does not fail but a hard hit does; the ending's cause is then the
// only message on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/player_devices.h"
#include "headless_play.h"
#include "levels/gameplay_fixture.h"
#include "progress/GameManager.h"
#include "support/process.h"
#include "support/report.h"
#include "vehicles/CrashWatch.h"

namespace levels_test {
namespace {

using nlohmann::json;

// The keys that nose the aeroplane of level 1 into the runway: full throttle, a pull up
// off the ground, then the stick pushed forward; it ends crawling on its nose.
const std::vector<std::pair<double, std::pair<const char*, bool>>> kNoseIn = {
    {1.0, {"Space", true}}, {3.0, {"Space", false}}, {8.5, {"S", true}},
    {9.1, {"S", false}},    {10.6, {"W", true}},     {11.8, {"W", false}}};

json NoseInScript() {
    json steps = json::array();
    for (const auto& [at, key] : kNoseIn) steps.push_back({{"at", at}, {key.second ? "down" : "up", key.first}});
    return {{"steps", steps}};
}

class NoseDown : public GamePlayTest {};

TEST_F(NoseDown, APlaneLeftOnItsNoseIsACrashOnceTheGraceIsOver) {
    StartLevel(1, 1);
    auto* watch = obj(L(1, "Plane")).get_component<CrashWatch>();
    ASSERT_NE(watch, nullptr);
    size_t next = 0;
    double spellFrom = -1, overAt = -1;
    float pitchAtStart = 0;
    while (eng().time().now < 40 && overAt < 0) {
        while (next < kNoseIn.size() && kNoseIn[next].first <= eng().time().now + 1e-9) {
            const auto& [name, down] = kNoseIn[next++].second;
            if (down) engine::player_devices().key_down(name);
            else engine::player_devices().key_up(name);
        }
        const bool before = watch->UpsetSeconds() > 0;
        frame();
        if (watch->UpsetSeconds() > 0 && !before) {
            spellFrom = eng().time().now;
            pitchAtStart = glm::degrees(std::asin(-obj(L(1, "Plane")).transform().forward().y));
        }
        if (logged("Game Over Fun")) overAt = eng().time().now;
    }
    ASSERT_GE(overAt, 0) << "the plane was left on its nose with the clock running";
    ASSERT_GE(spellFrom, 10.6) << "it noses in once the stick is pushed";
    EXPECT_GT(pitchAtStart, 60);
    // The spell's first step counts its own 0.02 s; physics steps fall within frames of
    // 1/60 s, so the two frames seen are within a frame of that.
    EXPECT_NEAR(overAt - spellFrom, watch->grace - eng().time().fixed_delta, 1.0 / 60 + 1e-6) << "not before the grace, nor long after";
    EXPECT_EQ(GameManager::instance->FailCause(), "Crashed: the plane is on its nose");
    run(0.1);
    EXPECT_TRUE(active("Canvas/pnGameOver"));
    EXPECT_EQ(label("Canvas/pnGameOver/Card/Cause"), "Crashed: the plane is on its nose");
}

// A headless run with no briefing closed (as a player who starts at once), the report's texts.
json RunScript(int level, const json& script, double seconds, const std::vector<std::string>& watch) {
    const std::string dir = skyrun_test::temp_dir("crash-" + std::to_string(level));
    const std::string path = dir + "/script.json";
    skyrun_test::write_text(path, script.dump());
    auto run = skyrun_test::RunAndReadReport(skyrun_test::LevelRunArgs(level, path, seconds, dir, watch, ""));
    EXPECT_EQ(run.status, 0) << run.err;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return run.report;
}

// Where the level's messages sit: the tips its bands take turns with ("Levels/Level12/
// Controls/RockText"), read from the level file.
void CollectTips(const json& o, const std::string& path, std::vector<std::string>& out) {
    const std::string here = path + "/" + o.value("name", "");
    for (const auto& c : o.value("components", json::array()))
        if (c.value("type", "") == "TipBand")
            for (const auto& t : c["fields"]["tips"]) {
                // By the scene's path, or "./Name" under the band's own object.
                const std::string tip = t.get<std::string>();
                out.push_back(tip.rfind("./", 0) == 0 ? here + "/" + tip.substr(2) : tip);
            }
    for (const auto& child : o.value("children", json::array())) CollectTips(child, here, out);
}

std::vector<std::string> LevelTips(int level) {
    char file[32];
    std::snprintf(file, sizeof file, "/GamePlay/level_%02d.json", level);
    std::ifstream in(std::string(SKYRUN_SCENES_DIR) + file);
    const json scene = json::parse(in);
    std::vector<std::string> tips;
    for (const auto& o : scene["objects"]) CollectTips(o, "Levels", tips);
    return tips;
}

// The messages drawn at the end besides the game-over panel's: a tip, the briefing, the
// play's HUD panel (its notices).
std::vector<std::string> MessagesBesideTheEnding(const json& report, int level) {
    std::vector<std::string> prefixes = LevelTips(level);
    prefixes.push_back("Canvas/pnMission/");
    prefixes.push_back("Canvas/pnGamePlay/");
    std::vector<std::string> others;
    for (const auto& [path, text] : report["texts"].items())
        for (const auto& p : prefixes)
            if (path.rfind(p, 0) == 0) others.push_back(path + ": " + text.get<std::string>());
    return others;
}

struct Ending {
    const char* name;
    int level;
    json script;
    double seconds;
    const char* cause;
    std::string alsoShown;  // a tip shown in the same moment: it is up, but not drawn
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class EndingAlone : public ::testing::TestWithParam<Ending> {};

TEST_P(EndingAlone, TheCauseIsTheOnlyMessageShown) {
    const Ending& e = GetParam();
    std::vector<std::string> watch = {"Canvas/pnGameOver"};
    if (!e.alsoShown.empty()) watch.push_back(e.alsoShown);
    const json r = RunScript(e.level, e.script, e.seconds, watch);
    ASSERT_TRUE(r.contains("texts")) << r.dump().substr(0, 2000);
    EXPECT_EQ(r["objects"]["Canvas/pnGameOver"]["active"], true);
    EXPECT_EQ(r["texts"].value("Canvas/pnGameOver/Card/Cause", ""), e.cause);
    ASSERT_FALSE(LevelTips(e.level).empty());
    EXPECT_EQ(MessagesBesideTheEnding(r, e.level), std::vector<std::string>{});
    if (!e.alsoShown.empty()) {
        EXPECT_EQ(r["objects"][e.alsoShown]["active"], true) << "it did come up";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, EndingAlone,
    ::testing::Values(
        Ending{"L01_on_its_nose", 1, NoseInScript(), 16, "Crashed: the plane is on its nose", ""},
        // Down Avenue A at full speed into the first barrier, just after the rock-slide
        // warning has come up, with the briefing still open.
        Ending{"L12_barrier_as_the_rocks_warn", 12, {{"steps", {{{"at", 0.5}, {"down", "W"}}}}}, 7,
               "Crashed into a roadblock", L(12, "Controls/RockText")}),
    [](const auto& info) { return std::string(info.param.name); });

// The crash is judged in the physics steps: a recording of it replays to the same frame.
TEST(NoseDownReplay, TheRecordedCrashReplaysExactly) {
    const std::string dir = skyrun_test::temp_dir("crash-replay");
    skyrun_test::write_text(dir + "/keys.json", NoseInScript().dump());
    const std::string cause = "Canvas/pnGameOver/Card/Cause";
    auto recorded = skyrun_test::run_process(
        {SKYRUN_BINARY, "--headless", "--scenes", SKYRUN_SCENES_DIR, "--data-dir", dir + "/data", "--level", "1",
         "--script", dir + "/keys.json", "--seconds", "16", "--watch", cause, "--watch", L(1, "Plane"), "--record",
         dir + "/run.rec", "--report", dir + "/recorded.json"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    auto replayed = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--scenes", SKYRUN_SCENES_DIR,
                                              "--data-dir", dir + "/other", "--replay", dir + "/run.rec", "--watch",
                                              cause, "--watch", L(1, "Plane"), "--report", dir + "/replayed.json"});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const json a = json::parse(skyrun_test::read_text(dir + "/recorded.json"));
    const json b = json::parse(skyrun_test::read_text(dir + "/replayed.json"));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_EQ(b["replay"]["result"], "as recorded");
    EXPECT_EQ(a["objects"][cause]["text"], "Crashed: the plane is on its nose");
    EXPECT_EQ(b["objects"][cause], a["objects"][cause]);
    EXPECT_EQ(b["objects"][L(1, "Plane")], a["objects"][L(1, "Plane")]);
    EXPECT_GT(ReportLoggedAt(a, "Game Over Fun"), 0);
    EXPECT_EQ(ReportLoggedAt(b, "Game Over Fun"), ReportLoggedAt(a, "Game Over Fun"));
}

// Level 12's roadblocks: the car's side brushes the end of the first barrier as it passes
// at speed, and it drives on; a head-on hit ends the level.
TEST(Roadblock, AGlancingTouchBouncesTheCarOffAndTheLevelGoesOn) {
    // Aimed 5° right so that its right side just meets the barrier's left end (x 3.8, z 50).
    const float yaw = 5;
    const float s = std::sin(glm::radians(yaw)), c = std::cos(glm::radians(yaw));
    const engine::vec3 at(3.8f - 27.1f * s - 0.9f * c, 0.1f, 50 - 27.1f * c + 0.9f * s);
    level_play::Outcome r = level_play::Play(
        12, {Place(2.0, L(12, "Car"), {at.x, at.y, at.z}, {0, yaw, 0}), {{"at", 2.0}, {"down", "Up"}}}, 5.6, "",
        {L(12, "Car")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(ReportLoggedAt(r.report, "Game Over Fun"), 0);
    const auto& car = r.report["objects"][L(12, "Car")];
    EXPECT_GT(car["position"][2].get<float>(), 55) << "past the barrier";
    EXPECT_GT(car["speed"].get<float>(), 15) << "still at speed";
    EXPECT_GT(std::abs(car["rotation"][1].get<float>() - yaw), 0.1) << "it did touch: the barrier turned it";
    EXPECT_FALSE(level_play::Shown(r, "Canvas/pnGameOver"));
}

TEST(Roadblock, AHardHitEndsTheLevelAtOnce) {
    // Straight at the barrier's middle, from far enough back to be going fast.
    level_play::Outcome r = level_play::Play(
        12, {Place(2.0, L(12, "Car"), {5.4f, 0.1f, 30}, {0, 0, 0}), {{"at", 2.0}, {"down", "Up"}}}, 8, "Game Over Fun");
    ASSERT_EQ(r.status, 0) << r.err;
    const double over = ReportLoggedAt(r.report, "Game Over Fun");
    EXPECT_GT(over, 2.5);
    EXPECT_LT(over, 5);
    EXPECT_TRUE(level_play::Shown(r, "Canvas/pnGameOver"));
}

}  // namespace
}  // namespace levels_test
