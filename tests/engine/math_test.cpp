/*
 * Pins down the conventions of the maths helpers and of the transform hierarchy built on them: the
 * signs and order of Euler angles, clamping, shortest-way angles, and how local and world values
 * convert through a parent. The free functions are tested on plain values, while the transform
 * tests create objects in the fixture's scene. Vectors are compared by distance and rotations by
 * the angle between them, so rounding does not fail a test.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

void expect_vec(const vec3& a, const vec3& b, const char* what) {
    EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

TEST(Euler, PositivePitchNosesDownAndPositiveYawTurnsRight) {
    expect_vec(euler_to_quat({90, 0, 0}) * kForward, {0, -1, 0}, "pitch 90");
    expect_vec(euler_to_quat({0, 90, 0}) * kForward, {1, 0, 0}, "yaw 90");
    expect_vec(euler_to_quat({0, 0, 90}) * kRight, {0, 1, 0}, "roll 90 lifts the right wing");
}

TEST(Euler, AppliesRollThenPitchThenYaw) {
    const vec3 e{30, 40, 50};
    // Quaternion products act from right to left, so the roll of 50 about forward is applied
    // first, then the pitch of 30, then the yaw of 40.
    const quat expected = angle_axis(40, kUp) * angle_axis(30, kRight) * angle_axis(50, kForward);
    EXPECT_NEAR(angle_between(euler_to_quat(e), expected), 0.0f, 1e-3f);
}

TEST(Euler, RoundTripsThroughQuaternions) {
    const vec3 cases[] = {{10, 20, 30}, {350, 5, 0}, {0, 270, 45}, {80, 180, 359}, {300, 10, 200}};
    for (const vec3& e : cases) {
        const quat q = euler_to_quat(e);
        const vec3 back = quat_to_euler(q);
        // Rotations are compared instead of angle triples, because different triples can describe
        // the same rotation.
        EXPECT_NEAR(angle_between(euler_to_quat(back), q), 0.0f, 1e-2f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // Angles come back in the half-open range from 0 to 360, so a pitch of -10 would have
            // to be reported as 350.
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(Maths, ClampedInterpolationAndAngles) {
    EXPECT_FLOAT_EQ(lerp(0, 10, 1.5f), 10);
    EXPECT_FLOAT_EQ(lerp(0, 10, -1), 0);
    // The range may run downwards: 150 lies halfway from 300 to 0. The 400 below lies before the
    // start, so it clamps to 0.
    EXPECT_FLOAT_EQ(inverse_lerp(300, 0, 150), 0.5f);
    EXPECT_FLOAT_EQ(inverse_lerp(300, 0, 400), 0.0f);
    // The result is signed and takes the short way over the wrap: 350 to 10 is +20, not -340.
    EXPECT_FLOAT_EQ(delta_angle(350, 10), 20);
    EXPECT_FLOAT_EQ(delta_angle(10, 350), -20);
    // Ties go to the even neighbour, so 44.5 falls to 44 while 45.5 rises to 46.
    EXPECT_DOUBLE_EQ(round_half_even(44.5), 44.0);
    EXPECT_DOUBLE_EQ(round_half_even(45.5), 46.0);
}

TEST(Maths, SmoothDampAngleTakesTheShorterWay) {
    float v = 0, a = 10;
    for (int i = 0; i < 10; ++i) a = smooth_damp_angle(a, 180 + 10 + 170, v, 0.3f, 1.0f / 60);
    EXPECT_LT(a, 10.0f);  // target 360 = 0: turning backwards through 0 is shorter
}

TEST(Maths, LookRotationPointsForwardWithUpKept) {
    // The direction is not unit length, and it is level, so up can be kept exactly.
    const quat q = look_rotation({1, 0, 1}, kUp);
    expect_vec(q * kForward, glm::normalize(vec3(1, 0, 1)), "forward");
    EXPECT_NEAR((q * kUp).y, 1.0f, 1e-5f);
}

class TransformTest : public skyrun_test::EngineTest {};

TEST_F(TransformTest, WorldValuesGoThroughTheParentChain) {
    auto& p = scene().create_object("P");
    auto& c = scene().create_object("C", &p);
    p.transform().set_local_position({10, 0, 0});
    p.transform().set_local_rotation(euler_to_quat({0, 90, 0}));
    p.transform().set_local_scale({2, 2, 2});
    c.transform().set_local_position({0, 0, 1});
    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and added to the parent's
    // (10, 0, 0).
    expect_vec(c.transform().position(), {12, 0, 0}, "child world position");
    c.transform().set_position({10, 5, 0});
    // Setting a world position runs the chain backwards: (10, 5, 0) less the parent's position is
    // (0, 5, 0), which the yaw leaves alone and the scale of 2 halves.
    expect_vec(c.transform().local_position(), {0, 2.5f, 0}, "set world position");
    expect_vec(c.transform().forward(), {1, 0, 0}, "inherited heading");
    const auto v = c.transform().version();
    p.transform().set_local_position({0, 0, 0});
    // Moving the parent must change the child's version too, although the child's own local values
    // were not touched.
    EXPECT_NE(c.transform().version(), v);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPose) {
    auto& p = scene().create_object("P");
    auto& c = scene().create_object("C");
    p.transform().set_local_position({5, 0, 0});
    p.transform().set_local_rotation(euler_to_quat({0, 45, 0}));
    c.transform().set_local_position({1, 1, 1});
    // The local values have to be recomputed here, since P is both moved and turned; keeping (1,
    // 1, 1) as local would shift C in the world.
    c.set_parent(&p);
    expect_vec(c.transform().position(), {1, 1, 1}, "world position kept");
    EXPECT_EQ(p.find("C"), &c);
    EXPECT_EQ(c.path(), "P/C");
    c.set_parent(nullptr);
    expect_vec(c.transform().position(), {1, 1, 1}, "back at the root");
}

}  // namespace
