// Particles, the animation player, cameras and the mini-map, in game time.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/fx/animation.h"
#include "engine/fx/camera.h"
#include "engine/fx/mini_map.h"
#include "engine/fx/particle_system.h"
#include "support/engine_fixture.h"

namespace {

using engine::vec2;
using engine::vec3;

// Runs particles, animations, cameras and the mini-map inside a real engine scene and checks them
// against hand-worked figures. Tests start from an empty scene and add objects in code, or load a
// short JSON scene, then step time with run or frame. Fields are mostly set between adding a
// component and the first step, so that step already sees them. Counts and clock readings allow
// about one frame or one particle of slack, because time advances in whole frames.
class FxTest : public skyrun_test::EngineTest {
protected:
    // An empty scene, awake, to add objects to in code.
    void Empty() {
        add_scene_code("Fx", [](engine::Scene&) {});
        load("Fx");
    }
    engine::GameObject& Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return scene().create_object(name, parent);
    }
};

// --- particles ---------------------------------------------------------------------------

TEST_F(FxTest, ParticlesAreEmittedAtTheRatePerSecondOfGameTime) {
    Empty();
    auto& ps = Make("Spray").add_component<engine::ParticleSystem>();
    ps.rate = 30;
    // Longer than both runs together, so no particle dies and the live count equals the number
    // emitted.
    ps.start_lifetime = 10;
    run(1.0);
    EXPECT_NEAR(static_cast<double>(ps.particle_count()), 30.0, 1.0);
    eng().set_time_scale(0.5);
    run(1.0);
    // At half speed a second of frames is 0.5 s of game time: 15 more on top of the first 30.
    EXPECT_NEAR(static_cast<double>(ps.particle_count()), 45.0, 1.0);
}

TEST_F(FxTest, EmissionOffStopsNewParticlesAndTheLiveOnesRunOut) {
    Empty();
    auto& ps = Make("Spray").add_component<engine::ParticleSystem>();
    ps.rate = 60;
    ps.start_lifetime = 0.5f;
    ps.start_speed = 2;
    run(1.0);
    // About 60 * 0.5 = 30 particles are alive once births and deaths balance, so more than 20
    // shows the spray is running before it is cut off.
    ASSERT_GT(ps.particle_count(), 20u);
    ps.set_emission_enabled(false);
    EXPECT_FALSE(ps.emission_enabled());
    const size_t before = ps.particle_count();
    frame();
    EXPECT_LE(ps.particle_count(), before);
    EXPECT_GT(ps.particle_count(), 0u);
    // Longer than the 0.5 s lifetime, so even a particle born just before the switch-off has
    // expired.
    run(0.6);
    EXPECT_EQ(ps.particle_count(), 0u);
    ps.set_emission_enabled(true);
    run(0.25);
    // 60 * 0.25 = 15, and none is old enough to have died yet.
    EXPECT_NEAR(static_cast<double>(ps.particle_count()), 15.0, 1.0);
}

TEST_F(FxTest, ParticlesLeaveAlongTheEmittersForwardWithinTheCone) {
    Empty();
    auto& go = Make("Spray");
    go.transform().set_position(vec3(5, 1, 0));
    go.transform().set_euler_angles(vec3(0, 90, 0));  // forward = +x
    auto& ps = go.add_component<engine::ParticleSystem>();
    // Keeps the rate-driven emission out, so the particles counted below are just the 50 from
    // emit.
    ps.play_on_awake = false;
    ps.spread_angle = 10;
    ps.start_speed = 4;
    ps.emit(50);
    ASSERT_EQ(ps.particle_count(), 50u);
    for (const auto& p : ps.particles()) {
        // Exact equality works because no frame runs between emit and this check, so nothing has
        // moved yet.
        EXPECT_EQ(p.position, vec3(5, 1, 0));
        EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-4f);
        // Forward is +x, so x divided by the speed is the cosine of the angle off the axis. The
        // clamp keeps rounding from taking acos out of its domain.
        const float off = std::acos(std::clamp(p.velocity.x / 4.0f, -1.0f, 1.0f)) * engine::kRad2Deg;
        EXPECT_LE(off, 10.0f + 1e-3f);
    }
}

