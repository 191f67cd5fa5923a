// What the HUD tells during play: the flash when the score rises, the notice when another
// vehicle is handed over, and the aircraft's altitude and speed. Each finds what it needs in
// the scene, so these scenes hold only the cameras and vehicles they would find.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/vehicle/car_camera.h"
#include "support/engine_fixture.h"
#include "progress/FlightReadout.h"
#include "vehicles/AeroplaneController.h"
#include "vehicles/FollowCamera.h"

namespace progress_test {
namespace {

// A panel that shows `Box` (with a `Label`) only while it has something to say.
std::string Panel(const std::string& name, const std::string& type, const std::string& extra = "") {
    // The extra text lands inside "fields", straight after the label's path, so it must be empty
    // or start with a comma and hold whole JSON fields. Paths are built from the panel's name:
    // "Flash" gives "Flash/Box" and "Flash/Box/Label".
    return R"({"name": ")" + name + R"(", "components": [{"type": ")" + type + R"(", "fields": {"box": ")" + name +
           R"(/Box", "label": ")" + name + R"(/Box/Label")" + extra + R"(}}],
               "children": [{"name": "Box", "active": false,
                             "children": [{"name": "Label", "components": [{"type": "Text"}]}]}]})";
}

// Points are static and outlive a scene, so they are set to 0 on both sides of each test. A test
// that needs a total carried over sets it before Load, so that the HUD component finds it already
// there when the scene starts.
class HudTest : public skyrun_test::EngineTest {
protected:
    void SetUp() override { AeroplaneController::points = 0; }
    void TearDown() override { AeroplaneController::points = 0; }

    // The objects are spliced between the brackets of a JSON array: separate them with commas and
    // leave none after the last one.
    void Load(const std::string& objects) {
        add_scene_json("Hud", R"({"objects": [)" + objects + "]}");
        load("Hud");
    }
    // Game time at scale 1, in frames of 1/60 s.
    void Play(double seconds) { run(seconds); }
    bool BoxShown(const std::string& panel) { return active(panel + "/Box"); }
    std::string Said(const std::string& panel) { return label(panel + "/Box/Label"); }
};

// --- the score flash ----------------------------------------------------------------------

TEST_F(HudTest, TheScoreFlashShowsEachGainForASecondAndAddsUpGainsThatComeWhileItShows) {
    AeroplaneController::points = 70;  // carried over from the levels before: no flash for it
    Load(Panel("Flash", "ScoreFlash"));
    Play(0.5);
    EXPECT_FALSE(BoxShown("Flash"));

    // The total goes from 70 to 80, and the label must tell the difference, not the total.
    AeroplaneController::points += 10;  // a ring
    frame();
    ASSERT_TRUE(BoxShown("Flash"));
    EXPECT_EQ(Said("Flash"), "+10");
    Play(0.5);
    // The first gain is still showing, so the two are summed: 10 + 10 gives "+20". Had the flash
    // ended by now, this would read "+10".
    AeroplaneController::points += 10;  // the next ring, half a second on
    frame();
    EXPECT_EQ(Said("Flash"), "+20");
    engine::Text* text = obj("Flash/Box/Label").get_component<engine::Text>();
    // The alpha is read in the frame of the latest gain, before any fading, as the measure for the
    // check further down.
    const float full = text->color.w;
    // This is about 1.3 s after the first gain but 0.8 s after the second, so the box is still up
    // only if the second gain started the time again.
    Play(0.8);
    EXPECT_TRUE(BoxShown("Flash")) << "a second from the latest gain";
    EXPECT_LT(text->color.w, full) << "fading at the end";
    // 0.8 + 0.25 = 1.05 s since the latest gain, just past the flash's one second.
    Play(0.25);
    EXPECT_FALSE(BoxShown("Flash"));

    // The total falls from 90 to 40 and then rises to 50. That is still below the earlier 90, so
    // "+10" appears only if the flash measures from the latest total and not from the highest one.
    // The 0.1 s between the two changes lets it see the loss by itself.
    AeroplaneController::points -= 50;  // spent: nothing to flash
    Play(0.1);
    EXPECT_FALSE(BoxShown("Flash"));
    AeroplaneController::points += 10;
    frame();
    EXPECT_EQ(Said("Flash"), "+10") << "a new flash starts from nothing";
}

// --- the hand-over notice -----------------------------------------------------------------

