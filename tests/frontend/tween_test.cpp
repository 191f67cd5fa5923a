/*
 * Pins down the easing curves as plain numbers, then runs tweens on canvas elements through real
 * frames. The fixture tests share one path: make_rect loads a small scene and places element A,
 * engine::tweens() starts a slide on it, game time runs on, and anchored_position shows where it
 * stands. The tween list lives outside the test, so count, is_tweening and cancel tell what is
 * still in it.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/fx/tween.h"
#include "engine/ui/rect_transform.h"
#include "frontend_fixture.h"

namespace {

using engine::Ease;
using engine::vec2;

TEST(TweenEase, CurvesMeetTheirEndsAndShapes) {
    struct Case {
        Ease curve;
        float at_quarter, at_half;
    };
    // Quadratic curves worked by hand: OutQuad at a quarter is 1 - 0.75 * 0.75 = 0.4375, and
    // InOutQuad there is 2 * 0.25 * 0.25 = 0.125.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.5f},
        {Ease::InQuad, 0.0625f, 0.25f},
        {Ease::OutQuad, 0.4375f, 0.75f},
        {Ease::InOutQuad, 0.125f, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(engine::ease(c.curve, 0), 0) << static_cast<int>(c.curve);
        EXPECT_FLOAT_EQ(engine::ease(c.curve, 1), 1) << static_cast<int>(c.curve);
        EXPECT_FLOAT_EQ(engine::ease(c.curve, 0.25f), c.at_quarter) << static_cast<int>(c.curve);
        EXPECT_FLOAT_EQ(engine::ease(c.curve, 0.5f), c.at_half) << static_cast<int>(c.curve);
        EXPECT_FLOAT_EQ(engine::ease(c.curve, -3), 0) << "kept within 0..1";
        EXPECT_FLOAT_EQ(engine::ease(c.curve, 7), 1) << "kept within 0..1";
    }
    // The second half of InOutQuad mirrors the first: 1 - 2 * 0.25 * 0.25 = 0.875.
    EXPECT_FLOAT_EQ(engine::ease(Ease::InOutQuad, 0.75f), 0.875f);
}

class TweenTest : public frontend_test::FrontendTest {
protected:
    // The returned reference belongs to the loaded scene, so it holds only while A exists. B is
    // there for tests that need a second element.
    engine::RectTransform& make_rect(vec2 at) {
        add_scene_json("T", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "A", "components": [{"type": "RectTransform"}]},
            {"name": "B", "components": [{"type": "RectTransform"}]}]}]})");
        load("T");
        auto* r = obj("Canvas/A").get_component<engine::RectTransform>();
        r->anchored_position = at;
        return *r;
    }
};

TEST_F(TweenTest, MoveXLeavesYAloneAndArrivesExactlyAfterItsDuration) {
    auto& r = make_rect({100, 40});
    engine::tweens().move_x(r, -175, 1.0);
    run_game(0.5);
    EXPECT_NEAR(r.anchored_position.x, 100 - 275 * 0.5f, 0.5f) << "default easing is symmetric: half way at half time";
    r.anchored_position.y = 77;  // someone else moves y meanwhile
    run_game(0.5);
    EXPECT_FLOAT_EQ(r.anchored_position.x, -175);
    EXPECT_FLOAT_EQ(r.anchored_position.y, 77);
    EXPECT_EQ(engine::tweens().count(), 0u);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartIsTakenWhenTheDelayEnds) {
    auto& r = make_rect({0, 0});
    engine::tweens().move(r, {300, -100}, 0.5, {.delay = 1.0, .ease = Ease::OutQuad});
    run_game(0.5);
    EXPECT_EQ(r.anchored_position, vec2(0, 0));
    r.anchored_position = {100, 0};  // moved during the delay: the slide starts from here
    // Half a second ends the delay, then a quarter second is half of the slide. From x = 100 that
    // gives 250; a start taken at the call would give 225, outside the tolerance.
    run_game(0.5 + 0.25);
    // Quadratic ease-out at half time covers three quarters of the way.
    EXPECT_NEAR(r.anchored_position.x, 100 + 200 * 0.75f, 4.0f);
    EXPECT_NEAR(r.anchored_position.y, -100 * 0.75f, 2.0f);
    run_game(0.25);
    EXPECT_EQ(r.anchored_position, vec2(300, -100));
}

TEST_F(TweenTest, CancelStopsEveryTweenOfTheElementWhereItStands) {
    auto& a = make_rect({0, 0});
    auto& b = *obj("Canvas/B").get_component<engine::RectTransform>();
    engine::tweens().move_x(a, 500, 1.0);
    engine::tweens().move(a, {0, 500}, 2.0);
    engine::tweens().move_x(b, 500, 1.0);
    run_game(0.5);
    const vec2 stood = a.anchored_position;
    EXPECT_GT(stood.x, 0);
    // Counts both slides on A, the one along x and the one on both axes; B's is the control that
    // runs on.
    EXPECT_EQ(engine::tweens().cancel(a), 2);
    EXPECT_FALSE(engine::tweens().is_tweening(a));
    EXPECT_TRUE(engine::tweens().is_tweening(b));
    run_game(2.0);
    EXPECT_EQ(a.anchored_position, stood) << "no jump to the end";
    EXPECT_FLOAT_EQ(b.anchored_position.x, 500);
}

TEST_F(TweenTest, TimeScaleZeroHoldsTweensAndADestroyedElementEndsQuietly) {
    auto& r = make_rect({0, 0});
    engine::tweens().move_x(r, 100, 1.0);
    run_game(0.5);
    const float held = r.anchored_position.x;
    engine::set_time_scale(0);
    frames(120);
    EXPECT_FLOAT_EQ(r.anchored_position.x, held);
    // Time runs again before A goes, so the tween is due a step when its element is missing. From
    // here r must not be read.
    engine::set_time_scale(1);
    engine::destroy(obj("Canvas/A"));
    frames(2);
    EXPECT_EQ(engine::tweens().count(), 0u);
}

TEST_F(TweenTest, ZeroDurationJumpsOnceTheDelayIsOver) {
    auto& r = make_rect({10, 10});
    const auto id = engine::tweens().move(r, {20, 30}, 0, {.delay = 0.25});
    run_game(0.2);
    EXPECT_EQ(r.anchored_position, vec2(10, 10));
    run_game(0.1);
    EXPECT_EQ(r.anchored_position, vec2(20, 30));
    EXPECT_FALSE(engine::tweens().cancel(id)) << "already ended";
}

}  // namespace
