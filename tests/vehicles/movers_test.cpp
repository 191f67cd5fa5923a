// Small movers and utility scripts: spinners, the rock pusher, pointers, the fail trigger,
// slow-motion keys, the walking follower, and the aeroplane's water effects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_loader.h"
#include "engine/fx/animation.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/ui/slider.h"
#include "progress/GameManager.h"
#include "vehicle_fixture.h"
#include "vehicles/ArrowPointing.h"
#include "vehicles/KeyPressPaused.h"
#include "vehicles/PatharMaar.h"
#include "vehicles/PlaneBodyDetectWaterToExplode.h"
#include "vehicles/PlaneController.h"
#include "vehicles/PlayerCollider.h"
#include "vehicles/PlayerFollower.h"
#include "vehicles/Ponit.h"
#include "vehicles/WaterSplashEnableDisable.h"
#include "vehicles/WheelMover.h"
#include "vehicles/WingRotator.h"

namespace vehicles_test {
namespace {

using engine::quat;
using engine::vec3;

// Drives small movement and utility scripts through whole engine frames and compares the
// transforms, velocities, log lines and flags they leave with figures worked out here. A test
// builds its objects by hand or from JSON, sets the script fields, then runs frames; fields are
// set first because a script starts in its first frame. Table tests that rebuild per row call
// Fresh(), which reloads the empty scene, so component references from the row before must not be
// used again. The later fixtures add a builder that has to run before the pointers they hold mean
// anything. Keys and axes go in ahead of the frame that reads them.
class MoversTest : public VehicleTest {};

// --- spinners ----------------------------------------------------------------------------

TEST_F(MoversTest, WheelMoverTurnsAboutItsOwnAxesInOrderEveryFrame) {
    struct Row {
        bool x, y, z;
        float direction;
    };
    const Row rows[] = {{true, false, false, 1}, {false, true, false, -1}, {true, false, true, 1},
                        {true, true, true, 1}, {false, false, false, 1}};
    for (const Row& r : rows) {
        // The trace number spells the three flags as digits: X and Z without Y shows as 101.
        SCOPED_TRACE(r.x * 100 + r.y * 10 + r.z);
        Fresh();
        auto& go = Make("Wheel");
        // The starting yaw keeps the wheel's own axes apart from the world's; from an unturned
        // start, a first turn about either would look the same.
        go.transform().set_euler_angles(vec3(0, 30, 0));
        auto& w = go.add_component<WheelMover>();
        w.X = r.x;
        w.Y = r.y;
        w.Z = r.z;
        w.direction = r.direction;
        w.turnSpeed = 7;
        // Taken before the frames run, so the loop below can replay the same turns from the same
        // start.
        quat expected = go.transform().rotation();
        frames(3);
        const float a = 7 * r.direction;
        for (int i = 0; i < 3; ++i) {
            // Multiplying on the right turns about the wheel's own axis as it stands after the
            // turns before it. Rotations do not commute, so X, Y, Z must keep this order; the row
            // with three flags set depends on it.
            if (r.x) expected = expected * engine::angle_axis(a, engine::kRight);
            if (r.y) expected = expected * engine::angle_axis(a, engine::kUp);
            if (r.z) expected = expected * engine::angle_axis(a, engine::kForward);
        }
        EXPECT_TRUE(SameRotation(go.transform().rotation(), expected));
    }
}

// One frame is a hundred times longer than the other, yet both must turn the fan equally. The 20
// is two frames of 10 degrees, from the script's default speed and direction, so changing those
// defaults changes this figure.
TEST_F(MoversTest, WheelMoverIsPerFrameNotPerSecond) {
    auto& w = Make("Fan").add_component<WheelMover>();
    w.Y = true;
    frame(0.1);
    frame(0.001);
    EXPECT_NEAR(obj("Fan").transform().euler_angles().y, 20, 1e-3);
}

TEST_F(MoversTest, WingRotatorSpinsByDegreesPerSecondOfGameTime) {
    auto& go = Make("Rotor");
    auto& w = go.add_component<WingRotator>();
    w.rotationAngle = vec3(0, 2, 0);  // any length: only the axis counts
    w.rotationSpeed = 45;
    run(1.0);
    EXPECT_NEAR(go.transform().euler_angles().y, 45, 0.01f);
    // With the scale at zero game time stands still, so another second must add nothing; a script
    // reading real time would reach 90.
    eng().set_time_scale(0);
    run(1.0);
    EXPECT_NEAR(go.transform().euler_angles().y, 45, 0.01f);
}

// --- the rock -----------------------------------------------------------------------------

TEST_F(MoversTest, PatharMaarPushesDownWithAnImpulseAtStartAndEveryFrame) {
    auto& rock = Make("Rock");
    // Without gravity or drag the velocity is simply the sum of the pushes.
    auto& rb = FloatingBody(rock, 2);
    rock.add_component<PatharMaar>().force = 1;
    frame();  // start and first frame: two pushes of 1 on a mass of 2
    EXPECT_NEAR(rb.velocity().y, -1.0f, 1e-5);
    frames(3);
    // Three more pushes of 1 / 2 each: -1.0 - 1.5 = -2.5.
    EXPECT_NEAR(rb.velocity().y, -2.5f, 1e-5);
    EXPECT_NEAR(rb.velocity().x, 0, 1e-6);
}

TEST_F(MoversTest, PonitClearsItsFlagAtStart) {
    auto& p = Make("Marker").add_component<Ponit>();
    // Set before the first frame, so a start that left the flag alone would be noticed.
    p.Assigned = true;
    frame();
    EXPECT_FALSE(p.Assigned);
}

// --- the pointer -------------------------------------------------------------------------

TEST_F(MoversTest, ArrowTurnsAThirdOfTheWayOnlyWithinRange) {
    struct Row {
        vec3 destination;
        float yaw_after_one_frame;
    };
    // Range is measured in three dimensions but the turn is about the vertical alone. (50, 40, 0)
    // is about 64 away, and with the height dropped it lies 90° to the side, hence 27. The target
    // behind would give 54 if range were ignored.
    const Row rows[] = {
        {{99, 0, 0}, 27},          // 30 % of 90°
        {{50, 40, 0}, 27},         // height is ignored
        {{100, 0, 0}, 0},          // exactly 100: out of range
        {{0, 0, -150}, 0},         // far away
        {{60, 80, 0.001f}, 0},     // 100 away through the height, too
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.destination.x);
        Fresh();
        auto& dest = Make("Dest");
        dest.transform().set_position(r.destination);
        auto& arrow = Make("Arrow");
        arrow.add_component<ArrowPointing>().Destination = &dest;
        frame();
        // quat takes w first, so this is the identity. The angle has no sign; the side it turns to
        // is checked in the next test.
        EXPECT_NEAR(engine::angle_between(arrow.transform().rotation(), quat(1, 0, 0, 0)), r.yaw_after_one_frame,
                    0.01f);
        EXPECT_NEAR(arrow.transform().forward().y, 0, 1e-5);  // only about the vertical
    }
}

TEST_F(MoversTest, ArrowClosesOnTheDestinationFrameByFrame) {
    auto& dest = Make("Dest");
    dest.transform().set_position(vec3(-20, 0, 0));
    auto& arrow = Make("Arrow");
    arrow.add_component<ArrowPointing>().Destination = &dest;
    frames(2);
    // 90° left: 30 % then 30 % of the rest.
    EXPECT_NEAR(engine::angle_between(arrow.transform().rotation(), quat(1, 0, 0, 0)), 90 * (1 - 0.7f * 0.7f),
                0.01f);
    frames(40);
    // After 42 frames 90 * 0.7^42 degrees remain, far below the tolerance. Comparing directions
    // also proves the turn went left, which the unsigned angle above cannot.
    EXPECT_NEAR(glm::length(arrow.transform().forward() - vec3(-1, 0, 0)), 0, 1e-3);
}

// --- the fail trigger ---------------------------------------------------------------------

class PlayerColliderTest : public VehicleTest {
protected:
    // Must run before Drop(), because loading the level replaces the scene that Drop() creates
    // objects in. The wall's top face is at y = 0.5.
    void BuildLevel() {
        add_scene_json("Level", R"({"objects": [
            {"name": "GameManager", "components": [{"type": "GameManager"}]},
            {"name": "Wall", "position": [0, 0, 0], "components": [
                {"type": "BoxCollider", "fields": {"size": [10, 1, 10]}}, {"type": "PlayerCollider"}]}]})");
        load("Level");
    }
    // The body keeps its default gravity and falls onto the wall by itself. The tag is set before
    // the first frame, so it is in place when contact comes.
    engine::GameObject& Drop(const std::string& tag, vec3 at) {
        auto& g = Make("Faller");
        g.tag = tag;
        g.transform().set_position(at);
        g.add_component<engine::Rigidbody>();
        g.add_component<engine::BoxCollider>();
        return g;
    }
};

