// The aeroplane: its flight model, its input script, and the game hooks around it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/mini_map.h"
#include "engine/physics/physics.h"
#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "progress/GameManager.h"
#include "vehicle_fixture.h"
#include "vehicles/AeroplanLevelsScr.h"
#include "vehicles/AeroplaneController.h"
#include "vehicles/AeroplaneUserControl4Axis.h"

namespace vehicles_test {
namespace {

using engine::vec3;

constexpr float kPi = engine::kPi;

// Calls Move every physics step with set inputs, then reads what it left.
class Pilot : public engine::Component {
public:
    // Must be set before the first physics step, because on_physics_step uses it without a check.
    AeroplaneController* plane = nullptr;
    float roll = 0, pitch = 0, yaw = 0, throttle = 0;
    bool brakes = false;
    // Copied inside the step straight after Move, so the tests see what Move asked for before the
    // rest of the step runs.
    vec3 force{0.0f};
    float drag = 0, angular_drag = 0;
    void on_physics_step() override {
        // Move has to come first: reading the body before it would pick up drag and force from
        // before this step's inputs.
        plane->Move(roll, pitch, yaw, throttle, brakes);
        auto* rb = plane->get_component<engine::Rigidbody>();
        force = rb->pending_force();
        drag = rb->drag;
        angular_drag = rb->angular_drag;
    }
};

class AeroplaneTest : public VehicleTest {
protected:
    // An aeroplane floating in empty space, facing +z.
    void Build(vec3 euler = vec3(0.0f), vec3 velocity = vec3(0.0f), float drag = 0, bool with_pilot = true) {
        auto& go = Make("Aeroplane");
        go.transform().set_euler_angles(euler);
        body = &FloatingBody(go, 1);
        // Both drags are set before the controller is added, because the tests expect it to scale
        // up from the body's own values.
        body->drag = drag;
        body->angular_drag = 0.05f;
        body->set_velocity(velocity);
        plane = &go.add_component<AeroplaneController>();
        // The input and game tests leave the pilot out, so its fixed inputs never reach Move
        // there.
        if (with_pilot) {
            pilot = &Make("Pilot").add_component<Pilot>();
            pilot->plane = plane;
        }
    }
    // These point at components that belong to the scene. Table tests call Fresh and then Build
    // for every row, which sets the pointers again; a pointer kept from an earlier row must not be
    // used.
    engine::Rigidbody* body = nullptr;
    AeroplaneController* plane = nullptr;
    Pilot* pilot = nullptr;
};

TEST_F(AeroplaneTest, LiftFadesWithForwardSpeedAndIsGoneAt300) {
    struct Row {
        float speed, lift;
    };
    // speed² × 0.002 × (1 − speed / 300), with the nose along the velocity.
    const Row rows[] = {{0, 0}, {75, 8.4375f}, {150, 22.5f}, {299, 0.5962f}, {300, 0}, {450, 0}};
    // At 75 the lift is 5625 × 0.002 × 0.75 = 8.4375. At 450 the formula alone would give -202.5,
    // so the expected 0 shows that the fade stops at zero and never pushes the aeroplane down.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.speed);
        Fresh();
        Build(vec3(0.0f), vec3(0, 0, r.speed));
        Step();
        EXPECT_NEAR(plane->ForwardSpeed(), r.speed, 1e-3);
        EXPECT_NEAR(pilot->force.y, r.lift, 1e-3);
        EXPECT_NEAR(pilot->force.x, 0, 1e-4);
        EXPECT_NEAR(pilot->force.z, 0, 1e-4);  // no throttle, no thrust
    }
}

TEST_F(AeroplaneTest, LiftOnlyCountsTheShareOfVelocityAlongTheNose) {
    // Sliding sideways: nothing along the nose, so no lift, no forward speed, no controls.
    Build(vec3(0.0f), vec3(150, 0, 0));
    // A full roll input, so that the zero torque below means the controls have no grip and not
    // that nobody touched them.
    pilot->roll = 1;
    Step();
    EXPECT_EQ(plane->ForwardSpeed(), 0);
    EXPECT_NEAR(plane->AeroFactor(), 0, 1e-6);
    EXPECT_NEAR(glm::length(pilot->force), 0, 1e-4);
    EXPECT_NEAR(glm::length(body->pending_torque()), 0, 1e-4);
}

TEST_F(AeroplaneTest, AirBrakesTripleTheDrag) {
    struct Row {
        float base, speed;
        bool brakes;
        float drag;
    };
    // The expected drag is the base plus 0.001 × speed, tripled as a whole by the brakes: 0.2 +
    // 0.05 = 0.25, or 0.75 with brakes. The last row has no speed and shows that the base is
    // tripled too.
    const Row rows[] = {
        {0, 100, false, 0.1f}, {0, 100, true, 0.3f}, {0.2f, 50, false, 0.25f}, {0.2f, 50, true, 0.75f},
        {0.2f, 0, true, 0.6f},
    };
    for (const Row& r : rows) {
        // Adding 1000 marks the rows with brakes, so 1100 in a failure means speed 100 with brakes
        // on.
        SCOPED_TRACE(r.speed + (r.brakes ? 1000 : 0));
        Fresh();
        Build(vec3(0.0f), vec3(0, 0, r.speed), r.base);
        pilot->brakes = r.brakes;
        Step();
        EXPECT_NEAR(pilot->drag, r.drag, 1e-5);
        EXPECT_TRUE(plane->AirBrakes() == r.brakes);
        // Angular drag grows with forward speed from the body's own value.
        EXPECT_NEAR(pilot->angular_drag, 0.05f * r.speed, 1e-4);
    }
}

TEST_F(AeroplaneTest, ThrottleRisesFrom0To1In6_7SecondsAtHalfInput) {
    Build();
    // Half input moves the throttle by 0.5 × 0.3 = 0.15 a second, which gives 0.99 after 6.6
    // seconds.
    pilot->throttle = 0.5f;
    run(6.6);
    EXPECT_NEAR(plane->Throttle(), 0.99f, 0.002f);
    EXPECT_LT(plane->Throttle(), 1.0f);
    run(0.1);
    // The sum would now be 1.005, so an exact 1 shows the cap at work, and full throttle gives the
    // full engine power of 40.
    EXPECT_EQ(plane->Throttle(), 1.0f);
    EXPECT_EQ(plane->EnginePower(), 40.0f);
    run(3.0);
    EXPECT_EQ(plane->Throttle(), 1.0f);
    pilot->throttle = -0.5f;
    // Two seconds at -0.15 take 1 down to 0.7. The full negative input after that would reach
    // -0.2, and the throttle must stop at exactly 0.
    run(2.0);
    EXPECT_NEAR(plane->Throttle(), 0.7f, 0.002f);
    pilot->throttle = -1;  // 0.3 a second
    run(3.0);
    EXPECT_EQ(plane->Throttle(), 0.0f);
    pilot->throttle = 25;  // clamped to 1
    run(1.0);
    // Without the clamp an input of 25 would fill the throttle at once; clamped to 1, it gives 0.3
    // in the second.
    EXPECT_NEAR(plane->Throttle(), 0.3f, 0.002f);
}

TEST_F(AeroplaneTest, AnImmobilisedThrottleFalls0_15ASecondWhateverTheInput) {
    Build();
    pilot->throttle = 1;
    // Four seconds at 0.3 would make 1.2, so the throttle is surely at its cap before the engine
    // is immobilised.
    run(4.0);
    ASSERT_EQ(plane->Throttle(), 1.0f);
    plane->Immobilize();
    // The pilot still holds full throttle, yet the value falls by 2 × 0.15 to 0.7.
    run(2.0);
    EXPECT_NEAR(plane->Throttle(), 0.7f, 0.002f);
    plane->Reset();
    run(0.5);
    // Reset gives control back but does not restart the throttle: it climbs from 0.7 by 0.5 × 0.3
    // to 0.85.
    EXPECT_NEAR(plane->Throttle(), 0.85f, 0.002f);
}

TEST_F(AeroplaneTest, BankAndPitchAnglesAreRead) {
    struct Row {
        vec3 euler;
        float roll, pitch;  // radians
    };
    // Positive bank = right wing down; positive pitch = nose down.
    const Row rows[] = {
        {{0, 0, 0}, 0, 0},
        {{0, 0, -30}, kPi / 6, 0},
        {{0, 0, 45}, -kPi / 4, 0},
        {{10, 0, 0}, 0, 10 * kPi / 180},
        {{-20, 135, 0}, 0, -20 * kPi / 180},
    };
    for (const Row& r : rows) {
        // Packs two angles into one number for the failure message: x in the thousands, z in the
        // rest.
        SCOPED_TRACE(r.euler.x * 1000 + r.euler.z);
        Fresh();
        Build(r.euler);
        Step();
        EXPECT_NEAR(plane->RollAngle(), r.roll, 1e-4);
        EXPECT_NEAR(plane->PitchAngle(), r.pitch, 1e-4);
    }
}

TEST_F(AeroplaneTest, PointingStraightUpKeepsTheLastAngles) {
    Build(vec3(10, 0, -30));
    Step();
    const float roll = plane->RollAngle(), pitch = plane->PitchAngle();
    // A loose check that the starting bank is well away from zero; otherwise angles that were
    // reset to zero would pass as kept.
    ASSERT_NEAR(roll, 0.55f, 0.1f);
    // With the nose vertical there is no horizontal heading to measure bank and pitch against. The
    // old angles must stay exactly as they were, because a jump here would feed straight into the
    // levelling.
    body->set_rotation(engine::euler_to_quat(vec3(-90, 0, 0)));
    Step();
    EXPECT_NEAR(body->transform().forward().y, 1.0f, 1e-5);
    EXPECT_EQ(plane->RollAngle(), roll);
    EXPECT_EQ(plane->PitchAngle(), pitch);
    body->set_rotation(engine::euler_to_quat(vec3(90, 40, 0)));  // straight down
    Step();
    EXPECT_EQ(plane->RollAngle(), roll);
    EXPECT_EQ(plane->PitchAngle(), pitch);
}

TEST_F(AeroplaneTest, WithoutStickInputTheModelLevelsItself) {
    struct Row {
        vec3 euler;
        float roll_in, pitch_in;
    };
    const float bank = kPi / 6;
    // For 30 degrees the sizes are 0.2 × 0.524 = 0.105 of roll and 0.5 × 0.25 = 0.125 of pitch.
    // The roll changes sign with the side of the bank, but the pitch pulls the nose up on both
    // sides because the sine is squared.
    const Row rows[] = {
        // Banked 30° right: roll back by 0.2 × bank, and nose up by 0.5 × sin²(bank).
        {{0, 0, -30}, -0.2f * bank, -0.5f * std::sin(bank) * std::sin(bank)},
        {{0, 0, 30}, 0.2f * bank, -0.5f * std::sin(bank) * std::sin(bank)},
        // Nose 10° down: pitch back up by 0.2 × the angle.
        {{10, 0, 0}, 0, -0.2f * 10 * kPi / 180},
        {{0, 0, 0}, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.euler.x * 1000 + r.euler.z);
        Fresh();
        Build(r.euler);
        Step();
        // The pilot's sticks are all at zero, so what RollInput and PitchInput return here is the
        // model's own correction put in their place.
        EXPECT_NEAR(plane->RollInput(), r.roll_in, 1e-5);
        EXPECT_NEAR(plane->PitchInput(), r.pitch_in, 1e-5);
    }
}

TEST_F(AeroplaneTest, StickInputIsClampedAndNotLevelled) {
    // Banked on purpose: in level flight there would be nothing to correct, and the test could not
    // tell whether levelling was skipped.
    Build(vec3(0, 0, -30));
    pilot->roll = 3;
    pilot->pitch = -0.4f;
    pilot->yaw = -7;
    pilot->throttle = 2;
    Step();
    EXPECT_EQ(plane->RollInput(), 1.0f);
    // A value inside the range must come through exactly, with no levelling added for the bank.
    EXPECT_EQ(plane->PitchInput(), -0.4f);
    EXPECT_EQ(plane->YawInput(), -1.0f);
    EXPECT_EQ(plane->ThrottleInput(), 1.0f);
}

TEST_F(AeroplaneTest, ControlsTurnTheAeroplaneOnlyWhenItFliesForward) {
    struct Row {
        const char* what;
        float roll, pitch, yaw;
        vec3 axis;  // in the aeroplane's axes, the sign of the turn
    };
    const Row rows[] = {
        {"pitch input noses down", 0, 0.5f, 0, {1, 0, 0}},
        {"yaw input turns right", 0, 0, 0.5f, {0, 1, 0}},
        {"roll input rolls right", 0.5f, 0, 0, {0, 0, -1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        // Speed along the nose is what gives the controls their grip; without it all three rows
        // would give no turn.
        Build(vec3(0.0f), vec3(0, 0, 50));
        obj("Aeroplane").add_component<engine::BoxCollider>();
        pilot->roll = r.roll;
        pilot->pitch = r.pitch;
        pilot->yaw = r.yaw;
        // An input of exactly zero switches the levelling on. A millionth counts as stick input
        // but is too small to turn the aeroplane noticeably.
        if (r.pitch == 0) pilot->pitch = 1e-6f;  // keep the auto-level out of the way
        if (r.roll == 0) pilot->roll = 1e-6f;
        Step();
        // The angular velocity is in world axes; the inverse rotation turns it into the
        // aeroplane's own, where the table's axes apply.
        const vec3 t = glm::inverse(body->rotation()) * body->angular_velocity();
        // Only the direction of the turn is checked, so the strength of the controls can be tuned
        // without breaking this test.
        EXPECT_GT(glm::dot(t, r.axis), 0.0f);
    }
}

TEST_F(AeroplaneTest, TheVelocityIsPulledTowardsTheNose) {
    // Flying 30° off the nose: the velocity turns towards it and the nose towards the
    // velocity, keeping the speed along the nose.
    Build(vec3(0.0f), vec3(50 * std::sin(kPi / 6), 0, 50 * std::cos(kPi / 6)));
    // The starting velocity is (25, 0, 43.3), 50 in size and 30 degrees to the right of the nose.
    Step();
    const vec3 v = body->velocity();
    const float angle_after = std::acos(glm::dot(glm::normalize(v), body->transform().forward()));
    // One step must close the angle by more than 0.05 radians, about 3 degrees. Both the velocity
    // and the nose are read after the step, since both move.
    EXPECT_LT(angle_after, kPi / 6 - 0.05f);
    // The share along the nose is squared: cos 30° is 0.866, and its square is 0.75.
    EXPECT_NEAR(plane->AeroFactor(), 0.75f, 1e-4);
}

TEST_F(AeroplaneTest, AltitudeIsTheHeightAboveTheGroundBelowOrTheWorldHeight) {
    Build();
    body->transform().set_position(vec3(0, 40, 0));
    Step();
    // Nothing lies below yet, so the altitude falls back to the world height of 40.
    EXPECT_NEAR(plane->Altitude(), 40, 1e-4);
    auto& ground = Make("Ground");
    ground.transform().set_position(vec3(0, 5, 0));
    ground.add_component<engine::BoxCollider>().size = vec3(100, 2, 100);  // top at 6
    Step();
    // The ground's top is at 5 + 1 = 6, which leaves 40 - 6 = 34.
    EXPECT_NEAR(plane->Altitude(), 34, 1e-3);
    // A layer left out of ray casts by default is not ground.
    ground.layer = engine::kIgnoreRaycastLayer;
    Step();
    // With its only ground ignored, the aeroplane is back to reading its world height.
    EXPECT_NEAR(plane->Altitude(), 40, 1e-3);
}

// --- the input script -------------------------------------------------------------------

class AeroplaneInputTest : public AeroplaneTest {
protected:
    // Builds the aeroplane without a Pilot, so the input script is the only one to call Move; two
    // callers would overwrite each other's inputs.
    void BuildWithControls(vec3 euler = vec3(0.0f)) {
        Build(euler, vec3(0.0f), 0, false);
        auto& bar = Make("Throttle");
        scroll = &bar.add_component<engine::Scrollbar>();
        controls = &obj("Aeroplane").add_component<AeroplaneUserControl4Axis>();
        // Linked by hand because no scene file does it here, and before the first step runs the
        // script.
        controls->scroll = scroll;
    }
    engine::Scrollbar* scroll = nullptr;
    AeroplaneUserControl4Axis* controls = nullptr;
};

TEST_F(AeroplaneInputTest, TheScrollbarIsAThrottleRateAroundItsMiddle) {
    BuildWithControls();
    scroll->set_value(1);
    run(6.7);
    EXPECT_EQ(plane->Throttle(), 1.0f);
    // The throttle input is the bar's value minus 0.5, so even the top of the bar is only half
    // input, 0.15 a second, and filling takes about 6.7 seconds.
    EXPECT_EQ(controls->m_Throttle, 0.5f);
    scroll->set_value(0.5f);
    run(1.0);
    EXPECT_EQ(plane->Throttle(), 1.0f);
    // The middle of the bar means no change, not half power: the throttle stays at 1.
    EXPECT_EQ(plane->ThrottleInput(), 0.0f);
    scroll->set_value(0);
    run(1.0);
    // The bottom of the bar gives -0.5, which takes off 0.15 in one second.
    EXPECT_NEAR(plane->Throttle(), 0.85f, 0.002f);
}

TEST_F(AeroplaneInputTest, AReleasedStickAsksToLevelTheWings) {
    BuildWithControls(vec3(0, 0, -30));
    Step(2);  // the second step reads the bank the first one found
    // The script asks for the whole bank angle back, -0.524, well above the 0.105 that the model's
    // own levelling would give.
    EXPECT_NEAR(plane->RollInput(), -kPi / 6, 1e-4);
}

TEST_F(AeroplaneInputTest, TheStickAsksForABankAngleAndYawIsScaled) {
    BuildWithControls();
    In().set_axis("Mouse X", 0.5f);   // 40° of bank
    In().set_axis("Mouse Y", -1);     // 80° nose up: more than a full input
    In().set_axis("Horizontal", 0.3f);
    In().set_button("Fire1", true);
    Step();
    // The aeroplane is level, so the whole 40 degrees is still missing and goes in as radians,
    // about 0.698.
    EXPECT_NEAR(plane->RollInput(), 40 * kPi / 180, 1e-4);
    EXPECT_EQ(plane->PitchInput(), -1.0f);
    // The yaw axis is doubled: 0.3 becomes 0.6. The later 0.8 would become 1.6, which the
    // aeroplane cuts to 1.
    EXPECT_NEAR(controls->m_Yaw, 0.6f, 1e-6);
    EXPECT_NEAR(plane->YawInput(), 0.6f, 1e-6);
    EXPECT_TRUE(plane->AirBrakes());
    In().set_axis("Horizontal", 0.8f);
    Step();
    EXPECT_EQ(plane->YawInput(), 1.0f);
}

// --- game hooks -------------------------------------------------------------------------

class AeroplaneGameTest : public AeroplaneTest {
protected:
    void BuildForGame() {
        Build(vec3(0.0f), vec3(0.0f), 0, false);
        auto& go = obj("Aeroplane");
        // A trigger reports what it overlaps without being pushed, so the aeroplane can pass
        // through rings and rocks while the controller reacts to them.
        go.add_component<engine::BoxCollider>().is_trigger = true;
        auto& visible = Make("Body", &go);
        auto& bang = Make("BigBang", &go);
        // Starts hidden, so that finding it active later proves the crash switched it on.
        bang.set_active(false);
        auto& hint = Make("Hint");
        label = &Make("Score").add_component<engine::Text>();
        plane->Plane = &visible;
        plane->BigBang = &bang;
        plane->DecreaseSpeedinstructionBox = &hint;
        plane->Points = label;
    }
    // Places a tagged box. The tag decides how the controller reacts to it; the name is only for
    // looking the object up.
    engine::GameObject& Thing(const std::string& name, const std::string& tag, vec3 at) {
        auto& g = Make(name);
        g.tag = tag;
        g.transform().set_position(at);
        g.add_component<engine::BoxCollider>();
        return g;
    }
    engine::Text* label = nullptr;
};

TEST_F(AeroplaneGameTest, TwoRingsInOneStepAdd20AndTheLabelShowsItAtOnce) {
    BuildForGame();
    // The score is static and carries over from test to test, so only differences from this value
    // can be checked.
    const int before = AeroplaneController::points;
    // Lets the controller start before any ring exists: it fills in the label and hides the hint.
    frame();
    EXPECT_EQ(label->text, std::to_string(before));
    EXPECT_FALSE(active("Hint"));  // hidden at start
    // Both rings overlap the aeroplane from the start, so both contacts come in the same step and
    // each must add its 10.
    Thing("Ring1", "Ring", vec3(0, 0, 0.2f));
    Thing("Ring2", "Ring", vec3(0.2f, 0, 0));
    Step();
    EXPECT_EQ(AeroplaneController::points, before + 20);
    EXPECT_EQ(label->text, std::to_string(before + 20));
    EXPECT_FALSE(active("Ring1"));
    EXPECT_FALSE(active("Ring2"));
    EXPECT_TRUE(active("Aeroplane/Body"));  // rings never crash the aeroplane
    // The aeroplane has not moved away, so a ring that still counted would add points during this
    // second.
    run(1.0);
    EXPECT_EQ(AeroplaneController::points, before + 20);  // each ring counts once
}

TEST_F(AeroplaneGameTest, AnObstacleSwapsTheBodyForTheExplosionAndScoresNothing) {
    BuildForGame();
    frame();
    const int before = AeroplaneController::points;
    body->set_velocity(vec3(0, 0, 10));
    Thing("Rock", "Obstacles", vec3(0, 0, 3));
    // At speed 10 the aeroplane covers about 5 in this time, enough to reach the rock at 3 and go
    // past it.
    run(0.5);
    EXPECT_FALSE(active("Aeroplane/Body"));
    EXPECT_TRUE(active("Aeroplane/BigBang"));
    EXPECT_TRUE(active("Rock"));
    EXPECT_EQ(AeroplaneController::points, before);
    EXPECT_GT(body->position().z, 3.0f);  // the body flies on
}

TEST_F(AeroplaneGameTest, LeavingASlowDownZoneHidesTheHint) {
    BuildForGame();
    frame();
    // Starting the controller hid the hint, so it is shown by hand to make the later hiding
    // visible.
    obj("Hint").set_active(true);
    auto& zone = Thing("Zone", "SpeedDownInst", vec3(0, 0, 0));
    zone.get_component<engine::BoxCollider>()->is_trigger = true;
    // Being inside the zone must not hide the hint; these steps also let the contact register,
    // without which there would be nothing to leave.
    Step(2);
    EXPECT_TRUE(active("Hint"));
    // Moving the zone away ends the contact just as flying out of it would.
    zone.transform().set_position(vec3(0, 50, 0));
    Step(2);
    EXPECT_FALSE(active("Hint"));
}

// --- the aeroplane level --------------------------------------------------------------------

class AeroplaneLevelTest : public VehicleTest {
protected:
    void BuildLevel() {
        // Starts with the car's camera and controls on and the aeroplane's off, the reverse of
        // what the script must leave. The script's fields name their objects by path, and those
        // must be found even below an inactive parent such as Fuel.
        add_scene_json("Level", R"({"objects": [
            {"name": "GameManager", "components": [{"type": "GameManager"}]},
            {"name": "CarCamera"}, {"name": "CarControls"},
            {"name": "PlaneControls", "active": false}, {"name": "PlaneCamera", "active": false},
            {"name": "Fuel", "active": false, "children": [{"name": "Gauge", "components": [{"type": "Image"}]}]},
            {"name": "Map", "components": [{"type": "MiniMap"}]},
            {"name": "Aeroplane"},
            {"name": "Levels", "components": [{"type": "AeroplanLevelsScr", "fields": {
                "HealthImage": "Fuel/Gauge", "VehCAmeraToof": "CarCamera", "ARCOntrolOn": "PlaneControls",
                "ArCamera": "PlaneCamera", "MapOBj": "Map", "VehController": "CarControls",
                "AeroplanFuel": "Fuel", "Player": "Aeroplane"}}]}]})");
        load("Level");
    }
};

TEST_F(AeroplaneLevelTest, StartSwitchesViewAndControlsToTheAeroplane) {
    BuildLevel();
    // The switch happens when the script starts, so one frame must run before anything is checked.
    frame();
    EXPECT_FALSE(active("CarCamera"));
    EXPECT_FALSE(active("CarControls"));
    EXPECT_TRUE(active("PlaneControls"));
    EXPECT_TRUE(active("PlaneCamera"));
    EXPECT_TRUE(active("Fuel"));
    auto* levels = obj("Levels").get_component<AeroplanLevelsScr>();
    ASSERT_TRUE(levels->mapScrp);
    // The scene sets only MapOBj, so the script has to find the MiniMap on that object itself and
    // then point it at the Player.
    EXPECT_EQ(levels->mapScrp.get(), obj("Map").get_component<engine::MiniMap>());
    EXPECT_EQ(levels->mapScrp->target.get(), &obj("Aeroplane"));
}

TEST_F(AeroplaneLevelTest, AFullTankEmptiesAfter100SecondsAndFailsTheLevelOnce) {
    BuildLevel();
    auto* levels = obj("Levels").get_component<AeroplanLevelsScr>();
    auto* gauge = obj("Fuel/Gauge").get_component<engine::Image>();
    run(50.0);
    // The tank loses 0.01 a second, so half is left after 50 seconds, and the gauge must show the
    // same amount.
    EXPECT_NEAR(levels->health, 0.5f, 0.001f);
    EXPECT_NEAR(gauge->fill_amount(), 0.5f, 0.001f);
    run(49.9);
    // After 99.9 seconds about 0.001 is left, and the level must not have failed yet.
    EXPECT_GT(levels->health, 0.0f);
    EXPECT_FALSE(logged("Game Over Fun"));
    run(0.2);
    // The time is now 100.1 seconds, so the level must stop at exactly 0 and not go below it.
    EXPECT_EQ(levels->health, 0.0f);
    EXPECT_EQ(gauge->fill_amount(), 0.0f);
    EXPECT_EQ(count_logged("Game Over Fun"), 1);
    EXPECT_TRUE(GameManager::instance->isOver);
    // The tank stays empty in every later frame, and none of those may fail the level again.
    run(5.0);
    EXPECT_EQ(levels->health, 0.0f);
    EXPECT_EQ(count_logged("Game Over Fun"), 1);
}

TEST_F(AeroplaneLevelTest, WithoutALevelControllerAnEmptyTankDoesNothingElse) {
    // No GameManager and none of the object fields are set, so the script has to cope with each
    // link being empty. At 0.01 a second, 0.001 of fuel lasts a tenth of a second, so the
    // one-second run goes well past empty.
    add_scene_json("Bare", R"({"objects": [{"name": "Levels", "components": [
        {"type": "AeroplanLevelsScr", "fields": {"health": 0.001}}]}]})");
    load("Bare");
    run(1.0);
    EXPECT_EQ(obj("Levels").get_component<AeroplanLevelsScr>()->health, 0.0f);
    EXPECT_FALSE(logged("Game Over Fun"));
}

}  // namespace
}  // namespace vehicles_test
