// Levels 9 and 12 driven for real along the route each level carries: a driver on the
// steering and pedal axes, through the physics of the cars and the truck, completes them
// well inside the countdown (and in level 12 without touching a barrier, a rock or the
// traffic). Holding the pedal alone does not (loss_test.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "level_scene.h"
#include "route_driver.h"

namespace level_play {
namespace {

class RouteDrive : public LevelScene {
protected:
    // Drives until the level ends either way; LEVELS_TRACE=1 prints the drive.
    void DriveToTheEnd(RouteDriver& driver, double seconds) {
        const bool trace = std::getenv("LEVELS_TRACE") != nullptr;
        for (int i = 0; i < seconds * 60 && !logged("Level Complete") && !logged("Game Over Fun"); ++i) {
            driver.drive();
            frame();
            if (trace && i % 30 == 0) std::printf("%6.1f %s\n", engine::time().now, driver.status().c_str());
        }
    }
};

TEST_F(RouteDrive, Level9IsDrivenCarToCarToTruckAlongItsRoute) {
    Start(9);
    ASSERT_EQ(Legs().size(), 3u);
    RouteDriver driver(eng(), Legs());
    DriveToTheEnd(driver, 199);
    ASSERT_TRUE(logged("Level Complete")) << driver.status();
    EXPECT_FALSE(logged("Game Over Fun"));
    EXPECT_TRUE(driver.done()) << driver.status();
    EXPECT_LT(LoggedAt("Level Complete") - closed_, 120) << "well inside the 200 s countdown";
    EXPECT_LT(driver.worst_off_line(), 2.5f) << "the driver kept to the route's lines";
    // The truck came over the weighbridge on its way.
    EXPECT_GT(LoggedAt("PlayerEnterDownFrnt"), 0);
    EXPECT_EQ(Preferences::Instance()->LevelUnlock(), 10);
}

TEST_F(RouteDrive, Level12IsDrivenThroughTheCityPastTheBarriersRocksAndTraffic) {
    Start(12);
    ASSERT_EQ(Legs().size(), 1u);
    RouteDriver driver(eng(), Legs());
    DriveToTheEnd(driver, 199);
    // Every barrier, rock and car of the traffic fails the level on contact: none was touched.
    EXPECT_FALSE(logged("Game Over Fun")) << driver.status();
    ASSERT_TRUE(logged("Level Complete")) << driver.status();
    EXPECT_LT(LoggedAt("Level Complete") - closed_, 120);
    EXPECT_LT(driver.worst_off_line(), 2.5f);
    // The rocks came down as the car passed the sign, into its own lane of Avenue A (x 0 to
    // 7), and it drove by them.
    EXPECT_TRUE(active(L("RockSlide")));
    for (int i = 1; i <= 4; ++i) {
        const engine::vec3 rock = obj(L("RockSlide/Rock" + std::to_string(i))).transform().position();
        EXPECT_LT(rock.y, 1.5f) << "rock " << i << " lies on the road";
        EXPECT_GT(rock.x, 0.0f) << "rock " << i;
        EXPECT_LT(rock.x, 7.0f) << "rock " << i;
    }
}

}  // namespace
}  // namespace level_play
