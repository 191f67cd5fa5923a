/*
 * Checks how a CharacterController falls, walks, slides, climbs and gets blocked among plain
 * boxes. `build` loads a floor, a wall, the test's own extras and the walker, then attaches a
 * TestWalker that moves the controller on each physics step. The tests set its speed, let time run
 * and compare positions with values worked out from the box sizes; some call `move` directly
 * instead, with no steps in between. Heights rest on one fact: the floor's top is at y = 0 and the
 * capsule is 2 high, so it stands with its centre at y = 1.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// Walks along +x at `speed` with gravity, the way a follower script drives its controller.
class TestWalker : public Component {
public:
    float speed = 3;
    vec3 velocity{0.0f};
    // Latched, because the flags may be clear again by the time a test looks.
    bool ever_sides = false;
    void on_physics_step() override {
        auto* cc = get_component<CharacterController>();
        const float dt = float(time().delta);
        velocity.x = speed;
        velocity.y -= 20 * dt;
        cc->move(velocity * dt);
        // Asked after the move, so it reflects the new position. The small downward speed keeps
        // pressing the capsule to the floor; without the reset, gravity would add up for as long
        // as it stands.
        if (cc->is_grounded()) velocity.y = -1;
        ever_sides = ever_sides || any(cc->collision_flags() & CollisionFlags::Sides);
    }
};

class CharacterTest : public EngineTest {
protected:
    // `extra` is pasted into the object list right after the wall, so it must start with a comma.
    // The walker starts at y = 1.5, half a unit above the floor.
    void build(const std::string& extra) {
        add_scene_json("S", R"({"objects": [
            {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
            {"name": "Wall", "position": [5, 2, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1, 4, 10]}}]})" +
                                extra + R"(,
            {"name": "Walker", "position": [0, 1.5, 0], "components": [
                {"type": "CharacterController", "fields": {"radius": 0.5, "height": 2, "step_offset": 0.3}}]}]})");
        load("S");
        walker = &obj("Walker").add_component<TestWalker>();
        cc = obj("Walker").get_component<CharacterController>();
    }
    TestWalker* walker = nullptr;
    CharacterController* cc = nullptr;
};

TEST_F(CharacterTest, FallsOntoTheFloorWalksAndStopsAtTheWall) {
    build("");
    walker->speed = 0;
    run(0.5);
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(cc->transform().position().y, 1.0f, 0.05f);  // capsule bottom on the floor
    walker->speed = 3;
    run(0.5);
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(cc->transform().position().x, 1.5f, 0.1f);
    EXPECT_NEAR(cc->velocity().x, 3.0f, 0.05f);
    run(2.0);
    // The wall's face is at x = 4.5: the capsule stops one radius short of it.
    EXPECT_NEAR(cc->transform().position().x, 4.0f, 0.05f);
    EXPECT_LT(cc->transform().position().x, 4.0f);
    EXPECT_TRUE(walker->ever_sides);
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(cc->transform().position().y, 1.0f, 0.05f);
}

TEST_F(CharacterTest, SlidesAlongAWallItMeetsAtAnAngle) {
    build("");
    walker->speed = 0;
    run(0.5);
    // 0.1 short of where the wall stops it. Ten moves ask for 1.0 on both axes: x is blocked,
    // while z must arrive in full, so the wall takes away just the part of the motion that points
    // into it.
    cc->transform().set_position({3.9f, 1.0f, 0});
    for (int i = 0; i < 10; ++i) cc->move({0.1f, 0, 0.1f});
    EXPECT_LT(cc->transform().position().x, 4.0f);
    EXPECT_NEAR(cc->transform().position().z, 1.0f, 0.02f);
}

TEST_F(CharacterTest, ClimbsALowStepButNotAHighOne) {
    build(R"(,
        {"name": "Step", "position": [2, 0.1, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1, 0.2, 4]}}]},
        {"name": "Ledge", "position": [2, 0.3, 8], "components": [{"type": "BoxCollider", "fields": {"size": [1, 0.6, 4]}}]})");
    // The step's top at 0.2 is within the step offset of 0.3, the ledge's at 0.6 is not. They lie
    // in separate lanes, around z = 0 and z = 8.
    walker->speed = 0;
    run(0.5);
    walker->speed = 3;
    run(0.9);  // onto the 0.2 step
    EXPECT_NEAR(cc->transform().position().x, 2.7f, 0.15f);
    EXPECT_NEAR(cc->transform().position().y, 1.2f, 0.05f);
    // The 0.6 ledge stops it.
    cc->transform().set_position({0, 1.0f, 8});
    // The ledge's face is at x = 1.5, less the radius of 0.5 gives 1.0; unhindered, the walker
    // would reach 3.
    run(1.0);
    EXPECT_NEAR(cc->transform().position().x, 1.0f, 0.05f);
    EXPECT_NEAR(cc->transform().position().y, 1.0f, 0.05f);
}

TEST_F(CharacterTest, WalkingOffAnEdgeLosesGround) {
    build("");
    walker->speed = 0;
    run(0.5);
    cc->transform().set_position({0, 1.0f, 19.8f});
    obj("Walker").get_component<TestWalker>()->speed = 0;
    // The floor ends at z = 20. These moves lead from 19.8 towards 21.8, well past the point where
    // the capsule's radius could still touch the edge.
    for (int i = 0; i < 10; ++i) cc->move({0, -0.05f, 0.2f});
    EXPECT_FALSE(cc->is_grounded());
    EXPECT_GT(cc->transform().position().z, 21.0f);
}

TEST_F(CharacterTest, StopsAtARigidBodyAndStepsOutOfOneThatMovesIntoIt) {
    build(R"(,
        {"name": "Crate", "position": [3, 0.5, 0], "components": [
            {"type": "Rigidbody", "fields": {"mass": 5}}, {"type": "BoxCollider"}]})");
    walker->speed = 3;
    run(2.0);
    EXPECT_NEAR(cc->transform().position().x, 2.0f, 0.1f);
    EXPECT_NEAR(obj("Crate").transform().position().x, 3.0f, 0.05f);
    walker->speed = 0;
    // Puts the crate over the standing walker. With speed 0 the walker asks for no sideways
    // motion, so moving back in x has to come from the controller resolving the overlap.
    obj("Crate").get_component<Rigidbody>()->set_position({2.2f, 0.5f, 0});
    run(0.1);
    EXPECT_LT(cc->transform().position().x, 1.75f);
}

}  // namespace
