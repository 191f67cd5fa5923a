// What levels 7-12 are made of, checked in the real "GamePlay" scene: the route each level
// carries for the autopilot (its vehicles in turn, through the level's own rings, gates and
// goals, and clear of everything solid), the moving traffic and the rock slide of level 12,
// and the driving cameras, which keep in front of the buildings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicle/car_camera.h"
#include "engine/vehicle/traffic_loop.h"
#include "level_scene.h"
#include "missions/DiverTrigger.h"
#include "vehicles/PlayerCollider.h"

namespace level_play {
namespace {

using engine::vec3;

vec3 Flat(vec3 v) { return vec3(v.x, 0, v.z); }

// The leg as a line on the map: the vehicle's start, then its points.
std::vector<vec3> LineOf(const RouteLeg& leg, const vec3& start) {
    std::vector<vec3> line = {Flat(start)};
    for (const auto& p : leg.points) line.push_back(Flat(p.at));
    return line;
}

// Distance on the map from p to the line, and how far along the line the nearest place is.
float OffLine(const std::vector<vec3>& line, const vec3& p, float* along = nullptr) {
    float best = 1e9f, s = 0, best_s = 0;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const vec3 a = line[i], ab = line[i + 1] - a;
        const float len = glm::length(ab);
        const float t = len > 0 ? std::clamp(glm::dot(Flat(p) - a, ab) / (len * len), 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(Flat(p) - (a + ab * t));
        if (d < best) {
            best = d;
            best_s = s + t * len;
        }
        s += len;
    }
    if (along) *along = best_s;
    return best;
}

// Whether a world point lies within the footprint of the object's box trigger.
bool InsideTrigger(engine::GameObject& zone, const vec3& p) {
    auto* box = zone.get_component<engine::BoxCollider>();
    if (!box) return false;
    const vec3 local = zone.transform().inverse_transform_point(vec3(p.x, zone.transform().position().y, p.z)) - box->center;
    return std::abs(local.x) <= box->size.x / 2 && std::abs(local.z) <= box->size.z / 2;
}

// --- the route of each level --------------------------------------------------------------

struct LegsOf {
    int level;
    std::vector<std::string> kinds;
    std::vector<std::string> vehicles;
    std::vector<std::string> goals;  // the trigger each leg ends in
};

void PrintTo(const LegsOf& l, std::ostream* os) { *os << "level " << l.level; }

class RouteData : public LevelScene, public ::testing::WithParamInterface<LegsOf> {};

TEST_P(RouteData, OneLegPerVehicleInTurnEndingInThatVehiclesGoal) {
    const LegsOf& want = GetParam();
    Start(want.level);
    const std::vector<RouteLeg> legs = Legs();
    ASSERT_EQ(legs.size(), want.kinds.size());
    for (size_t i = 0; i < legs.size(); ++i) {
        SCOPED_TRACE("leg " + std::to_string(i + 1));
        const RouteLeg& leg = legs[i];
        EXPECT_EQ(leg.kind, want.kinds[i]);
        EXPECT_EQ(leg.vehicle, L(want.vehicles[i]));
        ASSERT_NE(find(leg.vehicle), nullptr) << leg.vehicle;
        if (leg.kind == "aeroplane") {
            engine::GameObject* panel = find(leg.controls);
            ASSERT_NE(panel, nullptr) << leg.controls;
            EXPECT_NE(panel->find_child("Throttle"), nullptr) << leg.controls;
        } else {
            EXPECT_EQ(leg.controls, "");
        }
        ASSERT_GE(leg.points.size(), 1u);
        for (size_t k = 0; k + 1 < leg.points.size(); ++k) EXPECT_FALSE(leg.points[k].land) << "point " << k;
        EXPECT_TRUE(leg.points.back().land);
        EXPECT_TRUE(InsideTrigger(obj(L(want.goals[i])), leg.points.back().at))
            << "the last point lies in " << want.goals[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RouteData,
    ::testing::Values(LegsOf{7, {"aeroplane"}, {"Plane"}, {"LandingZone"}},
                      LegsOf{8, {"aeroplane"}, {"Plane"}, {"LandingZone"}},
                      LegsOf{9, {"car", "car", "truck"}, {"Car1", "Car2", "Truck"}, {"Dest1", "Dest2", "TruckDestination"}},
                      LegsOf{10, {"car", "car", "aeroplane"}, {"Car1", "Car2", "Plane"}, {"Dest1", "Dest2", "LandingZone"}},
                      LegsOf{11, {"diver"}, {"Diver"}, {"Goal"}}, LegsOf{12, {"car"}, {"Car"}, {"DropOff"}}),
    [](const auto& info) { return "L" + std::to_string(info.param.level); });

// The flights and the diver's swim go through the level's own rings (every one for the
// aeroplanes, enough to win for the diver), in their order, and through its gates.
struct Through {
    int level;
    size_t leg;
    std::string rings;              // "Rings/Ring" + 1, 2, ...
    std::vector<std::string> gates;
    float within;                   // metres off the line, on the map
};

void PrintTo(const Through& t, std::ostream* os) { *os << "level " << t.level; }

class RouteThrough : public LevelScene, public ::testing::WithParamInterface<Through> {};

TEST_P(RouteThrough, TheRouteRunsThroughTheLevelsRingsInOrderAndItsGates) {
    const Through& t = GetParam();
    Start(t.level);
    const std::vector<RouteLeg> legs = Legs();
    ASSERT_GT(legs.size(), t.leg);
    const RouteLeg& leg = legs[t.leg];
    const auto line = LineOf(leg, obj(leg.vehicle).transform().position());
    int on_line = 0, count = 0;
    float last = -1;
    for (int i = 1; find(L(t.rings + std::to_string(i))); ++i) {
        ++count;
        const vec3 ring = obj(L(t.rings + std::to_string(i))).transform().position();
        float along = 0;
        if (OffLine(line, ring, &along) > t.within) continue;
        ++on_line;
        EXPECT_GT(along, last) << "ring " << i << " comes after the ring before it";
        last = along;
    }
    ASSERT_GT(count, 0);
    if (leg.kind == "diver") {
        auto* goal = obj(L("Goal")).get_component<DiverTrigger>();
        EXPECT_GE(on_line, goal->MaxRingCountToWin);
    } else {
        EXPECT_EQ(on_line, count);
    }
    for (const auto& g : t.gates) EXPECT_LT(OffLine(line, obj(L(g)).transform().position()), t.within) << g;
}

INSTANTIATE_TEST_SUITE_P(Levels, RouteThrough,
                         ::testing::Values(Through{7, 0, "Rings/Ring", {"Checkpoint1", "Checkpoint2"}, 2},
                                           Through{8, 0, "Rings/Ring", {"Checkpoint1", "Checkpoint2"}, 2},
                                           Through{10, 2, "Rings/Ring", {"Checkpoint"}, 2},
                                           Through{11, 0, "Rings/Ring", {"Goal"}, 1}),
                         [](const auto& info) { return "L" + std::to_string(info.param.level); });

// Every leg on the ground (and the diver's under water), taken in turn, keeps clear of
// everything solid and of the balloons: rays along each straight stretch of the route, down
// its middle and either side at the vehicle's half width and a margin, at bumper and roof
// height, meet nothing. Each leg is looked at once its
// vehicle has been handed over (so what the hand-over clears away is gone); the vehicle is
// then placed in its goal to hand over to the next.
class RouteClear : public LevelScene, public ::testing::WithParamInterface<int> {};

TEST_P(RouteClear, EveryLegOnTheGroundOrUnderWaterMeetsNothingInItsWay) {
    Start(GetParam());
    const std::vector<RouteLeg> legs = Legs();
    ASSERT_FALSE(legs.empty());
    for (size_t i = 0; i < legs.size(); ++i) {
        const RouteLeg& leg = legs[i];
        if (leg.kind == "aeroplane") continue;
        SCOPED_TRACE(leg.vehicle);
        for (int f = 0; f < 600 && !FreeToMove(find(leg.vehicle)); ++f) frame();
        ASSERT_TRUE(FreeToMove(find(leg.vehicle))) << "not handed over";
        engine::GameObject& vehicle = obj(leg.vehicle);
        const float half = leg.kind == "truck" ? 1.25f : leg.kind == "diver" ? 0.5f : 0.9f;
        const float side = half + 0.5f;
        const auto line = LineOf(leg, vehicle.transform().position());
        const float ground = leg.kind == "diver" ? leg.points.front().at.y : 0.0f;
        for (size_t k = 0; k + 1 < line.size(); ++k) {
            const vec3 a = line[k], ab = line[k + 1] - a;
            const float len = glm::length(ab);
            if (len < 1e-3f) continue;
            const vec3 dir = ab / len, across(dir.z, 0, -dir.x);
            for (float off : {-side, 0.0f, side})
                for (float h : {0.4f, 1.2f}) {
                    const vec3 from = a + across * off + vec3(0, ground + (leg.kind == "diver" ? h - 0.8f : h), 0);
                    for (const auto& hit : engine::raycast_all(from, dir, len, engine::kDefaultRaycastLayers,
                                                               engine::QueryTriggers::Collide)) {
                        engine::GameObject& what = hit.collider->game_object();
                        if (&what == &vehicle || what.is_descendant_of(vehicle)) continue;
                        // Of the trigger volumes only the balloons are in the way (rings,
                        // goals and signs are there to be passed through).
                        if (hit.collider->is_trigger && what.tag != "Balloon") continue;
                        ADD_FAILURE() << "the stretch from (" << a.x << ", " << a.z << ") to (" << line[k + 1].x << ", "
                                      << line[k + 1].z << ") meets " << what.name << " at (" << hit.point.x << ", "
                                      << hit.point.y << ", " << hit.point.z << ")";
                    }
                }
        }
        // Into its goal, and on to the next vehicle.
        const vec3 stop = leg.points.back().at;
        Teleport(leg.vehicle, vec3(stop.x, vehicle.transform().position().y, stop.z), vehicle.transform().euler_angles().y);
        frames(30);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RouteClear, ::testing::Values(9, 10, 11, 12),
                         [](const auto& info) { return "L" + std::to_string(info.param); });

// --- level 12 -----------------------------------------------------------------------------

class CityLevel : public LevelScene {};

TEST_F(CityLevel, TheRouteTurnsAtLeastThreeTimesAndTheTrafficMovesAlongItsStreets) {
    Start(12);
    const std::vector<RouteLeg> legs = Legs();
    ASSERT_EQ(legs.size(), 1u);
    const auto line = LineOf(legs[0], obj(L("Car")).transform().position());
    // Corners: where the heading has swung by more than 45 degrees since the last corner.
    int turns = 0;
    float bent = 0;
    for (size_t k = 1; k + 1 < line.size(); ++k) {
        const vec3 a = line[k] - line[k - 1], b = line[k + 1] - line[k];
        bent += std::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z) * engine::kRad2Deg;
        if (std::abs(bent) > 45) {
            ++turns;
            bent = 0;
        }
    }
    EXPECT_GE(turns, 3);

    std::vector<engine::TrafficLoop*> traffic = obj(L("Traffic")).get_components_in_children<engine::TrafficLoop>();
    ASSERT_GE(traffic.size(), 2u);
    std::vector<vec3> before;
    for (auto* car : traffic) before.push_back(car->transform().position());
    run(2.0);
    for (size_t i = 0; i < traffic.size(); ++i) {
        engine::TrafficLoop& car = *traffic[i];
        SCOPED_TRACE(car.game_object().name);
        EXPECT_GT(glm::length(car.transform().position() - before[i]), 10.0f) << "it moves";
        auto* rb = car.get_component<engine::Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->is_kinematic);
        EXPECT_NE(car.get_component<PlayerCollider>(), nullptr) << "touching it fails the level";
        // It shares the route's streets: a long stretch of its loop runs beside the route, in
        // the lane next to it (never on the route's own line).
        float beside = 0, nearest = 1e9f;
        const float step = 1.0f;
        for (float s = 0; s < car.length(); s += step) {
            vec3 p;
            float yaw = 0;
            car.pose_at(s, p, yaw);
            const float d = OffLine(line, p);
            nearest = std::min(nearest, d);
            if (d < 10) beside += step;
        }
        EXPECT_GT(beside, 80.0f);
        EXPECT_GT(nearest, 4.0f);
    }
}

TEST_F(CityLevel, TheRocksComeDownIntoTheCarsLaneAsItPassesTheSign) {
    Start(12);
    EXPECT_FALSE(active(L("RockSlide")));
    run(3.0);
    EXPECT_FALSE(active(L("RockSlide"))) << "not before the car comes";
    const vec3 sign = obj(L("RockWarning")).transform().position();
    Teleport(L("Car"), vec3(sign.x, 0.1f, sign.z), 0);
    run(0.2);
    EXPECT_TRUE(active(L("RockSlide")));
    EXPECT_TRUE(active(L("Controls/RockText")));
    run(3.0);
    const std::vector<RouteLeg> legs = Legs();
    ASSERT_EQ(legs.size(), 1u);
    const auto line = LineOf(legs[0], vec3(sign.x, 0, sign.z - 10));
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE("rock " + std::to_string(i));
        const vec3 rock = obj(L("RockSlide/Rock" + std::to_string(i))).transform().position();
        EXPECT_LT(rock.y, 1.5f) << "at rest on the road";
        // In the car's lane beside the route's line, which passes it with room to spare.
        const float off = OffLine(line, rock);
        EXPECT_LT(off, 5.0f);
        EXPECT_GT(off, 2.5f);
        EXPECT_GT(rock.z, sign.z + 30) << "ahead of the sign";
    }
    EXPECT_FALSE(logged("Game Over Fun"));
}

// --- the driving cameras ------------------------------------------------------------------

struct Behind {
    int level;
    std::string car;
    std::string building;
};

void PrintTo(const Behind& b, std::ostream* os) { *os << "level " << b.level; }

class DrivingCamera : public LevelScene, public ::testing::WithParamInterface<Behind> {};

// The followed car stands just south of a building, facing away from it: its camera would sit
// inside the building, and is pulled in to stay in front of it; with its mask cleared, the
// same camera ends up inside or beyond the building's wall.
TEST_P(DrivingCamera, ACameraBehindABuildingIsPulledInFrontOfIt) {
    const Behind& b = GetParam();
    Start(b.level);
    engine::CarCamera* cam = obj(L("Camera")).get_component<engine::CarCamera>();
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(cam->target.get(), find(L(b.car)));
    engine::GameObject& building = obj(L(b.building));
    EXPECT_TRUE(cam->line_of_sight_mask.contains(building.layer)) << "the building's layer is masked";
    auto* box = building.get_component<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    const vec3 centre = building.transform().transform_point(box->center);
    const float face = centre.z - box->size.z / 2;  // the building's south wall
    ASSERT_GT(cam->distance, 4.0f);
    const vec3 car_at(centre.x, 0.1f, face - 3.0f);
    Teleport(L(b.car), car_at, 180);  // facing south, away from the wall

    auto where = [&] {
        run(3.0);
        return obj(L("Camera")).transform().position();
    };
    const vec3 pivot = car_at + vec3(0, cam->look_height, 0);
    const vec3 pulled = where();
    EXPECT_TRUE(cam->pulled_in());
    EXPECT_LT(pulled.z, face) << "in front of the wall";
    EXPECT_GT(pulled.z, car_at.z) << "still behind the car";
    EXPECT_LT(glm::length(pulled - pivot), glm::length(vec3(cam->distance, cam->height - cam->look_height, 0)));
    const vec3 to = pulled - pivot;
    EXPECT_FALSE(engine::raycast(pivot, to, glm::length(to), cam->line_of_sight_mask, engine::QueryTriggers::Ignore))
        << "nothing between the camera and the car";

    cam->line_of_sight_mask = {};
    const vec3 through = where();
    EXPECT_FALSE(cam->pulled_in());
    EXPECT_GT(through.z, face) << "without the mask the camera goes into the building";
}

INSTANTIATE_TEST_SUITE_P(Levels, DrivingCamera,
                         ::testing::Values(Behind{9, "Car1", "Village/Farmhouse"}, Behind{10, "Car1", "Depot"},
                                           Behind{12, "Car", "Buildings/Block1"}),
                         [](const auto& info) { return "L" + std::to_string(info.param.level); });

}  // namespace
}  // namespace level_play