TEST_F(PlayerColliderTest, ThePlayerHittingItFailsTheLevelOnce) {
    BuildLevel();
    auto& car = Drop("Player", vec3(0, 2, 0));
    run(1.5);
    EXPECT_EQ(count_logged("Game Over Fun"), 1);
    EXPECT_TRUE(GameManager::instance->isOver);
    // Bounced off and back on: a second hit, still one ending.
    car.transform().set_position(vec3(0, 3, 0));
    run(1.5);
    // The log is not cleared between the falls, so this count of 1 covers both.
    EXPECT_EQ(count_logged("Game Over Fun"), 1);
}

TEST_F(PlayerColliderTest, AnythingElseHittingItDoesNothing) {
    BuildLevel();
    // Same height and run time as the player's first fall, so the tag is the difference that keeps
    // the level going.
    Drop("Plane", vec3(0, 2, 0));
    run(1.5);
    EXPECT_FALSE(logged("Game Over Fun"));
    EXPECT_FALSE(GameManager::instance->isOver);
}

// --- slow-motion keys ---------------------------------------------------------------------

TEST_F(MoversTest, KeyPressPausedTheFirstKeyInOrderWins) {
    using K = engine::KeyCode;
    struct Row {
        std::vector<K> keys;
        double scale;
    };
    // Precedence runs 7, 8, 9, 0. The pairs tap the weaker key first: if the first tap won,
    // {Alpha0, Alpha7} would give 1 instead of 0.
    const Row rows[] = {
        {{K::Alpha7}, 0},
        {{K::Alpha8}, 0.05},
        {{K::Alpha9}, 0.3},
        {{K::Alpha0}, 1},
        {{K::Alpha0, K::Alpha7}, 0},
        {{K::Alpha9, K::Alpha8}, 0.05},
        {{K::Alpha0, K::Alpha9}, 0.3},
        {{}, 0.7},            // nothing pressed: unchanged
        {{K::Alpha6}, 0.7},   // not one of its keys
    };
    Make("Keys").add_component<KeyPressPaused>();
    // Lets the script start before any key goes down; the one object then serves all rows.
    frame();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys.size() * 100 + r.scale * 10);
        // No key sets 0.7, so an untouched scale can be told from one that was set.
        eng().set_time_scale(0.7);
        for (K k : r.keys) Tap(k);
        frame();
        EXPECT_DOUBLE_EQ(eng().time().scale, r.scale);
        eng().set_time_scale(0.7);
        frame();  // a key held on from the frame before does not count again
        EXPECT_DOUBLE_EQ(eng().time().scale, 0.7);
    }
}

