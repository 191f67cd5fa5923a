// A level's route as the autopilot reads it: from scene data (and refused with a message
// when it is malformed), in every level of the game with legs a driver can take, and
// measured as one line along the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "autopilot/Driver.h"
#include "autopilot/LevelRoute.h"
#include "autopilot/RoutePath.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_loader.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/scrollbar.h"
#include "support/engine_fixture.h"

namespace autopilot_test {
namespace {

using engine::vec3;

class LevelRouteTest : public skyrun_test::EngineTest {
protected:
    // The error of loading `route_fields` as the fields of a LevelRoute ("" when it loads).
    std::string Load(const std::string& route_fields, engine::Scene& s) {
        std::string err;
        engine::SceneLoader::load_text(R"({"objects": [{"name": "Route", "components": [{"type": "LevelRoute", "fields": )" +
                                           route_fields + "}]}]}",
                                       "route.json", s, err);
        return err;
    }
};

TEST_F(LevelRouteTest, ReadsLegsAndPointsFromTheScene) {
    engine::Scene s("T", 0);
    ASSERT_EQ(Load(R"({"legs": [
        {"vehicle": "Levels/Level09/Car1", "kind": "car", "points": [{"at": [0, 0.1, 60], "speed": 6}, {"at": [40, 0.1, 60], "land": true}]},
        {"vehicle": "Levels/Level09/Plane", "kind": "aeroplane", "controls": "Levels/Level09/Controls", "points": [{"at": [1, 2, 3]}]}]})",
                   s),
              "");
    ASSERT_EQ(s.roots().size(), 1u);
    auto* route = s.roots()[0]->get_component<LevelRoute>();
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route->legs.size(), 2u);
    const RouteLeg& car = route->legs[0];
    EXPECT_EQ(car.vehicle, "Levels/Level09/Car1");
    EXPECT_EQ(car.kind, "car");
    EXPECT_EQ(car.controls, "");
    ASSERT_EQ(car.points.size(), 2u);
    EXPECT_EQ(car.points[0].at, vec3(0, 0.1f, 60));
    EXPECT_EQ(car.points[0].speed, 6);
    EXPECT_FALSE(car.points[0].land);  // left out: no
    EXPECT_EQ(car.points[1].speed, 0);  // left out: the vehicle's own pace
    EXPECT_TRUE(car.points[1].land);
    EXPECT_EQ(route->legs[1].controls, "Levels/Level09/Controls");
    EXPECT_EQ(route->legs[1].points[0].at, vec3(1, 2, 3));
}

TEST_F(LevelRouteTest, AMalformedRouteIsRefusedNamingWhatIsWrong) {
    const struct {
        const char* fields;
        const char* named;
    } bad[] = {
        {R"({"legs": [{"kind": "car", "points": [{"at": [1, 2]}]}]})", "at"},
        {R"({"legs": [{"kind": "car", "points": [{"at": [1, 2, 3], "lnad": true}]}]})", "lnad"},
        {R"({"legs": [{"kind": "car", "points": [{"at": [1, 2, 3], "speed": "fast"}]}]})", "speed"},
        {R"({"legs": {"kind": "car"}})", "legs"},
    };
    for (const auto& b : bad) {
        engine::Scene s("T", 0);
        const std::string err = Load(b.fields, s);
        EXPECT_NE(err.find("route.json"), std::string::npos) << b.fields << ": " << err;
        EXPECT_NE(err.find(b.named), std::string::npos) << b.fields << ": " << err;
        EXPECT_TRUE(s.roots().empty()) << "nothing half-built";
    }
}

