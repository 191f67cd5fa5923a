// The aeroplane's effects follow whatever flight model sits on the aeroplane.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/fx/aeroplane_audio.h"
#include "engine/fx/aeroplane_control_surfaces.h"
#include "engine/fx/aeroplane_flight.h"
#include "engine/fx/aeroplane_landing_gear.h"
#include "engine/fx/aeroplane_propeller.h"
#include "engine/fx/animation.h"
#include "support/engine_fixture.h"

namespace {

using engine::vec3;

// A flight model whose readings the test sets.
class FakeFlight : public engine::Component, public engine::AeroplaneFlight {
public:
    // All zero but the maximum, so a new model is an idle aeroplane at altitude zero until a test
    // writes a field. The 40 sets the scale for power_: 10 is a quarter and 40 is full.
    float throttle_ = 0, power_ = 0, max_power_ = 40, roll_ = 0, pitch_ = 0, yaw_ = 0, altitude_ = 0;
    float throttle() const override { return throttle_; }
    float engine_power() const override { return power_; }
    float max_engine_power() const override { return max_power_; }
    float roll_input() const override { return roll_; }
    float pitch_input() const override { return pitch_; }
    float yaw_input() const override { return yaw_; }
    float altitude() const override { return altitude_; }
    float forward_speed() const override { return 0; }
    bool air_brakes() const override { return false; }
};

// Each test gets an empty scene with one aeroplane that already carries the fake flight model.
// Tests add the effect, write the model's fields and step a frame; nothing hands the model over,
// so the effect has to find it by itself.
class AeroplaneEffectsTest : public skyrun_test::EngineTest {
protected:
    void SetUp() override {
        add_scene_code("Fx", [](engine::Scene&) {});
        load("Fx");
        plane_ = &scene().create_object("Aeroplane");
        flight_ = &plane_->add_component<FakeFlight>();
    }
    // Names may repeat: the control surface test makes three children called Part and tells them
    // apart by pointer.
    engine::GameObject& Child(const std::string& name) { return scene().create_object(name, plane_); }

    engine::GameObject* plane_ = nullptr;
    FakeFlight* flight_ = nullptr;
};

TEST_F(AeroplaneEffectsTest, ThePropellerSpinsWithEnginePower) {
    auto& prop = Child("Propeller");
    auto& fx = plane_->add_component<engine::AeroplanePropeller>();
    fx.propeller = &prop;
    fx.max_rpm = 600;  // 10 turns a second at full power
    // A frame at zero power fixes the starting point: the blade is still unturned, so the angle
    // measured after the next frame is that frame's turn alone.
    frame();
    EXPECT_EQ(fx.rpm(), 0);
    EXPECT_NEAR(engine::angle_between(prop.transform().local_rotation(), engine::quat(1, 0, 0, 0)), 0, 1e-3);

    flight_->power_ = 10;  // a quarter: 2.5 turns a second = 15 degrees a frame at 60 fps
    frame();
    EXPECT_NEAR(fx.rpm(), 150, 1e-3);
    EXPECT_NEAR(engine::angle_between(prop.transform().local_rotation(), engine::quat(1, 0, 0, 0)), 15, 1e-2);
    // About its own forward axis: the forward stays put.
    EXPECT_NEAR(glm::length(prop.transform().forward() - vec3(0, 0, 1)), 0, 1e-5);
}

TEST_F(AeroplaneEffectsTest, TheEngineSoundFollowsTheThrottle) {
    auto& src = plane_->add_component<engine::AudioSource>();
    src.clip = engine::AudioClip{"engine"};
    auto& fx = plane_->add_component<engine::AeroplaneAudio>();
    // The test neither starts the source nor sets loop, so after one frame both are the effect's
    // doing.
    frame();
    EXPECT_TRUE(src.is_playing());
    EXPECT_TRUE(src.loop);
    EXPECT_NEAR(src.pitch, fx.min_pitch, 1e-6);
    EXPECT_NEAR(src.volume, fx.min_volume, 1e-6);
    flight_->throttle_ = 1;
    frame();
    EXPECT_NEAR(src.pitch, fx.max_pitch, 1e-6);
    EXPECT_NEAR(src.volume, fx.max_volume, 1e-6);
    flight_->throttle_ = 0.5f;
    frame();
    EXPECT_NEAR(src.pitch, (fx.min_pitch + fx.max_pitch) / 2, 1e-6);
}

TEST_F(AeroplaneEffectsTest, ControlSurfacesTurnByTheirInputs) {
    struct Row {
        engine::ControlSurfaceType type;
        vec3 axis;
        // A pointer to member lets the loop below set whichever input belongs to the row.
        float FakeFlight::*input;
    };
    const Row rows[] = {
        {engine::ControlSurfaceType::Aileron, vec3(1, 0, 0), &FakeFlight::roll_},
        {engine::ControlSurfaceType::Elevator, vec3(1, 0, 0), &FakeFlight::pitch_},
        {engine::ControlSurfaceType::Rudder, vec3(0, 1, 0), &FakeFlight::yaw_},
    };
    auto& fx = plane_->add_component<engine::AeroplaneControlSurfaces>();
    fx.smoothing = 1000;  // reach the deflection in one frame
    for (const Row& r : rows) {
        auto& part = Child("Part");
        fx.surfaces.push_back(engine::ControlSurface{&part, r.type, 20, r.axis});
    }
    frame();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        // Clearing all three first leaves one input at a time. The checks then show that its own
        // surface turns by 0.5 * 20 = 10 degrees, that the others ignore it, and that the surface
        // moved in the last round is back at zero.
        flight_->roll_ = flight_->pitch_ = flight_->yaw_ = 0;
        flight_->*rows[i].input = 0.5f;
        frame();
        for (size_t j = 0; j < std::size(rows); ++j) {
            const float expected = i == j ? 10.0f : 0.0f;
            EXPECT_NEAR(fx.deflection(j), expected, 1e-4);
            const auto& part = *fx.surfaces[j].part;
            // deflection() is the effect's own reading; this checks that the part itself was
            // turned by as much.
            EXPECT_NEAR(engine::angle_between(part.transform().local_rotation(), engine::quat(1, 0, 0, 0)),
                        expected, 1e-2);
        }
    }
    // Auto-levelled inputs beyond full deflection stop at the part's limit.
    flight_->roll_ = flight_->pitch_ = flight_->yaw_ = 0;
    // Without the limit this would ask for -3 * 20 = -60 degrees.
    flight_->roll_ = -3;
    frame();
    EXPECT_NEAR(fx.deflection(0), -20, 1e-4);
}