TEST_F(MoversTest, KeyPressPausedKeysComeFromTheScene) {
    add_scene_json("Keys", R"({"objects": [{"name": "Keys", "components": [
        {"type": "KeyPressPaused", "fields": {"motionSlow0": "P", "motionFast": 30}}]}]})");
    load("Keys");
    auto* k = obj("Keys").get_component<KeyPressPaused>();
    EXPECT_EQ(k->motionSlow0, engine::KeyCode::P);
    // A key may also be given as a number, which is taken as the KeyCode value itself.
    EXPECT_EQ(k->motionFast, static_cast<engine::KeyCode>(30));
    frame();
    Tap(engine::KeyCode::P);
    frame();
    // P has taken over the stopping key's role, so the scale drops to 0.
    EXPECT_EQ(eng().time().scale, 0);
}

TEST_F(MoversTest, AnUnknownKeyNameRefusesTheScene) {
    engine::Scene bad("Bad", 0);
    std::string error;
    // Calls the loader directly to see both its refusal and its message, which must quote the bad
    // name.
    EXPECT_FALSE(engine::SceneLoader::load_text(R"({"objects": [{"name": "Keys", "components": [
        {"type": "KeyPressPaused", "fields": {"motionSlow0": "Alpha77"}}]}]})",
                                                "<test>", bad, error));
    EXPECT_NE(error.find("Alpha77"), std::string::npos) << error;
}

