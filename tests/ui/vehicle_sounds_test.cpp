// The car's engine loop following its speed, and the tyre skid loop on hard braking,
// handbrake and hard turns.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/shown_sound.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/tyre_skid_sound.h"
#include "engine/vehicle/vehicle_engine_sound.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// A car body floating free (no gravity, no wheels): its speed is whatever the test sets,
// and its controller keeps the inputs it is given.
const char* kFloatingCar = R"({"objects": [
    {"name": "Car", "tag": "Player", "components": [
        {"type": "Rigidbody", "fields": {"use_gravity": false, "drag": 0, "angular_drag": 0}},
        {"type": "CarController", "fields": {"top_speed": 30, "use_input": false}},
        {"type": "AudioSource", "fields": {"clip": "car_engine"}},
        {"type": "AudioSource", "fields": {"clip": "tyre_skid"}},
        {"type": "VehicleEngineSound", "fields": {"idle_pitch": 0.8, "top_pitch": 2.0,
                                                  "idle_volume": 0.4, "top_volume": 1.0}},
        {"type": "TyreSkidSound", "fields": {"min_speed": 5, "turn_speed": 12, "brake_threshold": 0.7,
                                             "steer_threshold": 0.8, "volume": 0.9,
                                             "fade_in": 0.1, "fade_out": 0.25}}]}]})";

// Shared set-up for the tests on the floating car. The pointers below are borrowed from the loaded
// scene, which owns the components, so they are good only while that scene and its Car live.
class CarSounds : public EngineTest {
protected:
    void SetUp() override {
        add_scene_json("S", kFloatingCar);
        load("S");
        car = obj("Car").get_component<CarController>();
        body = obj("Car").get_component<Rigidbody>();
        // The sources are told apart by position alone: index 0 is the one listed first in the
        // scene text, with the engine clip, and index 1 the skid clip. Reordering them in the JSON
        // would swap the two pointers without any error here.
        const auto sources = obj("Car").get_components<AudioSource>();
        engine_src = sources[0];
        skid_src = sources[1];
        skid = obj("Car").get_component<TyreSkidSound>();
    }
    // Rolling along the car's own forward axis (+z) at `v` units per second.
    void roll(float v) {
        // Velocity is set before the frame so that the controller and both sound components see it
        // in that same frame. With no drag, gravity or wheels it then persists, which is why tests
        // can follow a roll with plain frames and still be moving. With no wheels to turn the car,
        // +z stays its forward axis even when steering is set.
        body->set_velocity({0, 0, v});
        frame();
    }
    CarController* car = nullptr;
    Rigidbody* body = nullptr;
    AudioSource* engine_src = nullptr;
    AudioSource* skid_src = nullptr;
    TyreSkidSound* skid = nullptr;
};

// Pitch and volume are both straight lines over the share of top speed, taken from the absolute
// speed and capped at 1. At 7.5 of 30 the share is 0.25, so pitch is 0.8 + 1.2 * 0.25 = 1.1 and
// volume is 0.4 + 0.6 * 0.25 = 0.55.
TEST_F(CarSounds, EnginePitchAndVolumeFollowTheSpeedBothWays) {
    struct Case {
        float speed, pitch, volume;
    };
    const Case cases[] = {
        {0, 0.8f, 0.4f},
        {15, 1.4f, 0.7f},
        {30, 2.0f, 1.0f},
        {45, 2.0f, 1.0f},   // above top speed: held at the top
        {-15, 1.4f, 0.7f},  // reversing counts as much as going forward
        {7.5f, 1.1f, 0.55f},
    };
    for (const Case& c : cases) {
        roll(c.speed);
        // The controller's speed is signed, so the reversing row must read -15 here while the
        // sound matches the row for +15. Asserting it first keeps a wrong speed from showing up as
        // a wrong pitch.
        ASSERT_NEAR(car->speed(), c.speed, 1e-3f);
        EXPECT_NEAR(engine_src->pitch, c.pitch, 1e-3f) << "speed " << c.speed;
        EXPECT_NEAR(engine_src->volume, c.volume, 1e-3f) << "speed " << c.speed;
        EXPECT_TRUE(engine_src->is_playing());
        EXPECT_TRUE(engine_src->loop);
        EXPECT_EQ(engine_src->clip.name, "car_engine");
    }
    EXPECT_FALSE(skid_src->is_playing()) << "the engine drives its own source only";
}

