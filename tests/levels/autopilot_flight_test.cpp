// The game's autopilot flies each aeroplane level through the flight model in this process,
// with the player's controls only, and the flight is a clean one: every ring of the level
// taken (each worth its 10 points, and the landing its 10), what the route must clear
// cleared, and the landing made on the fuel the aeroplane has. Completion and the unlock
// through the real binary are the proofs of autopilot_proof_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "engine/core/game_object.h"
#include "engine/input/player_devices.h"
#include "engine/platform/prefs.h"
#include "progress/Preferences.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "vehicles/AeroplaneController.h"

namespace autopilot_flight {
namespace {

std::string L(int n, const std::string& path) {
    char root[16];
    std::snprintf(root, sizeof root, "Level%02d", n);
    return std::string("Levels/") + root + "/" + path;
}

struct Flight {
    int level;
    double within;                          // seconds of play (the countdown is 200)
    std::vector<std::string> cleared = {};  // objects the flight must have hidden
};

void PrintTo(const Flight& f, std::ostream* os) { *os << "level " << f.level; }

class AutopilotFlight : public skyrun_test::EngineTest, public ::testing::WithParamInterface<Flight> {
protected:
    void TearDown() override {
        engine::set_prefs(nullptr);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
        EngineTest::TearDown();
    }
    // The game's scenes on a store of its own at `level`; the devices, then the autopilot.
    void Start(int level) {
        dir_ = skyrun_test::temp_dir("autopilot-flight-" + std::to_string(level));
        engine::set_prefs(std::make_unique<engine::SqlitePrefStore>(engine::default_prefs_path(dir_)));
        Preferences::Instance()->Level(level);
        Preferences::Instance()->LevelUnlock(level);
        AeroplaneController::points = 0;  // as when the app starts
        std::string err;
        ASSERT_TRUE(eng().load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
        engine::player_devices();
        Pilot().engage();
        load("GamePlay");
    }
    Autopilot& Pilot() { return eng().subsystem<Autopilot>(); }
    // The level's rings: every child of its "Rings" object.
    std::vector<engine::GameObject*> Rings(int level) {
        std::vector<engine::GameObject*> out;
        if (engine::GameObject* rings = eng().find_object(L(level, "Rings")))
            for (const auto& child : rings->children()) out.push_back(child.get());
        return out;
    }

    std::string dir_;
};

TEST_P(AutopilotFlight, TakesEveryRingAndLands) {
    const Flight& f = GetParam();
    Start(f.level);
    const std::vector<engine::GameObject*> rings = Rings(f.level);
    for (int i = 0; i < 200 * 60 && !Pilot().level_over(); ++i) frame();
    ASSERT_EQ(Pilot().play().result, "complete") << Pilot().status();
    EXPECT_LT(Pilot().play().seconds, f.within);
    int missed = 0;
    for (engine::GameObject* ring : rings) missed += ring->active_self() ? 1 : 0;
    EXPECT_EQ(missed, 0) << "of " << rings.size() << " rings";
    EXPECT_EQ(AeroplaneController::points, 10 * static_cast<int>(rings.size()) + 10);
    for (const auto& path : f.cleared) EXPECT_FALSE(active(L(f.level, path))) << path;
    // Landed on the fuel it had: an empty tank would have ended the level.
    EXPECT_TRUE(Pilot().play().cause.empty()) << Pilot().play().cause;
}

INSTANTIATE_TEST_SUITE_P(
    AeroplaneLevels, AutopilotFlight,
    ::testing::Values(Flight{1, 90}, Flight{2, 70},
                      Flight{3, 110, {"Stops/Stop1/Passengers", "Stops/Stop2/Passengers", "Stops/Stop3/Passengers"}},
                      Flight{4, 90}, Flight{6, 110}, Flight{7, 120, {"Checkpoint2/Gate"}}, Flight{8, 140},
                      Flight{10, 120}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// The autopilot's hands are not the player's: with the player's pitch inverted, the wings
// self-levelling and the sticks made keen and curved, it flies level 1 just the same.
TEST_F(AutopilotFlight, FliesTheSameWhateverThePlayersControlSettings) {
    Start(1);
    engine::Bindings b = engine::default_bindings();
    b.kinds["aeroplane"].invert_pitch = true;
    b.kinds["aeroplane"].self_level = true;
    b.pad_sensitivity = 3;
    b.pad_curve = 3;
    engine::player_devices().set_bindings(b);
    const std::vector<engine::GameObject*> rings = Rings(1);
    for (int i = 0; i < 200 * 60 && !Pilot().level_over(); ++i) frame();
    ASSERT_EQ(Pilot().play().result, "complete") << Pilot().status();
    EXPECT_LT(Pilot().play().seconds, 90);
    int missed = 0;
    for (engine::GameObject* ring : rings) missed += ring->active_self() ? 1 : 0;
    EXPECT_EQ(missed, 0) << "of " << rings.size() << " rings";
    EXPECT_TRUE(engine::player_devices().bindings().inverts_pitch("aeroplane")) << "the player's settings stand";
}

}  // namespace
}  // namespace autopilot_flight