// --- the walking follower -----------------------------------------------------------------

class FollowerTest : public VehicleTest {
protected:
    // The target stands straight ahead at the walker's own height, so `distance` is the exact
    // distance between them. No frame runs here, which leaves tests free to change fields before
    // the follower starts.
    void Build(float distance, bool ground = false) {
        if (ground) {
            auto& g = Make("Ground");
            // Half the box's height below zero, which puts its top face at y = 0.
            g.transform().set_position(vec3(0, -0.5f, 0));
            g.add_component<engine::BoxCollider>().size = vec3(200, 1, 200);
        }
        auto& target = Make("Target");
        target.transform().set_position(vec3(0, 1, distance));
        auto& walker = Make("Walker");
        walker.transform().set_position(vec3(0, 1, 0));
        cc = &walker.add_component<engine::CharacterController>();
        anim = &walker.add_component<engine::Animation>();
        follower = &walker.add_component<PlayerFollower>();
        follower->Idle = engine::AnimationClip{"Idle"};
        follower->Walk = engine::AnimationClip{"Walk"};
        follower->targetPlayer = &target;
    }
    // Borrowed from components on the Walker; reloading the scene leaves them stale until Build()
    // runs again.
    engine::CharacterController* cc = nullptr;
    engine::Animation* anim = nullptr;
    PlayerFollower* follower = nullptr;
};

TEST_F(FollowerTest, FollowsWithinRangeAndArrivesWithinThree) {
    struct Row {
        float distance;
        bool follows, near;
        const char* clip;
    };
    const Row rows[] = {
        {3, false, true, "Idle"},     // exactly 3 counts as arrived
        {2, false, true, "Idle"},
        {3.5f, true, false, "Walk"},  // within 5 but farther than 3: still walks
        {20, true, false, "Walk"},    // exactly followRange still follows
        {20.5f, false, false, "Idle"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.distance);
        Fresh();
        // Lines logged by the row before would otherwise satisfy the checks below.
        clear_log();
        Build(r.distance);
        Step();
        EXPECT_TRUE(logged("Distance: " + std::string(r.distance == 3 ? "3" : r.distance == 2 ? "2"
                                                       : r.distance == 20  ? "20"
                                                       : r.distance == 3.5f ? "3.5"
                                                                            : "20.5")));
        EXPECT_EQ(logged("InSide Outer IF"), r.follows);
        EXPECT_EQ(follower->IsNear(), r.near);
        EXPECT_EQ(anim->clip.name, r.clip);
        EXPECT_TRUE(anim->is_playing());
        // Loop belongs to idling out of range, here the 20.5 row; walking and having arrived both
        // play Once.
        EXPECT_EQ(anim->wrap_mode, r.follows || r.near ? engine::WrapMode::Once : engine::WrapMode::Loop);
    }
}