constexpr const char* kDeliveryVehicles = R"(
    {"name": "Car1", "components": [{"type": "CarController"}]},
    {"name": "Car2", "components": [{"type": "CarController"}]},
    {"name": "Truck", "components": [{"type": "CarController"}]},
    {"name": "Plane", "components": [{"type": "AeroplaneController"}]},
    {"name": "Camera", "components": [{"type": "CarCamera", "fields": {"target": "Car1"}}]},
    {"name": "AeroCam", "active": false, "components": [{"type": "FollowCamera", "fields": {"Target": "Plane"}}]},)";

TEST_F(HudTest, TheHandOverNoticeNamesEachNewVehicleForTwoSeconds) {
    // The vehicles' text ends in a comma, so a panel must follow it to keep the array valid. Car1
    // is the camera's target from the start, which makes it the first vehicle.
    Load(std::string(kDeliveryVehicles) + Panel("Notice", "HandOverNotice"));
    auto& cam = *obj("Camera").get_component<engine::CarCamera>();
    Play(1.0);
    EXPECT_FALSE(BoxShown("Notice")) << "the first vehicle is no hand-over";

    const struct {
        const char* what;
        std::function<void()> hand_over;
        const char* says;
    } table[] = {
        {"car 2", [&] { cam.target = find("Car2"); }, "Take the second car"},
        {"the truck", [&] { cam.target = find("Truck"); }, "Take the truck"},
        {"the aeroplane, on a chase camera", [&] {
             // Here no target changes: AeroCam has had the plane as its Target since the load, and
             // the hand-over is the swap of which camera is active. The notice must therefore
             // follow the active camera, whichever of the two camera types it is.
             obj("Camera").set_active(false);
             obj("AeroCam").set_active(true);
         }, "Take the aeroplane"},
    };
    // The rows share one scene and depend on their order, since each hand-over starts from the
    // vehicle the row before left. Each notice has also run out by the end of its row, so the next
    // box shown belongs to the next vehicle.
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        row.hand_over();
        frame();
        ASSERT_TRUE(BoxShown("Notice"));
        EXPECT_EQ(Said("Notice"), row.says);
        Play(1.9);
        EXPECT_TRUE(BoxShown("Notice"));
        // 1.9 + 0.15 = 2.05 s, so the two checks bracket the notice's two seconds.
        Play(0.15);
        EXPECT_FALSE(BoxShown("Notice"));
    }

    // The end view follows nothing: no hand-over, and going back to a car it had is not new.
    obj("AeroCam").set_active(false);
    Play(1.0);
    EXPECT_FALSE(BoxShown("Notice"));
    obj("Camera").set_active(true);
    cam.target = find("Car2");
    frame();
    EXPECT_EQ(Said("Notice"), "Take the second car");
}

// --- the flight readout -------------------------------------------------------------------

int Number(const std::string& text) {
    // The format skips the first word and reads the whole number after it: "ALT 30 m" gives 30.
    // Text without such a number leaves -1, which is far from the values the tests expect.
    int n = -1;
    std::sscanf(text.c_str(), "%*s %d", &n);
    return n;
}

// The ground box is 1 m high and centred at -0.5, so its top is at 0 and the height is 30. The
// skid hangs about 3 m below the helicopter, so a measurement that stopped at the aircraft's own
// colliders would show about 3 instead. With no gravity or drag the speed stays 10 m/s, and 10 x
// 3.6 = 36 km/h.
TEST_F(HudTest, TheFlightReadoutShowsTheAircraftsHeightAndSpeedAndHidesForACar) {
    // A helicopter 30 m over the ground, its own skid hanging below it, moving at 10 m/s.
    Load(R"(
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [400, 1, 400]}}]},
        {"name": "Heli", "position": [0, 30, 0], "components": [
            {"type": "HelicopterController"},
            {"type": "Rigidbody", "fields": {"use_gravity": false, "drag": 0, "velocity": [10, 0, 0]}},
            {"type": "BoxCollider", "fields": {"size": [3, 2.4, 9]}}],
         "children": [{"name": "Skid", "position": [0, -3, 0], "components": [{"type": "BoxCollider", "fields": {"size": [2, 0.3, 6]}}]}]},
        {"name": "Car", "components": [{"type": "CarController"}]},
        {"name": "Camera", "components": [{"type": "FollowCamera", "fields": {"Target": "Heli"}}]},
        {"name": "Readout", "components": [{"type": "FlightReadout", "fields": {
            "box": "Readout/Box", "altitude": "Readout/Box/Alt", "speed": "Readout/Box/Spd"}}],
         "children": [{"name": "Box", "active": false, "children": [
            {"name": "Alt", "components": [{"type": "Text"}]}, {"name": "Spd", "components": [{"type": "Text"}]}]}]})");
    Play(0.5);
    ASSERT_TRUE(active("Readout/Box"));
    EXPECT_EQ(label("Readout/Box/Alt"), "ALT 30 m");
    EXPECT_EQ(label("Readout/Box/Spd"), "SPD 36 km/h");

    // The same camera is given a car as its target, so the readout must look up the followed
    // vehicle again during play and not keep the one it found at the start.
    obj("Camera").get_component<FollowCamera>()->Target = find("Car");
    frame();
    EXPECT_FALSE(active("Readout/Box"));
}

