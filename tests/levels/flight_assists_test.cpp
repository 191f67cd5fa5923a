// The player's flight settings in a real level, flown with the keys alone: self-levelling
// brings the aeroplane's wings back level after a bank and keeps them there, and does
// nothing when it is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/input/player_devices.h"
#include "levels/gameplay_fixture.h"
#include "vehicles/AeroplaneController.h"

namespace levels_test {
namespace {

class FlightAssists : public GamePlayTest {
protected:
    void Hold(const char* key, double seconds) {
        engine::player_devices().key_down(key);
        run_game(seconds);
        engine::player_devices().key_up(key);
    }
    void run_game(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) frame();
    }
    // Level 4 off the deck and banked hard left with A, then let go for three seconds.
    struct Flight {
        float banked = 0;              // when A was let go
        float axis_after_release = 0;  // the roll axis 0.4 s on (the key's own ramp is over)
        float settled = 0;             // the largest bank in the third second
    };
    Flight BankAndLetGo(bool self_level) {
        StartLevel(4, 4);
        engine::Bindings b = engine::default_bindings();
        b.kinds["aeroplane"].self_level = self_level;
        engine::player_devices().set_bindings(b);
        CloseBriefing();
        run_game(0.3);
        Hold("Space", 2.2);
        run_game(0.2);
        Hold("S", 1.0);
        run_game(1.0);
        Hold("A", 1.2);
        auto* plane = find("Levels/Level04/Plane")->get_component<AeroplaneController>();
        Flight f;
        f.banked = plane->RollAngle();
        run_game(0.4);
        f.axis_after_release = eng().input().axis("Mouse X");
        run_game(1.6);
        for (int i = 0; i < 60; ++i) {
            frame();
            f.settled = std::max(f.settled, std::abs(plane->RollAngle()));
        }
        return f;
    }
};

TEST_F(FlightAssists, SelfLevellingBringsTheWingsBackAfterABankAndIsOffByDefault) {
    const Flight off = BankAndLetGo(false);
    const Flight on = BankAndLetGo(true);
    ASSERT_LT(off.banked, -0.6f) << "the bank key banked it";
    ASSERT_LT(on.banked, -0.6f) << "the bank key banked it";
    EXPECT_EQ(off.axis_after_release, 0.0f) << "off, the keys let go leave the roll axis at rest";
    EXPECT_GT(on.axis_after_release, 0.0f) << "on, the roll axis is pushed against the left bank";
    // The released stick alone swings the wings well past level; the assist settles them.
    EXPECT_LT(on.settled, 0.05f);
    EXPECT_LT(on.settled * 3, off.settled);
}

}  // namespace
}  // namespace levels_test