TEST_F(FxTest, AStoppedSystemEmitsNothingAndTheCapHolds) {
    Empty();
    auto& ps = Make("Spray").add_component<engine::ParticleSystem>();
    ps.play_on_awake = false;
    ps.rate = 100;
    ps.max_particles = 20;
    run(1.0);
    EXPECT_EQ(ps.particle_count(), 0u);
    // With no particle dying to make room, 100 a second would reach 100; only the cap can hold the
    // count at 20.
    ps.start_lifetime = 100;
    ps.play();
    run(1.0);
    EXPECT_EQ(ps.particle_count(), 20u);
}

TEST_F(FxTest, EmissionCanStartOffInTheScene) {
    add_scene_json("S", R"({"objects": [{"name": "Spray", "components": [
        {"type": "ParticleSystem", "fields": {"emission_enabled": false, "rate": 50}}]}]})");
    load("S");
    run(0.5);
    auto* ps = obj("Spray").get_component<engine::ParticleSystem>();
    EXPECT_FALSE(ps->emission_enabled());
    // With emission on, half a second at this rate would have given about 25.
    EXPECT_EQ(ps->particle_count(), 0u);
}

// --- animation ---------------------------------------------------------------------------

TEST_F(FxTest, AnAnimationPlayedOnceStopsAtItsEndAndALoopGoesOn) {
    engine::register_animation_clip("Wave", 1.0);
    Empty();
    auto& once = Make("A").add_component<engine::Animation>();
    auto& loop = Make("B").add_component<engine::Animation>();
    once.wrap_mode = engine::WrapMode::Once;
    loop.wrap_mode = engine::WrapMode::Loop;
    once.play(engine::AnimationClip{"Wave"});
    loop.play(engine::AnimationClip{"Wave"});
    run(0.5);
    EXPECT_TRUE(once.is_playing());
    EXPECT_NEAR(once.time(), 0.5, 1.0 / 60 + 1e-9);
    run(0.6);
    EXPECT_FALSE(once.is_playing());
    EXPECT_TRUE(loop.is_playing());
    // 0.5 + 0.6 = 1.1 s played on a 1 s clip, which wraps to 0.1.
    EXPECT_NEAR(loop.time(), 0.1, 1.0 / 60 + 1e-9);
}

TEST_F(FxTest, AClipOfUnknownLengthPlaysUntilStoppedAndTimeScaleHoldsIt) {
    Empty();
    auto& anim = Make("A").add_component<engine::Animation>();
    anim.wrap_mode = engine::WrapMode::Once;
    // No length is registered under this name, so even WrapMode::Once has no end to stop at.
    anim.play(engine::AnimationClip{"NoSuchClip"});
    run(3.0);
    EXPECT_TRUE(anim.is_playing());
    const double t = anim.time();
    eng().set_time_scale(0);
    run(1.0);
    // Compared exactly: at time scale 0 the clock must not creep at all.
    EXPECT_EQ(anim.time(), t);
    anim.stop();
    EXPECT_FALSE(anim.is_playing());
    EXPECT_EQ(anim.time(), 0);
}

TEST_F(FxTest, AnAnimationWithoutAClipDoesNotPlay) {
    Empty();
    auto& anim = Make("A").add_component<engine::Animation>();
    frame();
    anim.play();
    EXPECT_FALSE(anim.is_playing());
    EXPECT_EQ(anim.play_count(), 0);
}

// --- cameras -----------------------------------------------------------------------------