TEST_F(HudTest, TheFlightReadoutReadsTheAeroplanesOwnAltitudeAndForwardSpeed) {
    Load(R"(
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [4000, 1, 4000]}}]},
        {"name": "Plane", "position": [0, 50, 0], "components": [
            {"type": "Rigidbody", "fields": {"use_gravity": false, "velocity": [0, 0, 20]}},
            {"type": "AeroplaneController"}]},
        {"name": "Camera", "components": [{"type": "FollowCamera", "fields": {"Target": "Plane"}}]},
        {"name": "Readout", "components": [{"type": "FlightReadout", "fields": {
            "box": "Readout/Box", "altitude": "Readout/Box/Alt", "speed": "Readout/Box/Spd"}}],
         "children": [{"name": "Box", "active": false, "children": [
            {"name": "Alt", "components": [{"type": "Text"}]}, {"name": "Spd", "components": [{"type": "Text"}]}]}]})");
    auto* plane = obj("Plane").get_component<AeroplaneController>();
    for (int i = 0; i < 10; ++i) {
        // Move comes before the frame, so each step runs with fresh input, all of it zero here.
        plane->Move(0, 0, 0, 0, false);  // what the player's input script does every step
        frame();
    }
    ASSERT_TRUE(active("Readout/Box"));
    EXPECT_NEAR(Number(label("Readout/Box/Alt")), 50, 1);
    // This ties the label to the controller's own figure, with 1 km/h of room because the label
    // holds a whole number. The next check ties it to the scene: 20 m/s x 3.6 = 72, with more room
    // because the flight model may change the speed during the ten frames.
    EXPECT_NEAR(Number(label("Readout/Box/Spd")), plane->ForwardSpeed() * 3.6, 1);
    EXPECT_NEAR(Number(label("Readout/Box/Spd")), 72, 4);
}

TEST_F(HudTest, TheFlightReadoutsThrottleIsTheEnginesOwnAndHoldsWhileTheLeverInputIsNought) {
    Load(R"(
        {"name": "Plane", "position": [0, 50, 0], "components": [
            {"type": "Rigidbody", "fields": {"use_gravity": false}},
            {"type": "AeroplaneController"}]},
        {"name": "Heli", "position": [50, 30, 0], "components": [{"type": "HelicopterController"}, {"type": "Rigidbody", "fields": {"use_gravity": false}}]},
        {"name": "Camera", "components": [{"type": "FollowCamera", "fields": {"Target": "Plane"}}]},
        {"name": "Readout", "components": [
            {"type": "RectTransform", "fields": {"size": [210, 84]}},
            {"type": "FlightReadout", "fields": {
            "box": "Readout/Box", "altitude": "Readout/Box/Alt", "speed": "Readout/Box/Spd", "throttle": "Readout/Box/Thr"}}],
         "children": [{"name": "Box", "active": false, "children": [
            {"name": "Alt", "components": [{"type": "Text"}]}, {"name": "Spd", "components": [{"type": "Text"}]},
            {"name": "Thr", "components": [{"type": "Text"}]}]}]})");
    auto* plane = obj("Plane").get_component<AeroplaneController>();
    // The fourth argument of Move is the rate at which the throttle changes, not the throttle
    // itself. It is given anew before every frame, as in play.
    auto steps = [&](float lever_rate, int frames) {
        for (int i = 0; i < frames; ++i) {
            plane->Move(0, 0, 0, lever_rate, false);
            frame();
        }
    };
    // The lever at its top asks +0.5 (the rate), at its middle 0: the throttle climbs, then holds.
    const struct {
        // The rows run on from one another in the same scene, so the throttle carries over. At 60
        // frames a second the first row is one second of climbing and the next one a second of
        // holding.
        float rate;
        int frames;
    } table[] = {{0.5f, 60}, {0.0f, 60}, {0.5f, 120}, {-0.5f, 30}, {0.0f, 30}};
    // -1 means that no held throttle has been noted yet; a real one is above 0.05, as checked in
    // each row.
    float held = -1;
    for (const auto& row : table) {
        SCOPED_TRACE(row.rate);
        steps(row.rate, row.frames);
        ASSERT_TRUE(active("Readout/Box/Thr"));
        EXPECT_GT(plane->Throttle(), 0.05f);
        // The label is the controller's throttle in whole percent, rounded to the nearest: 0.504
        // would read "THR 50 %".
        EXPECT_EQ(label("Readout/Box/Thr"), "THR " + std::to_string(static_cast<int>(std::lround(plane->Throttle() * 100))) + " %");
        if (row.rate == 0) {
            // Only the second row at rate 0 gets here. The rows between the two moved the lever,
            // so the throttle must now hold at another value than before; a readout or engine
            // stuck at one figure would fail.
            if (held >= 0) {
                EXPECT_NE(plane->Throttle(), held);
            }
            const std::string before = label("Readout/Box/Thr");
            steps(0, 30);
            EXPECT_EQ(label("Readout/Box/Thr"), before) << "the middle of the lever holds the throttle";
            held = plane->Throttle();
        }
    }
    EXPECT_FLOAT_EQ(obj("Readout").get_component<engine::RectTransform>()->size.y, FlightReadout::kRowsHeight3);

    // A helicopter has no throttle row, and the readout is two rows tall.
    obj("Camera").get_component<FollowCamera>()->Target = find("Heli");
    // The readout must change its layout within one frame of the new target: the throttle row goes
    // and the panel's height shrinks, while the box itself stays up.
    frame();
    EXPECT_TRUE(active("Readout/Box"));
    EXPECT_FALSE(active("Readout/Box/Thr"));
    EXPECT_FLOAT_EQ(obj("Readout").get_component<engine::RectTransform>()->size.y, FlightReadout::kRowsHeight2);
}