// A top speed of 0 on the sound means "use the controller's". At speed 10 the car's 20 gives half
// way, 0.8 + 1.2 * 0.5 = 1.4; the sound's own 40 then wins and gives a quarter, 1.1. Both values
// are changed after loading, so they have to be read while running, not just once at the start.
TEST_F(CarSounds, EngineTopSpeedZeroTakesTheCarsOwn) {
    auto* sound = obj("Car").get_component<VehicleEngineSound>();
    ASSERT_EQ(sound->top_speed, 0) << "the default";
    car->top_speed = 20;
    roll(10);
    EXPECT_NEAR(engine_src->pitch, 1.4f, 1e-3f);
    sound->top_speed = 40;
    roll(10);
    EXPECT_NEAR(engine_src->pitch, 1.1f, 1e-3f);
}

TEST_F(CarSounds, EngineStopsWhenTheCarIsSwitchedOffAndStartsAgainWithIt) {
    roll(15);
    ASSERT_TRUE(engine_src->is_playing());
    // The sound component stays enabled here and only its controller goes off, so the change is
    // noticed on the next frame. Switching off the sound component or the whole object, further
    // down, has to silence the source at once, with no frame in between.
    car->set_enabled(false);
    frame();
    EXPECT_FALSE(engine_src->is_playing()) << "a car no one drives is quiet";
    frames(10);
    EXPECT_FALSE(engine_src->is_playing());
    car->set_enabled(true);
    frame();
    EXPECT_TRUE(engine_src->is_playing());
    // The body kept its velocity of 15 while the controller was off, so the pitch comes back at
    // the half-way value instead of at idle.
    EXPECT_NEAR(engine_src->pitch, 1.4f, 1e-3f);

    obj("Car").get_component<VehicleEngineSound>()->set_enabled(false);
    EXPECT_FALSE(engine_src->is_playing()) << "switching the sound itself off stops it";
    obj("Car").get_component<VehicleEngineSound>()->set_enabled(true);
    frame();
    EXPECT_TRUE(engine_src->is_playing());
    obj("Car").set_active(false);
    EXPECT_FALSE(engine_src->is_playing());
    obj("Car").set_active(true);
    frame();
    EXPECT_TRUE(engine_src->is_playing());
}

// Hand-overs park the waiting and the arrived cars under the rigid-body lock.
TEST_F(CarSounds, ALockedCarIsQuietUnlessToldOtherwise) {
    roll(10);
    ASSERT_TRUE(engine_src->is_playing());
    // Only the full freeze counts as the lock. Freezing position alone also holds the car in
    // place, yet the engine must keep running then.
    body->set_constraints(RigidbodyConstraints::FreezeAll);
    frame();
    EXPECT_FALSE(engine_src->is_playing());
    body->set_constraints(RigidbodyConstraints::FreezePosition);  // held, but not the lock
    frame();
    EXPECT_TRUE(engine_src->is_playing());
    body->set_constraints(RigidbodyConstraints::FreezeAll);
    frame();
    ASSERT_FALSE(engine_src->is_playing());
    // With the flag off, the lock no longer mutes the engine, but it still holds the body still,
    // so the speed share is 0 and the pitch sits at its idle value.
    obj("Car").get_component<VehicleEngineSound>()->quiet_when_locked = false;
    frame();
    EXPECT_TRUE(engine_src->is_playing());
    EXPECT_NEAR(engine_src->pitch, 0.8f, 1e-3f) << "stopped dead: idle";
    // The lock has to go before the roll, or the speed of 15 would not take hold and the pitch
    // would stay at idle.
    body->set_constraints(RigidbodyConstraints::None);
    roll(15);
    EXPECT_NEAR(engine_src->pitch, 1.4f, 1e-3f);
}