TEST_F(FollowerTest, OnceArrivedItStaysPutForGood) {
    Build(3);
    Step();
    ASSERT_TRUE(follower->IsNear());
    // 10 lies inside the range where a walker that had not arrived would follow, so only the
    // remembered arrival holds it back.
    obj("Target").transform().set_position(vec3(0, 1, 10));
    clear_log();
    const vec3 at = obj("Walker").transform().position();
    Step(10);
    EXPECT_FALSE(logged("InSide Outer IF"));
    // Exact equality covers height too: there is no ground, so even a step of falling would show.
    EXPECT_EQ(obj("Walker").transform().position(), at);
}

TEST_F(FollowerTest, OnTheGroundItTurnsToTheTargetAndWalks) {
    Build(0, true);
    // Moved before the first frame; at distance 0 the follower would count as arrived and never
    // walk.
    obj("Target").transform().set_position(vec3(15, 1, 0));
    follower->maxForwardSpeed = 0.5f;  // 5 units a second
    run(0.5);  // settle on the ground and turn
    ASSERT_TRUE(logged("Inside Inner IF"));
    const float x0 = obj("Walker").transform().position().x;
    run(1.0);
    const float x1 = obj("Walker").transform().position().x;
    // At most 2.5 units go by while settling and about 5 here, leaving some 7.5 of the 15, so it
    // cannot arrive and stop within the measured second.
    EXPECT_NEAR(x1 - x0, 5.0f, 0.5f);
    EXPECT_GT(obj("Walker").transform().forward().x, 0.99f);
}

TEST_F(FollowerTest, InTheAirItFallsWithItsGravity) {
    Build(10);
    follower->gravity = 20;
    Step(10);
    // No ground: the vertical speed only grows, 20 units/s² for 0.2 s.
    EXPECT_NEAR(follower->MoveDirection().y, -4.0f, 1e-3);
    // This line is logged when walking on the ground, as in the test above, and must be absent in
    // the air.
    EXPECT_FALSE(logged("Inside Inner IF"));
}

// --- the aeroplane's water effects --------------------------------------------------------

class WaterTest : public VehicleTest {
protected:
    void Build() {
        auto& plane = Make("Aeroplane");
        // Height 10 is clear of both the water at 0 and the rock at 30, so each contact comes from
        // a later Place().
        plane.transform().set_position(vec3(0, 10, 0));
        auto& rb = plane.add_component<engine::Rigidbody>();
        // Kinematic, so gravity does not move it and its height is whatever Place() last set.
        rb.is_kinematic = true;
        plane.add_component<engine::BoxCollider>().is_trigger = true;
        auto& s1 = Make("Spray1", &plane);
        auto& s2 = Make("Spray2", &plane);
        ps1 = &s1.add_component<engine::ParticleSystem>();
        ps2 = &s2.add_component<engine::ParticleSystem>();
        ps1->set_emission_enabled(false);
        ps2->set_emission_enabled(false);
        splash = &plane.add_component<WaterSplashEnableDisable>();
        splash->ps1 = ps1;
        splash->ps2 = ps2;
        auto& bang = Make("Bang");
        bang.set_active(false);
        auto& explode = plane.add_component<PlaneBodyDetectWaterToExplode>();
        auto& visible = Make("Visible");
        // A separate object stands in for the visible aeroplane: hiding it leaves the one carrying
        // the trigger active, so the exit from the water can still arrive.
        explode.Airplane = &visible;
        explode.BibgBang = &bang;
        auto& water = Make("Water");
        water.tag = "Water";
        water.add_component<engine::BoxCollider>().size = vec3(100, 1, 100);
        auto& rock = Make("Rock");
        rock.tag = "Obstacles";
        rock.transform().set_position(vec3(0, 30, 0));
        rock.add_component<engine::BoxCollider>();
    }
    void Place(float y) { obj("Aeroplane").transform().set_position(vec3(0, y, 0)); }
    engine::ParticleSystem* ps1 = nullptr;
    engine::ParticleSystem* ps2 = nullptr;
    WaterSplashEnableDisable* splash = nullptr;
};