// --- the speedometer ----------------------------------------------------------------------

TEST_F(HudTest, TheSpeedometerGivesACarsAndTheTrucksSpeedInKmhAndTheDiversInMsAndHidesInFlight) {
    // The truck and the diver move aslant, so their figures need the length of the velocity and
    // not one axis of it. The truck's (-6, 0, 8) is 10 m/s, or 36 km/h; the diver's (0.84, 0,
    // 1.12) is 1.4 m/s, shown without conversion. The car's 15 m/s gives 54 km/h. Gravity and drag
    // are off so that these speeds last.
    Load(R"(
        {"name": "Car", "components": [{"type": "CarController"},
            {"type": "Rigidbody", "fields": {"use_gravity": false, "drag": 0, "velocity": [0, 0, 15]}}]},
        {"name": "BigTruck", "position": [40, 0, 0], "components": [{"type": "CarController"},
            {"type": "Rigidbody", "fields": {"use_gravity": false, "drag": 0, "velocity": [-6, 0, 8]}}]},
        {"name": "Diver", "position": [80, 0, 0], "components": [{"type": "DiverController1"},
            {"type": "Rigidbody", "fields": {"use_gravity": false, "drag": 0, "velocity": [0.84, 0, 1.12]}}]},
        {"name": "Plane", "position": [120, 50, 0], "components": [
            {"type": "Rigidbody", "fields": {"use_gravity": false, "drag": 0, "velocity": [0, 0, 20]}},
            {"type": "AeroplaneController"}]},
        {"name": "Camera", "components": [{"type": "FollowCamera", "fields": {"Target": "Car"}}]},
        {"name": "Meter", "components": [{"type": "Speedometer", "fields": {"box": "Meter/Box", "speed": "Meter/Box/Spd"}}],
         "children": [{"name": "Box", "active": false, "children": [{"name": "Spd", "components": [{"type": "Text"}]}]}]})");
    const struct {
        const char* vehicle;
        const char* says;  // empty: hidden
    } table[] = {{"Car", "SPD 54 km/h"}, {"BigTruck", "SPD 36 km/h"}, {"Diver", "SPD 1.4 m/s"}, {"Plane", ""}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.vehicle);
        // One camera goes from vehicle to vehicle, so the same meter has to change its unit, and
        // hide, on the next frame.
        obj("Camera").get_component<FollowCamera>()->Target = find(row.vehicle);
        frame();
        EXPECT_EQ(active("Meter/Box"), *row.says != 0);
        if (*row.says) {
            EXPECT_EQ(label("Meter/Box/Spd"), row.says);
        }
    }
    obj("Camera").set_active(false);  // an end view follows nothing
    frame();
    EXPECT_FALSE(active("Meter/Box"));
}

}  // namespace
}  // namespace progress_test