// The pedal and steering limits are inclusive: -0.7 and 0.8 skid, -0.69 and 0.79 do not. The speed
// limits of 5 and 12 are bracketed by 0.1 on either side and never hit exactly, so these rows
// don't settle what happens right on them.
TEST_F(CarSounds, SkidStartsExactlyOnItsThresholds) {
    struct Case {
        const char* what;
        float speed, steering, throttle;
        bool handbrake, skids;
    };
    // Throttle counts as braking only when it opposes the direction of travel, so the same -1
    // skids at speed 10 and not at -10. The handbrake needs just the lower speed limit, while a
    // hard turn needs the higher one and works for either steering sign.
    const Case cases[] = {
        {"hard brake at speed", 10, 0, -1, false, true},
        {"brake at the threshold", 5.1f, 0, -0.7f, false, true},
        {"brake just under the threshold", 10, 0, -0.69f, false, false},
        {"hard brake just too slow", 4.9f, 0, -1, false, false},
        {"pedal forward while rolling back", -10, 0, 1, false, true},
        {"reversing on purpose", -10, 0, -1, false, false},
        {"accelerating", 10, 0, 1, false, false},
        {"handbrake at speed", 6, 0, 0, true, true},
        {"handbrake while slow", 4.9f, 0, 0, true, false},
        {"hard right at speed", 12.1f, 0.8f, 0, false, true},
        {"hard left at speed", 15, -0.9f, 0.5f, false, true},
        {"hard turn too slow", 11.9f, 1, 0, false, false},
        {"gentle turn fast", 25, 0.79f, 1, false, false},
        {"cruising", 25, 0, 0.3f, false, false},
    };
    // All rows share one car with no reset, so each sets every input and the speed. A row that
    // expects no skid may follow one that skids: skidding() has to answer for the current frame,
    // even if the sound is still fading out.
    for (const Case& c : cases) {
        car->set_inputs(c.steering, c.throttle, c.handbrake);
        roll(c.speed);
        EXPECT_EQ(skid->skidding(), c.skids) << c.what;
    }
}

TEST_F(CarSounds, SkidFadesInAndOutOnItsOwnSourceAndStopsWhenSilent) {
    roll(20);
    frames(5);
    EXPECT_FALSE(skid_src->is_playing()) << "silent while the car simply rolls";

    car->set_inputs(0, -1, false);  // stamp on the brake
    roll(20);
    ASSERT_TRUE(skid_src->is_playing());
    EXPECT_TRUE(skid_src->loop);
    EXPECT_EQ(skid_src->clip.name, "tyre_skid");
    // One frame of 1/60 s is a sixth of the 0.1 s fade, so an even fade gives about 0.15, under
    // the limit of 0.225.
    EXPECT_LT(skid_src->volume, 0.9f * 0.25f) << "it fades in, it does not jump";
    float last = skid_src->volume;
    // These five frames make six in all, just the length of the fade, so the volume can still rise
    // on the last of them. One more pass here would find it already at full and fail.
    for (int i = 0; i < 5; ++i) {
        roll(20);
        EXPECT_GT(skid_src->volume, last);
        last = skid_src->volume;
    }
    roll(20);  // 7 frames of 1/60 s: more than the 0.1 s fade
    EXPECT_FLOAT_EQ(skid_src->volume, 0.9f);
    EXPECT_TRUE(engine_src->is_playing());
    EXPECT_EQ(engine_src->clip.name, "car_engine") << "the engine's source is left alone";

    car->set_inputs(0, 0, false);  // off the brake
    roll(20);
    EXPECT_TRUE(skid_src->is_playing()) << "it fades out, it does not cut";
    EXPECT_LT(skid_src->volume, 0.9f);
    frames(13);  // 14 frames: just under the 0.25 s fade
    EXPECT_TRUE(skid_src->is_playing());
    EXPECT_GT(skid_src->volume, 0.0f);
    // That makes 16 frames, past the 15 that 0.25 s takes. The source must really stop by then,
    // not go on looping at zero volume.
    frames(2);
    EXPECT_FALSE(skid_src->is_playing());
    EXPECT_EQ(skid->level(), 0);
}

// Two ways of going quiet are compared: losing the controller ends the skid but lets the sound
// fade, while disabling the skid component cuts it at once and resets its level.
TEST_F(CarSounds, SkidFadesOutWhenTheCarIsSwitchedOffAndStopsWithTheComponent) {
    car->set_inputs(0, 0, true);
    roll(10);
    frames(10);
    ASSERT_FLOAT_EQ(skid_src->volume, 0.9f);
    car->set_enabled(false);
    frame();
    EXPECT_FALSE(skid->skidding());
    EXPECT_TRUE(skid_src->is_playing());
    // With the frame above this is 21 frames, well over the 15 of the fade-out.
    frames(20);
    EXPECT_FALSE(skid_src->is_playing());

    // The handbrake and the velocity are still as set before, so the skid returns without new
    // inputs. Ten frames cover the six of the fade-in.
    car->set_enabled(true);
    frames(10);
    ASSERT_TRUE(skid_src->is_playing());
    skid->set_enabled(false);
    EXPECT_FALSE(skid_src->is_playing());
    EXPECT_EQ(skid->level(), 0);
    skid->set_enabled(true);
    frame();
    EXPECT_TRUE(skid_src->is_playing());
    EXPECT_LT(skid_src->volume, 0.9f) << "back in with a fade, not at full";
}