TEST_F(WaterTest, SpraysRunWhileSkimmingTheWaterAndTheBodyExplodesOnTouch) {
    Build();
    Step(2);
    EXPECT_FALSE(ps1->emission_enabled());
    // The water box reaches up to y = 0.5, so the aeroplane's centre sits on its surface and the
    // boxes overlap.
    Place(0.5f);
    Step(2);
    EXPECT_TRUE(ps1->emission_enabled());
    EXPECT_TRUE(ps2->emission_enabled());
    EXPECT_FALSE(active("Visible"));
    EXPECT_TRUE(active("Bang"));
    // Staying in the water must not count as leaving it.
    EXPECT_FALSE(logged("trigger exit"));
    Place(10);
    Step(2);
    EXPECT_FALSE(ps1->emission_enabled());
    EXPECT_FALSE(ps2->emission_enabled());
    EXPECT_EQ(count_logged("trigger exit"), 1);
}

TEST_F(WaterTest, OtherTagsNeitherSprayNorExplode) {
    Build();
    Step();
    // Right on the rock, tagged Obstacles, so a contact does happen and it is the tag that must be
    // turned away, on entering and on leaving.
    Place(30);
    Step(2);
    Place(10);
    Step(2);
    EXPECT_FALSE(ps1->emission_enabled());
    EXPECT_TRUE(active("Visible"));
    EXPECT_FALSE(logged("trigger exit"));
}

TEST_F(WaterTest, LeavingTheWaterTurnsTheSpraysOffEvenIfTheyWereNeverOn) {
    Build();
    ps1->set_emission_enabled(true);  // as a new emitter comes
    Step();
    // An exit with no enter before it, as when the aeroplane starts in the water's edge.
    splash->on_trigger_exit(*obj("Water").get_component<engine::BoxCollider>());
    EXPECT_FALSE(ps1->emission_enabled());
    // This one was off from Build() while the other was switched on, so the exit must end in the
    // same state from either.
    EXPECT_FALSE(ps2->emission_enabled());
    EXPECT_EQ(count_logged("trigger exit"), 1);
}

// --- the slider plane ---------------------------------------------------------------------

TEST_F(MoversTest, PlaneControllerTurnsPerFrameAndPushesByItsLocalPosition) {
    auto& parent = Make("Parent");
    // Sets world position apart from local: pushing by world position would add 50 along x.
    parent.transform().set_position(vec3(100, 0, 0));
    auto& go = Make("Plane", &parent);
    go.transform().set_local_position(vec3(0, 0, 2));
    auto& rb = FloatingBody(go, 1);
    auto& slider = Make("Slider").add_component<engine::Slider>();
    slider.set_value(0.5f);
    auto& pc = go.add_component<PlaneController>();
    pc.rb = &rb;
    pc.slider = &slider;
    In().set_axis("Vertical", 1);
    In().set_axis("Horizontal", 0.5f);
    frame();
    // One degree of pitch and half a degree of roll against the stick.
    const quat expected = engine::euler_to_quat(vec3(1, 0, -0.5f));
    EXPECT_TRUE(SameRotation(go.transform().local_rotation(), expected));
    // A push of local position × 0.5 for the next step: 1 unit/s² along z.
    Step();
    // Local z of 2 times the slider's 0.5 is a force of 1 on a mass of 1; over one step of 0.02 s
    // that gives 0.02.
    EXPECT_NEAR(rb.velocity().z, 0.02f, 1e-4);
}

}  // namespace
}  // namespace vehicles_test
