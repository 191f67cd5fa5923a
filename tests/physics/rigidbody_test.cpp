/*
 * Checks how a Rigidbody moves under gravity, drag, forces, constraints and teleports, and how
 * colliders join or leave it when they are reparented. Most tests call body to load a scene with a
 * single sphere high above nothing, act on it, advance time with run or frame, and compare the
 * result with a value worked out by hand. Expected values are per step of kDt, so the tests count
 * on frame(kDt) making exactly one physics step, which world().steps() confirms in several places.
 * Constraint values are also tested as scene text, both readable and refused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_loader.h"
#include "engine/physics/physics.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

constexpr float kDt = 0.02f;

class RigidbodyTest : public EngineTest {
protected:
    // One body at `pos`, with a unit sphere collider, and its fields as JSON.
    Rigidbody& body(const std::string& fields, vec3 pos = {0, 100, 0}) {
        // The fields text is pasted between braces, so callers pass only the "name": value pairs;
        // an empty string leaves every field at its default.
        add_scene_json("S", R"({"objects": [{"name": "Ball", "position": [)" + std::to_string(pos.x) + "," +
                                std::to_string(pos.y) + "," + std::to_string(pos.z) +
                                R"(], "components": [{"type": "Rigidbody", "fields": {)" + fields +
                                R"(}}, {"type": "SphereCollider"}]}]})");
        load("S");
        return *obj("Ball").get_component<Rigidbody>();
    }
    PhysicsWorld& world() { return eng().subsystem<PhysicsWorld>(); }
};

TEST_F(RigidbodyTest, FreeFallFollowsHalfGTSquared) {
    Rigidbody& rb = body("");
    for (double until : {0.5, 1.0, 1.5, 2.0}) {
        // The listed times are absolute, so each pass runs only what remains since the last one.
        run(until - eng().time().now);
        const double t = world().steps() * kDt;
        const double expected = 0.5 * 9.81 * t * t;
        const double dropped = 100.0 - rb.position().y;
        // The 1% limit is tight enough to matter: moving by each step's end velocity would
        // overshoot by 0.02 / t, which is 4% at 0.5 s.
        EXPECT_NEAR(dropped, expected, 0.01 * expected) << "at t = " << t;
        EXPECT_NEAR(-rb.velocity().y, 9.81 * t, 0.01 * 9.81 * t);
    }
    EXPECT_EQ(world().steps(), 100);
}

TEST_F(RigidbodyTest, GravityOffAndKinematicBodiesDoNotFall) {
    add_scene_json("S", R"({"objects": [
        {"name": "Floating", "position": [0, 10, 0], "components": [{"type": "Rigidbody", "fields": {"use_gravity": false}}, {"type": "SphereCollider"}]},
        {"name": "Kinematic", "position": [5, 10, 0], "components": [{"type": "Rigidbody", "fields": {"is_kinematic": true}}, {"type": "BoxCollider"}]}]})");
    load("S");
    run(1.0);
    EXPECT_FLOAT_EQ(obj("Floating").transform().position().y, 10);
    EXPECT_FLOAT_EQ(obj("Kinematic").transform().position().y, 10);
    auto& k = *obj("Kinematic").get_component<Rigidbody>();
    k.add_force({0, 1000, 0}, ForceMode::Impulse);  // forces do not move a kinematic body
    frame(kDt);
    EXPECT_FLOAT_EQ(k.position().y, 10);
    // It is moved by move_position, during the next step.
    k.move_position({5, 12, 0});
    // move_position only sets a target. The next step covers the 2 units in 0.02 s, and the body
    // reports that as a velocity of 100.
    EXPECT_FLOAT_EQ(k.position().y, 10);
    frame(kDt);
    EXPECT_FLOAT_EQ(k.position().y, 12);
    EXPECT_NEAR(k.velocity().y, 2 / kDt, 1e-2);
}

TEST_F(RigidbodyTest, DragSlowsACoastingBodyByOnePlusDragDtEachStep) {
    Rigidbody& rb = body(R"("use_gravity": false, "drag": 1, "angular_drag": 1, "velocity": [10, 0, 0], "angular_velocity": [0, 4, 0])");
    // These are running totals, so the loop tops the same body up to 1, 10, then 35 steps.
    for (int n : {1, 10, 35}) {
        while (world().steps() < n) frame(kDt);
        EXPECT_NEAR(rb.velocity().x, 10 / std::pow(1 + kDt, n), 1e-4) << n;
        EXPECT_NEAR(rb.angular_velocity().y, 4 / std::pow(1 + kDt, n), 1e-4) << n;
    }
    // 35 steps of 0.02 s with drag 1 halve the speed.
    EXPECT_NEAR(rb.velocity().x, 5.0, 0.01);
    // Where it went: the sum of the per-step speeds.
    double x = 0;
    // The sum starts at k = 1 because drag slows the body before it moves in a step: that gives
    // 5.0, where starting at 0 would give 5.1.
    for (int k = 1; k <= 35; ++k) x += 10 / std::pow(1 + kDt, k) * kDt;
    EXPECT_NEAR(rb.position().x, x, 1e-3);
}

struct ForceCase {
    ForceMode mode;
    float linear_dv;   // velocity change from (4, 0, 0) on a body of mass 2, one step
    float angular_dw;  // angular velocity change from torque (0, 1, 0); sphere inertia 0.2
};

class ForceModeTest : public RigidbodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, VelocityChangeMatchesMassAndMode) {
    const ForceCase c = GetParam();
    // Angular drag is switched off so that the spin shows the torque's effect alone.
    Rigidbody& rb = body(R"("use_gravity": false, "mass": 2, "angular_drag": 0)");
    rb.add_force({4, 0, 0}, c.mode);
    rb.add_torque({0, 1, 0}, c.mode);
    frame(kDt);
    ASSERT_EQ(world().steps(), 1);
    EXPECT_NEAR(rb.velocity().x, c.linear_dv, 1e-4);
    EXPECT_NEAR(rb.angular_velocity().y, c.angular_dw, 1e-3);
    // Continuous modes end with the step; nothing more is added afterwards.
    frame(kDt);
    EXPECT_NEAR(rb.velocity().x, c.linear_dv, 1e-4);
}

// Force and Impulse divide by mass or inertia, and Force and Acceleration multiply by the step. A
// push of 4 on mass 2 thus gives 0.04, 0.08, 2 and 4 units/s, in the order listed. The sphere's
// inertia is 2/5 * 2 * 0.5 * 0.5 = 0.2.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 4.0f / 2 * kDt, 1.0f / 0.2f * kDt},
                                           ForceCase{ForceMode::Acceleration, 4.0f * kDt, 1.0f * kDt},
                                           ForceCase{ForceMode::Impulse, 4.0f / 2, 1.0f / 0.2f},
                                           ForceCase{ForceMode::VelocityChange, 4.0f, 1.0f}));

TEST_F(RigidbodyTest, ContinuousForcesGatherUntilTheNextStep) {
    Rigidbody& rb = body(R"("use_gravity": false)");
    rb.add_force({1, 0, 0});
    frame(kDt / 2);  // no step in this frame
    EXPECT_EQ(world().steps(), 0);
    rb.add_force({1, 0, 0});
    EXPECT_FLOAT_EQ(rb.pending_force().x, 2);
    frame(kDt / 2);
    EXPECT_EQ(world().steps(), 1);
    EXPECT_NEAR(rb.velocity().x, 2 * kDt, 1e-5);
    EXPECT_FLOAT_EQ(rb.pending_force().x, 0);
}

TEST_F(RigidbodyTest, RelativeForceFollowsTheBodysRotation) {
    Rigidbody& rb = body(R"("use_gravity": false)");
    rb.set_rotation(euler_to_quat({0, 90, 0}));  // nose to the right (+x)
    rb.add_relative_force({0, 0, 1}, ForceMode::VelocityChange);
    // The body's own +z now points along +x. VelocityChange shows in the velocity at once, so no
    // step is needed first.
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5);
    EXPECT_NEAR(rb.velocity().z, 0, 1e-5);
    rb.set_velocity({0, 0, 0});
    rb.set_rotation(euler_to_quat({-90, 0, 0}));  // nose up
    rb.add_relative_force({0, 0, 3});
    frame(kDt);
    EXPECT_NEAR(rb.velocity().y, 3 * kDt, 1e-4);
    EXPECT_NEAR(rb.velocity().z, 0, 1e-4);
    // Relative torque about the body's own up axis turns about world -z when nose up.
    rb.set_angular_velocity({0, 0, 0});
    rb.add_relative_torque({0, 1, 0}, ForceMode::VelocityChange);
    const vec3 w = rb.angular_velocity();
    EXPECT_NEAR(glm::length(w - rb.rotation() * vec3(0, 1, 0)), 0, 1e-4);
}

TEST_F(RigidbodyTest, ConstraintsFreezeTheirAxes) {
    Rigidbody& rb = body(R"("use_gravity": true, "constraints": ["FreezePositionX", "FreezeRotation"])");
    EXPECT_EQ(rb.constraints(), RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
    rb.add_force({5, 0, 5}, ForceMode::VelocityChange);
    rb.add_torque({1, 1, 1}, ForceMode::VelocityChange);
    run(0.5);
    EXPECT_FLOAT_EQ(rb.position().x, 0);
    // The free axis still moves: 5 units/s for 0.5 s is about 2.5 units.
    EXPECT_GT(rb.position().z, 2);
    EXPECT_LT(rb.position().y, 100);  // y still falls
    EXPECT_EQ(rb.angular_velocity(), vec3(0.0f));
    EXPECT_NEAR(angle_between(rb.rotation(), quat(1, 0, 0, 0)), 0, 1e-3);
}

TEST_F(RigidbodyTest, TheLockStopsAMovingBodyDeadAndTheReleaseFreesIt) {
    Rigidbody& rb = body(R"("velocity": [3, 0, 4], "angular_velocity": [1, 2, 3])");
    run(0.5);
    rb.set_constraints(RigidbodyConstraints::FreezeAll);
    // Setting the lock must clear both velocities at once, before a step runs.
    EXPECT_EQ(rb.velocity(), vec3(0.0f));
    EXPECT_EQ(rb.angular_velocity(), vec3(0.0f));
    const vec3 p = rb.position();
    const quat q = rb.rotation();
    rb.add_force({100, 100, 100}, ForceMode::Force);
    run(1.0);
    EXPECT_EQ(rb.position(), p);
    EXPECT_NEAR(angle_between(rb.rotation(), q), 0, 1e-4);
    rb.set_constraints(RigidbodyConstraints::None);
    run(0.5);
    // Free fall covers about 1.2 units in 0.5 s. Had the force added under the lock been kept
    // until the release, one step of it would send the body up at 2 units/s and take back about 1
    // unit, failing this check.
    EXPECT_LT(rb.position().y, p.y - 0.5f);  // falls again
}

TEST_F(RigidbodyTest, TeleportThroughTheTransformKeepsTheVelocity) {
    Rigidbody& rb = body(R"("use_gravity": false, "velocity": [1, 0, 0])");
    frame(kDt);
    obj("Ball").transform().set_position({50, 5, 0});
    frame(kDt);
    // One step at 1 unit/s from the new place gives 50.02. The jump itself must not be turned into
    // speed.
    EXPECT_NEAR(rb.position().x, 50 + kDt, 1e-4);
    EXPECT_NEAR(rb.position().y, 5, 1e-5);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5);
}

// The json text goes into the scene as it stands, so a name has to carry its own escaped quotes.
struct ConstraintField {
    const char* json;
    RigidbodyConstraints expected;
};

class ConstraintFieldTest : public RigidbodyTest, public ::testing::WithParamInterface<ConstraintField> {};

TEST_P(ConstraintFieldTest, SceneValuesReadAsNamesListsOrNumbers) {
    Rigidbody& rb = body(std::string(R"("constraints": )") + GetParam().json);
    EXPECT_EQ(rb.constraints(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConstraintFieldTest,
    ::testing::Values(ConstraintField{"\"FreezeAll\"", RigidbodyConstraints::FreezeAll},
                      ConstraintField{"126", RigidbodyConstraints::FreezeAll},
                      ConstraintField{"\"None\"", RigidbodyConstraints::None},
                      ConstraintField{"[\"FreezePositionY\", \"FreezeRotationZ\"]",
                                      RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationZ},
                      ConstraintField{"[\"FreezePosition\"]", RigidbodyConstraints::FreezePosition}));

// Calls SceneLoader directly because the test needs its return value and error text. An unknown
// name, a number outside FreezeAll's 126 and a value of the wrong type must each fail, with a
// message naming the field.
TEST_F(RigidbodyTest, BadConstraintValuesAreRefusedWithAMessage) {
    for (const char* bad : {"\"FreezeEverything\"", "1024", "true"}) {
        Scene s("S", 0);
        std::string err;
        const std::string text = std::string(R"({"objects": [{"name": "B", "components": [{"type": "Rigidbody", "fields": {"constraints": )") +
                                 bad + "}}]}]}";
        EXPECT_FALSE(SceneLoader::load_text(text, "<test>", s, err)) << bad;
        EXPECT_NE(err.find("constraints"), std::string::npos) << err;
    }
}

}  // namespace

namespace {

TEST_F(RigidbodyTest, AColliderReparentedUnderABodyMovesWithItAndBackOutIsStaticAgain) {
    add_scene_json("S", R"({"objects": [
        {"name": "Cart", "components": [{"type": "Rigidbody", "fields": {"use_gravity": false, "velocity": [1, 0, 0]}},
                                        {"type": "SphereCollider"}]},
        {"name": "Plank", "position": [0, 3, 0], "components": [{"type": "BoxCollider"}]}]})");
    load("S");
    Rigidbody* cart = obj("Cart").get_component<Rigidbody>();
    GameObject& plank_go = obj("Plank");
    auto* plank = plank_go.get_component<BoxCollider>();
    run(0.2);
    EXPECT_EQ(plank->attached_rigidbody(), nullptr);
    plank_go.set_parent(&obj("Cart"));
    run(1.0);
    EXPECT_EQ(plank->attached_rigidbody(), cart);
    // The plank rides at y = 3 above the cart's sphere, so a ray from above meets it first.
    auto hit = raycast({plank_go.transform().position().x, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, plank);
    EXPECT_EQ(hit->rigidbody, cart);
    // Reparenting keeps the plank's place in the world: it was at 0 when the cart was already at
    // 0.2, so it ends at 1.0 and not 1.2.
    EXPECT_NEAR(plank_go.transform().position().x, 1.0f, 1e-3);  // one second at 1 unit per second
    plank_go.set_parent(nullptr);
    const float x = plank_go.transform().position().x;
    run(0.5);
    // With no body above it any more, the plank must stay exactly where it was let go.
    EXPECT_FLOAT_EQ(plank_go.transform().position().x, x);
    hit = raycast({x, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, plank);
    EXPECT_EQ(hit->rigidbody, nullptr);
}

// A mesh cannot ride on a body: under one it is left out of the world, and once it is taken
// back out it is a static mesh again, even though it was never built while it was ignored.
TEST_F(RigidbodyTest, AMeshIgnoredUnderABodyIsStaticAgainOnceTakenBackOut) {
    add_scene_json("S", R"({"objects": [
        {"name": "Cart", "position": [20, 0, 0],
         "components": [{"type": "Rigidbody", "fields": {"use_gravity": false}}, {"type": "SphereCollider"}]},
        {"name": "Deck", "position": [0, 3, 0], "scale": [4, 1, 4],
         "components": [{"type": "MeshCollider", "fields": {"shape": "plane"}}]}]})");
    load("S");
    GameObject& deck = obj("Deck");
    run(0.1);
    ASSERT_TRUE(raycast({0, 10, 0}, {0, -1, 0}));
    deck.set_parent(&obj("Cart"));
    run(0.2);
    // The cart stands 20 units away, so the deck is all this ray could hit, and a miss shows it is
    // out of the world.
    EXPECT_FALSE(raycast({0, 10, 0}, {0, -1, 0}));
    deck.set_parent(nullptr);
    run(0.2);
    const auto hit = raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, deck.get_component<MeshCollider>());
    EXPECT_NEAR(hit->point.y, 3.0f, 1e-3);
}

}  // namespace