// Every level of the game's scene carries a route the autopilot can take: each leg names a
// vehicle of that level with the controls its kind is driven by, and ends where it stops.
TEST_F(LevelRouteTest, EveryLevelHasARouteOfLegsADriverCanTake) {
    engine::set_prefs(std::make_unique<engine::MemoryPrefStore>());
    std::string err;
    ASSERT_TRUE(eng().load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
    load("GamePlay");
    for (int n = 1; n <= 12; ++n) {
        char root[32];
        std::snprintf(root, sizeof root, "Levels/Level%02d", n);
        SCOPED_TRACE(root);
        engine::GameObject* holder = find(std::string(root) + "/Route");
        ASSERT_NE(holder, nullptr) << "no Route";
        auto* route = holder->get_component<LevelRoute>();
        ASSERT_NE(route, nullptr);
        ASSERT_FALSE(route->legs.empty());
        for (const RouteLeg& leg : route->legs) {
            SCOPED_TRACE(leg.vehicle);
            ASSERT_EQ(leg.vehicle.rfind(std::string(root) + "/", 0), 0u) << "a vehicle of another level";
            engine::GameObject* vehicle = find(leg.vehicle);
            ASSERT_NE(vehicle, nullptr);
            std::string why;
            EXPECT_TRUE(make_driver(leg, *vehicle, why)) << why;
            ASSERT_FALSE(leg.points.empty());
            EXPECT_TRUE(leg.points.back().land) << "a leg ends where its vehicle stops";
            if (leg.kind == "aeroplane") {
                engine::GameObject* lever = find(leg.controls + "/Throttle");
                EXPECT_TRUE(lever && lever->get_component<engine::Scrollbar>()) << leg.controls;
            }
            if (leg.kind == "helicopter")
                for (const char* b : {"/Up", "/Down", "/Left", "/Right"}) {
                    engine::GameObject* button = find(leg.controls + b);
                    EXPECT_TRUE(button && button->get_component<engine::Button>()) << leg.controls << b;
                }
        }
    }
}

TEST(RoutePathTest, MeasuresTheLineFromTheVehicleThroughThePoints) {
    const RoutePath path({{vec3(0, 5, 10), 0, false}, {vec3(30, 0, 10), 6, false}, {vec3(30, 0, 50), 0, true}},
                         vec3(0, 0, 0));
    ASSERT_EQ(path.nodes().size(), 4u);
    EXPECT_TRUE(path.nodes()[0].start);
    EXPECT_FLOAT_EQ(path.length(), 10 + 30 + 40);
    EXPECT_NEAR(path.turn(1), engine::kPi / 2, 1e-4);  // a right angle
    EXPECT_NEAR(path.turn(2), engine::kPi / 2, 1e-4);
    EXPECT_EQ(path.turn(0), 0);
    EXPECT_EQ(path.turn(3), 0);
    EXPECT_NEAR(path.at(25).x, 15, 1e-4);
    EXPECT_NEAR(path.at(25).z, 10, 1e-4);
    EXPECT_NEAR(path.at(90).z, 60, 1e-4) << "past the end: straight on";
    EXPECT_NEAR(path.locate(vec3(31, 0, 30)), 60, 1e-3);
    EXPECT_NEAR(path.off_line(vec3(31, 0, 30), 60), 1, 1e-3);
    // Starting on the first point leaves the start out.
    EXPECT_EQ(RoutePath({{vec3(0, 0, 10), 0, false}}, vec3(0.2f, 0, 10)).nodes().size(), 1u);
}

TEST(RoutePathTest, AVehicleIsNotFoundOnALaterStretchThatPassesClose) {
    // Out 100 m and back along a line 4 m to the side: near the start, the way back is closer
    // to a vehicle that has drifted than the way out, but it is far along the line.
    const RoutePath path({{vec3(0, 0, 100), 0, false}, {vec3(4, 0, 100), 0, false}, {vec3(4, 0, 0), 0, true}},
                         vec3(0, 0, 0));
    const float s = path.locate(vec3(3, 0, 20), 15);
    EXPECT_NEAR(s, 20, 1e-3);
    // Once it is on its way back, it is found there.
    EXPECT_NEAR(path.locate(vec3(3.5f, 0, 60), 104), 104 + 40, 1e-3);
}

}  // namespace
}  // namespace autopilot_test