TEST_F(AeroplaneEffectsTest, TheGearComesUpAboveItsAltitudeAndDownBelow) {
    auto& gear = Child("Gear");
    auto& fx = plane_->add_component<engine::AeroplaneLandingGear>();
    fx.gear = &gear;
    fx.raise_altitude = 40;
    // The order matters, as each row starts from the state the last one left. 40 comes twice with
    // different answers: still down on the way up, still up on the way back. The gear changes only
    // by 41 or 39, so it does not flap at the limit.
    const struct {
        float altitude;
        bool down;
    } steps[] = {{0, true}, {40, true}, {41, false}, {100, false}, {40, false}, {39, true}, {5, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.altitude);
        flight_->altitude_ = s.altitude;
        frame();
        EXPECT_EQ(fx.gear_down(), s.down);
        EXPECT_EQ(gear.active_self(), s.down);
    }
}

TEST_F(AeroplaneEffectsTest, AnAnimatedGearPlaysItsClipsInsteadOfHiding) {
    auto& gear = Child("Gear");
    auto& anim = gear.add_component<engine::Animation>();
    auto& fx = plane_->add_component<engine::AeroplaneLandingGear>();
    fx.gear = &gear;
    fx.raise_clip = engine::AnimationClip{"GearUp"};
    fx.lower_clip = engine::AnimationClip{"GearDown"};
    flight_->altitude_ = 100;
    frame();
    // A switched-off object could not show its clip, so here the gear stays active.
    EXPECT_TRUE(gear.active_self());
    EXPECT_EQ(anim.clip.name, "GearUp");
    EXPECT_TRUE(anim.is_playing());
    flight_->altitude_ = 1;
    frame();
    EXPECT_EQ(anim.clip.name, "GearDown");
}

TEST_F(AeroplaneEffectsTest, EffectsOnAChildReadTheAeroplaneAbove) {
    auto& body = Child("Body");
    auto& prop = scene().create_object("Propeller", &body);
    auto& fx = body.add_component<engine::AeroplanePropeller>();
    fx.propeller = &prop;
    // Full power against the fake's maximum of 40, so the rpm must equal max_rpm whatever its
    // default is. The effect sits on Body, one level below the model, so it must look up through
    // its parents.
    flight_->power_ = 40;
    frame();
    EXPECT_NEAR(fx.rpm(), fx.max_rpm, 1e-3);
}

}  // namespace
