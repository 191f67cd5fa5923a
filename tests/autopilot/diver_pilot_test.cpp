// The diver's pilot in a small stretch of water: through the rings of its route, round a
// balloon that stands where the route runs, to a stop at the last point.
#include <gtest/gtest.h>

#include <cmath>

#include "autopilot/DiverPilot.h"
#include "autopilot/drive_fixture.h"
#include "engine/core/game_object.h"
#include "missions/DiverController1.h"

namespace autopilot_test {
namespace {

using engine::vec3;

// As the level tool builds the diver, its rings and its balloons.
const char* kWater = R"({"objects": [
    {"name": "Diver", "tag": "Player", "position": [0, -8, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 1, "drag": 1.2, "angular_drag": 2, "use_gravity": false,
                                          "constraints": ["FreezePositionY", "FreezeRotation"]}},
        {"type": "BoxCollider", "fields": {"size": [0.7, 0.5, 1.9]}},
        {"type": "DiverController1", "fields": {"speed": 9}}]},
    {"name": "Ring1", "tag": "Ring", "position": [0, -8, 25], "components": [{"type": "BoxCollider", "fields": {"size": [3.6, 3.6, 1.6], "is_trigger": true}}]},
    {"name": "Ring2", "tag": "Ring", "position": [6, -8, 50], "components": [{"type": "BoxCollider", "fields": {"size": [3.6, 3.6, 1.6], "is_trigger": true}}]},
    {"name": "Ring3", "tag": "Ring", "position": [-4, -8, 75], "components": [{"type": "BoxCollider", "fields": {"size": [3.6, 3.6, 1.6], "is_trigger": true}}]},
    {"name": "Balloon", "tag": "Balloon", "position": [1, -7.5, 62.5], "components": [{"type": "SphereCollider", "fields": {"radius": 1.0, "is_trigger": true}}]}]})";

class Touches : public engine::Component {
public:
    int count = 0;
    void on_trigger_enter(engine::Collider&) override { ++count; }
};

class DiverPilotTest : public DriveTest {};

TEST_F(DiverPilotTest, SwimsThroughItsRingsAndRoundABalloonInTheWay) {
    add_scene_json("Water", kWater);
    load("Water");
    frame();
    Touches& balloon = obj("Balloon").add_component<Touches>();
    // The route runs straight through the balloon between the second ring and the third.
    Driver& d = Drive(Leg("Diver", "diver", {{vec3(0, -8, 25), 0, false}, {vec3(6, -8, 50), 0, false},
                                             {vec3(-4, -8, 75), 0, false}, {vec3(-4, -8, 100), 0, true}}));
    auto* pilot = static_cast<DiverPilot*>(&d);
    bool saw = false;
    for (int i = 0; i < 90 * 60 && !d.arrived(); ++i) {
        frame();
        saw = saw || !pilot->hazards().empty();
    }
    ASSERT_TRUE(d.arrived()) << d.status();
    EXPECT_TRUE(saw);
    EXPECT_EQ(balloon.count, 0) << "it touched the balloon";
    EXPECT_EQ(obj("Diver").get_component<DiverController1>()->RingCount, 3);
    const vec3 p = obj("Diver").transform().position();
    EXPECT_LT(std::hypot(p.x + 4, p.z - 100), 1.0f);
}

}  // namespace
}  // namespace autopilot_test