TEST_F(FxTest, TheMainCameraIsTheFirstEnabledOneOnAnActiveObject) {
    Empty();
    EXPECT_EQ(engine::Camera::main(), nullptr);
    auto& off = Make("Off").add_component<engine::Camera>();
    off.set_enabled(false);
    auto& hidden_obj = Make("Hidden");
    auto& hidden = hidden_obj.add_component<engine::Camera>();
    hidden_obj.set_active(false);
    auto& on = Make("On").add_component<engine::Camera>();
    EXPECT_EQ(on.field_of_view, 60);
    // Off comes first but is disabled, and Hidden sits on an inactive object, so the third camera
    // wins.
    EXPECT_EQ(engine::Camera::main(), &on);
    hidden_obj.set_active(true);
    EXPECT_EQ(engine::Camera::main(), &hidden);
    off.set_enabled(true);
    // Each earlier camera takes over as it becomes usable, so creation order decides here.
    EXPECT_EQ(engine::Camera::main(), &off);
}

// --- mini-map ----------------------------------------------------------------------------

TEST_F(FxTest, TheMapCentresOnItsTargetWithTheHeadingUp) {
    Empty();
    auto& map = Make("Map").add_component<engine::MiniMap>();
    auto& plane = Make("Plane");
    plane.transform().set_position(vec3(10, 50, 10));
    plane.transform().set_euler_angles(vec3(0, 90, 0));  // heading +x
    map.target = &plane;
    map.zoom = 2;
    // Ahead of the plane reads as up, to its right as right.
    const vec2 ahead = map.map_point(vec3(13, 0, 10));
    EXPECT_NEAR(ahead.x, 0, 1e-4);
    EXPECT_NEAR(ahead.y, 6, 1e-4);
    // Facing +x, the right-hand side is -z, so going from z 10 to z 6 is 4 units right, or 8 on
    // the map.
    const vec2 right = map.map_point(vec3(10, 0, 6));
    EXPECT_NEAR(right.x, 8, 1e-4);
    EXPECT_NEAR(right.y, 0, 1e-4);
    map.rotate_with_target = false;
    const vec2 north = map.map_point(vec3(10, 0, 13));
    EXPECT_NEAR(north.x, 0, 1e-4);
    EXPECT_NEAR(north.y, 6, 1e-4);
    // 49 units away is 98 on the map and 51 is 102, so the edge is pinned between those two.
    EXPECT_TRUE(map.on_map(vec3(10, 0, 59)));
    EXPECT_FALSE(map.on_map(vec3(10, 0, 61)));
}

TEST_F(FxTest, AMarkerRemovedNowLeavesTheMapAtOnce) {
    Empty();
    auto& map = Make("Map").add_component<engine::MiniMap>();
    auto& a = Make("GoalA").add_component<engine::MiniMapMarker>();
    Make("GoalB").add_component<engine::MiniMapMarker>();
    frame();
    ASSERT_EQ(map.markers().size(), 2u);
    // The Ref can be tested after the marker is gone; the plain reference `a` must not be used
    // once it is removed.
    engine::Ref<engine::MiniMapMarker> ref = &a;
    a.remove_now();
    EXPECT_EQ(map.markers().size(), 1u);
    EXPECT_EQ(obj("GoalA").get_component<engine::MiniMapMarker>(), nullptr);
    frame();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(active("GoalA"));  // only the marker goes, not the goal
}

TEST_F(FxTest, AMarkerRemovedWithAFadeStaysForItsFadeTime) {
    Empty();
    auto& map = Make("Map").add_component<engine::MiniMap>();
    auto& m = Make("Goal").add_component<engine::MiniMapMarker>();
    m.fade_seconds = 0.5f;
    frame();
    m.remove();
    run(0.25);
    ASSERT_EQ(map.markers().size(), 1u);
    // 0.25 s into a 0.5 s fade leaves half the opacity.
    EXPECT_NEAR(m.opacity(), 0.5f, 0.05f);
    // Brings the total to 0.55 s, just past the fade time.
    run(0.3);
    EXPECT_TRUE(map.markers().empty());
}

}  // namespace
