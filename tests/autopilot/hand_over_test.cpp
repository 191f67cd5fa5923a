// The player takes over from the autopilot: a key on the player's own devices lets go of
// every control at once, the throttle lever stays where it was, the vehicle answers the
// player from then on and the autopilot touches nothing more; the same through the real
// binary headless (in a window: tests/render/autopilot_window_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "autopilot/Autopilot.h"
#include "engine/core/game_object.h"
#include "engine/input/player_devices.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/ui/scrollbar.h"
#include "progress/Preferences.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/report.h"
#include "vehicles/HeliTouchController.h"
#include "vehicles/HelicopterController.h"

namespace autopilot_test {
namespace {

using nlohmann::json;

using skyrun_test::TempDir;

class HandOverTest : public skyrun_test::EngineTest {
protected:
    // The game's scenes on a store of its own at `level`; the devices, then the autopilot.
    void Start(int level) {
        engine::set_prefs(std::make_unique<engine::SqlitePrefStore>(engine::default_prefs_path(dir_.path)));
        Preferences::Instance()->Level(level);
        Preferences::Instance()->LevelUnlock(level);
        std::string err;
        ASSERT_TRUE(eng().load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
        engine::player_devices();
        Pilot().engage();
        load("GamePlay");
    }
    Autopilot& Pilot() { return eng().subsystem<Autopilot>(); }
    engine::vec3 Where(const std::string& path) { return obj(path).transform().position(); }
    float Axis(const char* name) { return eng().input().axis(name); }
    // Steps frames until `done` or `seconds` of game time; false when it never came.
    template <class F>
    bool Until(F done, double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    TempDir dir_{"hand-over"};
};

TEST_F(HandOverTest, AKeyLetsGoOfEveryControlAndTheAeroplaneAnswersThePlayerAlone) {
    Start(1);
    const std::string plane = "Levels/Level01/Plane";
    ASSERT_TRUE(Until([&] { return Where(plane).y > 25; }, 60)) << Pilot().status();
    // The autopilot is on the stick (it holds the aeroplane's climb and heading).
    auto* lever = obj("Levels/Level01/Controls/Throttle").get_component<engine::Scrollbar>();
    const float lever_before = lever->value();

    engine::player_devices().key_down("D");  // the player banks right
    frame();
    EXPECT_EQ(Pilot().state(), Autopilot::State::HandedOver);
    EXPECT_EQ(Pilot().handed_over_because(), "key D");
    EXPECT_EQ(Axis("Mouse Y"), 0) << "the stick let go";
    EXPECT_EQ(Axis("Horizontal"), 0);
    EXPECT_FALSE(eng().input().button("Fire1"));
    EXPECT_GT(Axis("Mouse X"), 0) << "the player's key counts at once";
    EXPECT_EQ(lever->value(), lever_before) << "a lever stays where it is";

    // The key alone banks the aeroplane now, through the keyboard's ramp.
    run(0.5);
    EXPECT_NEAR(Axis("Mouse X"), 1.0f, 0.01f);
    EXPECT_EQ(Axis("Mouse Y"), 0);
    engine::player_devices().key_up("D");
    run(1.0);
    for (const char* a : {"Mouse X", "Mouse Y", "Horizontal", "Vertical"}) EXPECT_EQ(Axis(a), 0) << a;
    EXPECT_EQ(lever->value(), lever_before);
    EXPECT_EQ(Pilot().state(), Autopilot::State::HandedOver);
    EXPECT_EQ(count_logged("autopilot: off, the player takes over (key D)"), 1);
}

TEST_F(HandOverTest, TheHelicoptersButtonsAreLetGoAndItKeepsTheLiftItHas) {
    Start(5);
    const std::string heli = "Levels/Level05/Heli";
    ASSERT_TRUE(Until([&] { return Where(heli).y > 15; }, 60)) << Pilot().status();
    auto* touch = obj(heli).get_component<HeliTouchController>();
    auto* model = obj(heli).get_component<HelicopterController>();
    ASSERT_TRUE(Until([&] { return touch->moveup || touch->movedown; }, 5)) << "it works the lift buttons";

    Pilot().hand_over("a game controller button");
    EXPECT_FALSE(touch->moveup);
    EXPECT_FALSE(touch->movedown);
    EXPECT_FALSE(touch->left);
    EXPECT_FALSE(touch->right);
    const float lift = model->EngineForce();
    run(1.0);
    EXPECT_EQ(model->EngineForce(), lift) << "nobody holds Up or Down any more";
    EXPECT_EQ(Axis("Vertical"), 0);
}

TEST(HandOverRun, AKeyInAHeadlessRunHandsOverAndTheRunGoesOnToItsEnd) {
    TempDir dir("hand-over-run");
    skyrun_test::write_text(dir.path + "/keys.json",
                            json{{"steps", {{{"at", 20}, {"down", "W"}}, {{"at", 20.5}, {"up", "W"}}}}}.dump());
    const auto run = skyrun_test::RunAndReadReport(
        {SKYRUN_BINARY, "--headless", "--autopilot", "--level", "1", "--seconds", "24", "--script",
         dir.path + "/keys.json", "--data-dir", dir.path + "/data", "--report", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json& r = run.report;
    EXPECT_EQ(r["stopped_by"], "seconds") << "a run handed over ends as any run does";
    EXPECT_EQ(r["autopilot"]["state"], "handed over");
    EXPECT_EQ(r["autopilot"]["handed_over_because"], "key W");
    EXPECT_EQ(r["autopilot"]["result"], "running");
    const double handed = skyrun_test::LoggedAt(r, "autopilot: off, the player takes over (key W)");
    EXPECT_NEAR(handed, 20, 0.1);
    // It pressed the briefing's Start before, and nothing after.
    for (const auto& l : r["log"]) {
        const std::string text = l["text"];
        if (text.rfind("autopilot: presses", 0) == 0) {
            EXPECT_LT(l["time"].get<double>(), handed) << text;
        }
    }
}

}  // namespace
}  // namespace autopilot_test