TEST_F(CarSounds, SkidTakesTheNamedSourceOrElseTheSecondOneNeverAnAddedOne) {
    // The hand-over cue's source is added after the scene's own two.
    auto& cue = obj("Car").add_component<ShownSound>();
    ASSERT_EQ(obj("Car").get_components<AudioSource>().size(), 3u);
    // Guards the test itself: the cue must have brought a third source of its own, or the clip
    // check below would prove nothing.
    ASSERT_NE(cue.source.get(), skid_src);
    car->set_inputs(0, 0, true);
    roll(10);
    EXPECT_TRUE(skid_src->is_playing());
    EXPECT_NE(cue.source->clip.name, "tyre_skid");

    // This source sits on a different object, so the skid component can only reach it through the
    // pointer. The pointer is set in the middle of a skid and has to take effect by the next
    // frame.
    auto& other = scene().create_object("Speaker").add_component<AudioSource>();
    other.clip.name = "tyre_skid";
    skid->skid_sound = &other;
    roll(10);
    EXPECT_TRUE(other.is_playing());
}

// The real thing: a car on its wheels, driven and then braked hard.
class DrivenCar : public EngineTest {};

TEST_F(DrivenCar, EngineSoundRisesWithSpeedAndHardBrakingSkids) {
    // The ground box is 1 high and centred at -0.5, so its top is at y = 0 and the car drops onto
    // it from a little above. Unlike the floating car, this controller is not told to ignore
    // input, so the test drives it through the "Vertical" axis. Both sound components run on their
    // default settings.
    add_scene_json("S", R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [600, 1, 600]}}]},
        {"name": "Car", "tag": "Player", "position": [0, 1, 0], "components": [
            {"type": "Rigidbody", "fields": {"mass": 1200, "angular_drag": 0.05}},
            {"type": "CarController", "fields": {"max_motor_torque": 1400, "max_brake_torque": 2500, "top_speed": 20}},
            {"type": "AudioSource", "fields": {"clip": "car_engine"}},
            {"type": "AudioSource", "fields": {"clip": "tyre_skid"}},
            {"type": "VehicleEngineSound"}, {"type": "TyreSkidSound"}],
         "children": [
            {"name": "Hull", "position": [0, 0.3, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1.8, 0.6, 4]}}]},
            {"name": "FL", "position": [-0.8, 0, 1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]},
            {"name": "FR", "position": [0.8, 0, 1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]},
            {"name": "RL", "position": [-0.8, 0, -1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]},
            {"name": "RR", "position": [0.8, 0, -1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]}]}]})");
    load("S");
    auto* car = obj("Car").get_component<CarController>();
    auto* sound = obj("Car").get_component<VehicleEngineSound>();
    const auto sources = obj("Car").get_components<AudioSource>();
    run(1.0);  // settle on the springs
    // The tolerance leaves room for a little leftover motion once the car has settled.
    EXPECT_NEAR(sources[0]->pitch, sound->idle_pitch, 0.02f);
    Input& in = eng().input();
    in.set_axis("Vertical", 1);
    float last_pitch = sources[0]->pitch;
    for (int i = 0; i < 4; ++i) {
        run(0.5);
        EXPECT_GT(sources[0]->pitch, last_pitch) << "speeding up, " << car->speed() << " units/s";
        last_pitch = sources[0]->pitch;
        // The same capped speed share as in the floating-car tests, worked out from the live speed
        // because the physics decides how fast the car gets. At 10 of 20 units per second, for
        // example, the pitch should be midway between idle and top.
        const float t = std::min(1.0f, std::abs(car->speed()) / car->top_speed);
        EXPECT_NEAR(sources[0]->pitch, sound->idle_pitch + (sound->top_pitch - sound->idle_pitch) * t, 0.05f);
    }
    // Makes sure there is real speed to brake from. Full throttle alone must not have started the
    // skid by now.
    ASSERT_GT(car->speed(), 6.0f);
    EXPECT_FALSE(sources[1]->is_playing());
    // The axis stays at -1 until the end. Against the forward roll it is a hard brake; once the
    // car rolls backwards the same input is ordinary driving, so the skid has to end without the
    // pedal being released.
    in.set_axis("Vertical", -1);
    run(0.2);
    EXPECT_TRUE(sources[1]->is_playing()) << "braking hard at " << car->speed() << " units/s";
    run(3.0);  // stopped, then reversing slowly
    EXPECT_FALSE(sources[1]->is_playing()) << "at " << car->speed() << " units/s";
}

}  // namespace
