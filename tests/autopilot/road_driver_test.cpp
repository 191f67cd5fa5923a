// The car and truck driver on a small road: it keeps to the route through a corner, slows
// for it, stops on the land point and holds there; it halts at a land point on the way; it
// waits for something crossing the road and never touches it; it drives round something
// standing on the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autopilot/RoadDriver.h"
#include "autopilot/drive_fixture.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/car_controller.h"

namespace autopilot_test {
namespace {

using engine::vec3;

// Height is left out, so how high a vehicle's origin sits above the ground never counts as
// distance from a route point.
float Flat(const vec3& a, const vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Distance from p to the segment a-b on the map.
float ToSegment(const vec3& p, const vec3& a, const vec3& b) {
    // Both vectors are flattened to y = 0. With a = (0, 0, 0), b = (0, 0, 70) and p = (2, 1, 35),
    // t comes to 2450 / 4900 = 0.5 and the result is 2: the sideways offset, without the height.
    const vec3 ab(b.x - a.x, 0, b.z - a.z), ap(p.x - a.x, 0, p.z - a.z);
    // The clamp makes a point past either end measure to that end and not to the endless line. The
    // ends must differ on the map, since equal ones would divide 0 by 0.
    const float t = std::clamp(glm::dot(ap, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(ap - ab * t);
}

struct Corner {
    const char* name;
    bool truck;
    std::string path;
    float corner_speed;  // at most, within 6 m of the corner
    float off_line;      // at most, from the route's line (the truck turns wider)
};

// gtest finds this by argument-dependent lookup and prints the name in its output instead of the
// raw bytes of the struct.
void PrintTo(const Corner& c, std::ostream* os) { *os << c.name; }

class RoadCorner : public DriveTest, public ::testing::WithParamInterface<Corner> {};

TEST_P(RoadCorner, KeepsToTheRouteSlowsForTheCornerAndStopsOnTheLandPoint) {
    const Corner& c = GetParam();
    Build(c.truck);
    // The start is read after Build, once the vehicle exists, and before the drive moves it; it is
    // the first end of the first straight.
    const vec3 start = Where(c.path), corner(0, 0, 70), end(70, 0, 70);
    Driver& d = Drive(Leg(c.path, c.truck ? "truck" : "car", {{corner, 0, false}, {end, 0, true}}));
    auto* car = obj(c.path).get_component<engine::CarController>();
    float off = 0, fastest = 0, at_corner = 0;
    double arrived_at = -1;
    // Gives up after 3600 frames, a minute at 60 a second. arrived_at then stays at -1, and the
    // assertion below fails with the driver's own status text.
    for (int i = 0; i < 60 * 60 && arrived_at < 0; ++i) {
        frame();
        const vec3 p = Where(c.path);
        // The nearer of the two straights counts in each frame, so past the corner the vehicle is
        // no longer measured against the first one. The maximum keeps the worst frame of the whole
        // drive.
        off = std::max(off, std::min(ToSegment(p, start, corner), ToSegment(p, corner, end)));
        fastest = std::max(fastest, car->speed());
        if (Flat(p, corner) < 6) at_corner = std::max(at_corner, car->speed());
        if (d.arrived()) arrived_at = engine::time().now;
    }
    ASSERT_GT(arrived_at, 0) << d.status();
    EXPECT_LT(off, c.off_line) << "left the road";
    EXPECT_GT(fastest, 8.0f) << "it got going on the straights";
    EXPECT_LT(at_corner, c.corner_speed) << "took the corner too fast";
    EXPECT_LT(Flat(Where(c.path), end), 1.5f);
    // And holds there, on the handbrake.
    run(3.0);
    EXPECT_LT(Flat(Where(c.path), end), 1.5f);
    EXPECT_LT(std::abs(car->speed()), 0.1f);
    EXPECT_TRUE(eng().input().button("Space"));
    EXPECT_LE(eng().input().axis("Vertical"), 0.0f) << "no throttle against the handbrake";
}

// The lambda makes the row's name the suffix of the test's name. gtest wants these suffixes unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Vehicles, RoadCorner,
                         ::testing::Values(Corner{"car", false, "Car", 7, 2.5f}, Corner{"truck", true, "Truck", 7, 3.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

class RoadDriverTest : public DriveTest {};

TEST_F(RoadDriverTest, AnEarlierLandPointIsAHaltAndAPointsSpeedIsKept) {
    Build(false);
    const vec3 halt(0, 0, 50), slow(0, 0, 90), end(0, 0, 140);
    // The number in each point is its speed, 4 at the slow point, and the flag marks a land point.
    // The first flag is set on a point that isn't the last, which is the case under test.
    Driver& d = Drive(Leg("Car", "car", {{halt, 0, true}, {slow, 4, false}, {end, 0, true}}));
    auto* car = obj("Car").get_component<engine::CarController>();
    double stood = 0;
    float past_slow = 0;
    for (int i = 0; i < 60 * 60 && !d.arrived(); ++i) {
        frame();
        const vec3 p = Where("Car");
        // Adds up the time spent nearly still close to the halt, 1/60 s a frame; the 0.8 s asked
        // for below is about 48 such frames.
        if (Flat(p, halt) < 1.5f && std::abs(car->speed()) < 0.3f) stood += 1.0 / 60;
        // Keeps the highest speed within 1 m of the point. If no frame fell inside that circle it
        // would stay 0, and the lower bound of 2 below would fail instead of the test passing
        // unnoticed.
        if (Flat(p, slow) < 1.0f) past_slow = std::max(past_slow, car->speed());
    }
    ASSERT_TRUE(d.arrived()) << d.status();
    EXPECT_GT(stood, 0.8) << "it did not stop at the first land point";
    EXPECT_GT(past_slow, 2.0f);
    EXPECT_LT(past_slow, 4.6f) << "passed the slow point too fast";
    EXPECT_LT(Flat(Where("Car"), end), 1.5f);
}

// A block that crosses the road, to and fro, with a contact count.
class Crosser : public engine::Component {
public:
    float from = -25, to = 25, speed = 4, z = 50;
    int contacts = 0;
    void on_physics_step() override {
        auto* rb = get_component<engine::Rigidbody>();
        x_ += dir_ * speed * static_cast<float>(engine::time().delta);
        // The direction is set, not flipped. x_ may overshoot an end by a step, and a flip on two
        // steps in a row would leave the block trembling out there.
        if (x_ > to) dir_ = -1;
        if (x_ < from) dir_ = 1;
        rb->move_position(vec3(x_, 1, z));
    }
    void on_collision_begin(engine::Collision&) override { ++contacts; }
    float x() const { return x_; }

private:
    float x_ = -25;
    float dir_ = 1;
};

// The position matches where Crosser begins, x_ = -25 and z = 50, so its first step moves the
// block a little and doesn't throw it across the map.
const char* kBlock = R"({"name": "Block", "position": [-25, 1, 50], "components": [
    {"type": "Rigidbody", "fields": {"is_kinematic": true, "use_gravity": false}},
    {"type": "BoxCollider", "fields": {"size": [4, 2, 3]}}]})";

TEST_F(RoadDriverTest, WaitsForWhatCrossesTheRoadAndNeverTouchesIt) {
    Build(false, kBlock);
    Crosser& block = obj("Block").add_component<Crosser>();
    Driver& d = Drive(Leg("Car", "car", {{vec3(0, 0, 120), 0, true}}));
    // The cast is unchecked, so it relies on Drive making a RoadDriver for a leg of kind "car".
    auto* road = static_cast<RoadDriver*>(&d);
    auto* car = obj("Car").get_component<engine::CarController>();
    bool waited = false, saw_it = false;
    for (int i = 0; i < 90 * 60 && !d.arrived(); ++i) {
        frame();
        saw_it = saw_it || road->blocked_at() >= 0;
        const vec3 p = Where("Car");
        // Held back while the block is on the road in front.
        if (p.z < 50 && std::abs(block.x()) < 3 && std::abs(car->speed()) < 0.5f) waited = true;
    }
    ASSERT_TRUE(d.arrived()) << d.status();
    EXPECT_TRUE(saw_it);
    EXPECT_TRUE(waited) << "it drove on with the block in the way";
    EXPECT_EQ(block.contacts, 0);
    EXPECT_LT(Flat(Where("Car"), vec3(0, 0, 120)), 1.5f);
}

TEST_F(RoadDriverTest, DrivesRoundWhatStandsOnTheRoad) {
    // The rock spans x from -1.2 to 1.2 and the leg ends at x = 0, so holding to the middle of the
    // road would run into it.
    Build(false, R"({"name": "Rock", "position": [0, 1, 40], "components": [
        {"type": "BoxCollider", "fields": {"size": [2.4, 2, 2.4]}}]})");
    int contacts = 0;
    struct Count : engine::Component {
        int* n = nullptr;
        void on_collision_begin(engine::Collision&) override { ++*n; }
    };
    // The pointer is set before any frame runs, because the hook dereferences it without a check.
    obj("Car").add_component<Count>().n = &contacts;
    Driver& d = Drive(Leg("Car", "car", {{vec3(0, 0, 100), 0, true}}));
    auto* road = static_cast<RoadDriver*>(&d);
    bool stepped_aside = false;
    int ground_contacts = -1;
    for (int i = 0; i < 90 * 60 && !d.arrived(); ++i) {
        frame();
        // Contacts of the first frame are the baseline, so later ones alone count as hitting the
        // rock. Without a first frame it stays -1, which no contact count equals.
        if (i == 0) ground_contacts = contacts;  // the wheels' ground is no collider contact
        stepped_aside = stepped_aside || road->side_step() != 0;
    }
    ASSERT_TRUE(d.arrived()) << d.status();
    EXPECT_TRUE(stepped_aside);
    EXPECT_EQ(contacts, ground_contacts) << "it ran into the rock";
    EXPECT_LT(Flat(Where("Car"), vec3(0, 0, 100)), 1.5f);
}

}  // namespace
}  // namespace autopilot_test
