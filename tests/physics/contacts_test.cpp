/*
 * Checks what the physics world reports when colliders meet, and what ray casts find. Both
 * fixtures load a small JSON scene and read its outcome: the contact tests step game time, let
 * probe components write their events to the engine log and then count log lines, or read the last
 * collision a probe kept. The ray tests share one scene laid out along +x and query it directly,
 * mostly without stepping at all. Expected times, distances and speeds follow from the sizes and
 * positions in the scenes, so a change to a scene means working its numbers out again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/physics.h"
#include "probe.h"
#include "support/engine_fixture.h"

using namespace engine;
using physics_test::PhysicsProbe;
using skyrun_test::EngineTest;

namespace {

// Length of one physics step in seconds, so that a frame of this length gives the world one step
// in which to notice a change.
constexpr double kDt = 0.02;

// Counts lines of the form "Zone:enter:Ball:Player": the reporting object, the event, the other
// object and that object's tag. Trigger events are enter, stay and exit; solid collisions use
// begin and end.
class ContactsTest : public EngineTest {
protected:
    int count(const std::string& text) { return count_logged(text); }
    // Number of log lines that start with `prefix`; "Zone:" takes in whatever the probe on Zone
    // reported.
    int count_prefix(const std::string& prefix) {
        int n = 0;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test whose true adds 1.
        for (auto& t : log_texts()) n += t.rfind(prefix, 0) == 0;
        return n;
    }
};

// A ball tagged "Player" flies at 5 units/s through a 2-unit trigger box tagged "Goal".
const char* kFlyThrough = R"({"objects": [
    {"name": "Zone", "tag": "Goal", "components": [
        {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [2, 2, 2]}}, {"type": "PhysicsProbe"}]},
    {"name": "Ball", "tag": "Player", "position": [-5, 0, 0], "components": [
        {"type": "Rigidbody", "fields": {"use_gravity": false, "velocity": [5, 0, 0]}},
        {"type": "SphereCollider", "fields": {"radius": 0.5}}, {"type": "PhysicsProbe"}]}]})";

TEST_F(ContactsTest, TriggerReportsEnterStayExitToBothObjectsWithTags) {
    add_scene_json("S", kFlyThrough);
    load("S");
    // The spheres's edge reaches the box when its centre is at -1.5 (half size 1 plus radius 0.5),
    // which takes 0.7 s from -5.
    run(0.6);  // ball centre at -2: not yet touching
    EXPECT_EQ(count_prefix("Zone:"), 0);
    // At 2.0 s in total the centre is at 5, well past the 1.5 where the overlap ends, so the exit
    // has been reported too.
    run(1.4);
    EXPECT_EQ(count("Zone:enter:Ball:Player"), 1);
    EXPECT_EQ(count("Ball:enter:Zone:Goal"), 1);
    EXPECT_EQ(count("Zone:exit:Ball:Player"), 1);
    EXPECT_EQ(count("Ball:exit:Zone:Goal"), 1);
    // Overlapping while the centre moves from -1.5 to 1.5: 3 units at 5 per second, 30 steps.
    const int stays = count("Zone:stay:Ball:Player");
    // One step of slack either way, because the first and last overlapping steps depend on
    // rounding at the edges.
    EXPECT_GE(stays, 29);
    EXPECT_LE(stays, 31);
    EXPECT_EQ(count("Ball:stay:Zone:Goal"), stays);
    // Order on each side: enter, stays, exit.
    std::vector<std::string> zone;
    for (auto& t : log_texts())
        if (t.rfind("Zone:", 0) == 0) zone.push_back(t);
    EXPECT_EQ(zone.front(), "Zone:enter:Ball:Player");
    EXPECT_EQ(zone.back(), "Zone:exit:Ball:Player");
}

// The hull's box has no body of its own and belongs to the Rigidbody on its parent. Both objects
// carry a probe, so one overlap has to be logged once by each.
TEST_F(ContactsTest, AColliderOnAChildReportsToItsOwnObjectAndToTheBodysObject) {
    add_scene_json("S", R"({"objects": [
        {"name": "Zone", "tag": "Goal", "components": [
            {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [2, 2, 2]}}]},
        {"name": "Car", "tag": "Player", "position": [0, 0, 0], "components": [
            {"type": "Rigidbody", "fields": {"use_gravity": false}}, {"type": "PhysicsProbe"}],
         "children": [{"name": "Hull", "position": [0, 0.5, 0], "components": [
            {"type": "BoxCollider"}, {"type": "PhysicsProbe"}]}]}]})");
    load("S");
    frame(kDt);
    EXPECT_EQ(count("Car:enter:Zone:Goal"), 1);
    EXPECT_EQ(count("Hull:enter:Zone:Goal"), 1);
    // The collider finds its body by way of the parent object, which is why the car hears of the
    // contact at all.
    EXPECT_EQ(obj("Car/Hull").get_component<BoxCollider>()->attached_rigidbody(),
              obj("Car").get_component<Rigidbody>());
}

// None of the three objects has a Rigidbody. A and B overlap from the start, and C is moved onto
// them later; neither case may produce an event.
TEST_F(ContactsTest, TwoStaticCollidersNeverReportEvenWhenOneIsMovedIntoTheOther) {
    add_scene_json("S", R"({"objects": [
        {"name": "A", "components": [{"type": "BoxCollider", "fields": {"is_trigger": true}}, {"type": "PhysicsProbe"}]},
        {"name": "B", "components": [{"type": "SphereCollider"}, {"type": "PhysicsProbe"}]},
        {"name": "C", "position": [10, 0, 0], "components": [{"type": "BoxCollider", "fields": {"is_trigger": true}}, {"type": "PhysicsProbe"}]}]})");
    load("S");
    run(0.2);
    obj("C").transform().set_position({0, 0, 0});
    run(0.2);
    EXPECT_EQ(count_prefix("A:"), 0);
    EXPECT_EQ(count_prefix("B:"), 0);
    EXPECT_EQ(count_prefix("C:"), 0);
}

TEST_F(ContactsTest, AStaticTriggerMovedOntoABodyIsNoticed) {
    add_scene_json("S", R"({"objects": [
        {"name": "Zone", "tag": "Goal", "position": [20, 0, 0], "components": [
            {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [2, 2, 2]}}, {"type": "PhysicsProbe"}]},
        {"name": "Crate", "tag": "Player", "components": [
            {"type": "Rigidbody", "fields": {"is_kinematic": true}}, {"type": "BoxCollider"}]}]})");
    load("S");
    run(0.1);
    EXPECT_EQ(count("Zone:enter:Crate:Player"), 0);
    // The crate stands still at the origin, so the contact comes about purely by moving the
    // collider that has no body.
    obj("Zone").transform().set_position({0, 0, 0});
    frame(kDt);
    EXPECT_EQ(count("Zone:enter:Crate:Player"), 1);  // a kinematic body counts
}

TEST_F(ContactsTest, AStaticFloorMovedAfterLongStillnessIsWhereBodiesAndRaysMeetIt) {
    // The floor sits still for a second (the world stops redoing still things' bounds), then
    // moves under a ball held in the air; once let go, the ball lands on it at its new place.
    add_scene_json("S", R"({"objects": [
        {"name": "Floor", "position": [50, 0, 0], "components": [{"type": "BoxCollider", "fields": {"size": [10, 1, 10]}}]},
        {"name": "Ball", "position": [0, 3, 0], "components": [
            {"type": "Rigidbody", "fields": {"is_kinematic": true}}, {"type": "SphereCollider", "fields": {"radius": 0.5}}]}]})");
    load("S");
    run(1.0);
    // Beside the ball, so the rays meet only the floor.
    EXPECT_FALSE(raycast({3, 10, 0}, {0, -1, 0}, 20).has_value());
    // No frame runs between this move and the ray casts below: the queries themselves have to take
    // in the new position.
    obj("Floor").transform().set_position({0, 0, 0});
    const auto down = raycast({3, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(down.has_value());
    // The floor is 1 thick and centred at y = 0, so its top is at 0.5.
    EXPECT_NEAR(down->point.y, 0.5f, 1e-3f);
    // This ray would have met the floor at its old place, x from 45 to 55; a hit here would mean
    // stale bounds.
    EXPECT_FALSE(raycast({53, 10, 0}, {0, -1, 0}, 20).has_value());
    // From here on gravity acts on the ball, which has hung at y = 3 until now.
    obj("Ball").get_component<Rigidbody>()->is_kinematic = false;
    run(2.0);
    // Floor top at 0.5 plus the ball's radius of 0.5.
    EXPECT_NEAR(obj("Ball").transform().position().y, 1.0f, 0.05f);
}

TEST_F(ContactsTest, AStillColliderThatGrowsIsMetAtItsNewSize) {
    // A 2-unit box under a parent sits still; a ray 3 units from its centre misses it until
    // the box grows, by its own size, its own scale or its parent's.
    struct Case {
        const char* name;
        // Enlarges the box in one of the three ways; each gets both objects and uses the one it
        // needs.
        std::function<void(GameObject& parent, GameObject& box)> grow;
    };
    // Each case makes the box 8 wide in x and z, so it reaches 4 from its centre and covers the
    // ray at x = 3. The height stays 2, which lets all the cases share one expected hit height.
    const Case cases[] = {
        {"size", [](GameObject&, GameObject& box) { box.get_component<BoxCollider>()->size = {8, 2, 8}; }},
        {"own scale", [](GameObject&, GameObject& box) { box.transform().set_local_scale({4, 1, 4}); }},
        {"parent scale", [](GameObject& parent, GameObject&) { parent.transform().set_local_scale({4, 1, 4}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is loaded again for each case, so the box starts at 2 units and has been still
        // for a while before it grows.
        add_scene_json("S", R"({"objects": [{"name": "Parent", "children": [
            {"name": "Box", "components": [{"type": "BoxCollider", "fields": {"size": [2, 2, 2]}}]}]}]})");
        load("S");
        run(0.5);
        EXPECT_FALSE(raycast({3, 10, 0}, {0, -1, 0}, 20).has_value());
        c.grow(obj("Parent"), obj("Parent/Box"));
        const auto hit = raycast({3, 10, 0}, {0, -1, 0}, 20);
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
    }
}

// Leaving a trigger by deactivation is reported to the side that is still active, while a
// destroyed object leaves without a word.
TEST_F(ContactsTest, DeactivatingSendsExitsAndReactivatingEntersAgainWhileDestroyingIsSilent) {
    add_scene_json("S", R"({"objects": [
        {"name": "Zone", "tag": "Goal", "components": [
            {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [4, 4, 4]}}, {"type": "PhysicsProbe"}]},
        {"name": "Ball", "tag": "Player", "components": [
            {"type": "Rigidbody", "fields": {"use_gravity": false}}, {"type": "SphereCollider"}, {"type": "PhysicsProbe"}]},
        {"name": "Rock", "tag": "Untagged", "position": [1, 0, 0], "components": [
            {"type": "Rigidbody", "fields": {"use_gravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.2}}]}]})");
    load("S");
    frame(kDt);
    ASSERT_EQ(count("Zone:enter:Ball:Player"), 1);
    ASSERT_EQ(count("Zone:enter:Rock:Untagged"), 1);
    obj("Ball").set_active(false);
    // The body is gone as soon as the object is deactivated, before another step runs; the one
    // left is the rock's.
    EXPECT_EQ(eng().subsystem<PhysicsWorld>().body_count(), 1);
    frame(kDt);
    EXPECT_EQ(count("Zone:exit:Ball:Player"), 1);
    EXPECT_EQ(count("Ball:exit:Zone:Goal"), 0);  // its own scripts are inactive
    obj("Ball").set_active(true);
    frame(kDt);
    // The ball has not moved, yet coming back inside the zone counts as a fresh entry, the second
    // in the log.
    EXPECT_EQ(count("Zone:enter:Ball:Player"), 2);
    destroy(obj("Rock"));
    run(0.1);
    // The exit count stays at zero although the rock was inside the zone when it was destroyed.
    EXPECT_EQ(count("Zone:exit:Rock:Untagged"), 0);
    EXPECT_EQ(eng().subsystem<PhysicsWorld>().body_count(), 1);
}

// A box that slides fast along a wall and drifts slowly into it meets it slowly: the impact
// is the closing speed along the contact's normal, not the speed.
TEST_F(ContactsTest, AGlancingContactHasASmallImpactSpeedWhateverTheSpeed) {
    add_scene_json("S", R"({"objects": [
        {"name": "Wall", "position": [0, 0, 1.5], "components": [
            {"type": "BoxCollider", "fields": {"size": [40, 2, 1]}}, {"type": "PhysicsProbe"}]},
        {"name": "Box", "position": [-10, 0, 0], "components": [
            {"type": "Rigidbody", "fields": {"use_gravity": false, "velocity": [20, 0, 0.5]}},
            {"type": "BoxCollider", "fields": {"size": [2, 1, 1]}}, {"type": "PhysicsProbe"}]}]})");
    load("S");
    // The box's face at z = 0.5 has 0.5 to go to the wall's face at z = 1, which takes 1 s at 0.5
    // per second. By then it has slid to x = 10, still on the wall, which ends at 20.
    run(1.2);
    auto* wall = obj("Wall").get_component<PhysicsProbe>();
    auto* box = obj("Box").get_component<PhysicsProbe>();
    ASSERT_EQ(count("Box:begin:Wall:Untagged"), 1);
    EXPECT_NEAR(glm::length(box->last_begin.relative_velocity), 20, 0.1);
    // The normal on the box's side points from the wall back to the box, along -z.
    EXPECT_NEAR(box->last_begin.normal.z, -1, 1e-3);
    // Only the 0.5 along z closes the gap; the 20 along x is sliding and must not count.
    EXPECT_NEAR(box->last_begin.impact_speed(), 0.5, 0.05);
    EXPECT_NEAR(wall->last_begin.impact_speed(), 0.5, 0.05);
}

TEST_F(ContactsTest, SolidCollisionBeginsAndEndsOnBothObjects) {
    add_scene_json("S", R"({"objects": [
        {"name": "Ground", "tag": "Floor", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}, {"type": "PhysicsProbe"}]},
        {"name": "Ball", "tag": "Player", "position": [0, 5, 0], "components": [
            {"type": "Rigidbody", "fields": {"mass": 3}}, {"type": "SphereCollider", "fields": {"radius": 0.5}},
            {"type": "PhysicsProbe"}]}]})");
    load("S");
    // The fall takes about 0.96 s, which leaves roughly a second for the ball to settle.
    run(2.0);
    EXPECT_EQ(count("Ground:begin:Ball:Player"), 1);
    EXPECT_EQ(count("Ball:begin:Ground:Floor"), 1);
    // No end may be logged while the ball rests: the contact has to hold from step to step.
    EXPECT_EQ(count_prefix("Ball:end"), 0);
    auto* ground = obj("Ground").get_component<PhysicsProbe>();
    auto* ball = obj("Ball").get_component<PhysicsProbe>();
    // What a probe keeps describes the other party: the ground sees the ball's body and collider.
    EXPECT_EQ(ground->last_begin.rigidbody, obj("Ball").get_component<Rigidbody>());
    EXPECT_EQ(ground->last_begin.collider, obj("Ball").get_component<SphereCollider>());
    // The ground has no Rigidbody, so the ball is told of none.
    EXPECT_EQ(ball->last_begin.rigidbody, nullptr);
    // Dropped from 4.5 units above contact: it meets the ground at about sqrt(2 g h).
    EXPECT_NEAR(ball->last_begin.relative_velocity.y, std::sqrt(2 * 9.81 * 4.5), 0.5);
    // Relative velocity is the other's minus one's own, hence the opposite signs: about +9.4 in y
    // for the ball and -9.4 for the ground. The tolerance leaves room for stepping, as gravity
    // adds about 0.2 per step.
    EXPECT_NEAR(ground->last_begin.relative_velocity.y, -std::sqrt(2 * 9.81 * 4.5), 0.5);
    ASSERT_FALSE(ball->last_begin.contact_points.empty());
    EXPECT_NEAR(ball->last_begin.contact_points[0].y, 0, 0.1);
    // Each side's normal points from the other towards itself; head-on, the impact is the
    // whole closing speed, the same for both.
    EXPECT_NEAR(ball->last_begin.normal.y, 1, 1e-3);
    EXPECT_NEAR(ground->last_begin.normal.y, -1, 1e-3);
    EXPECT_NEAR(ball->last_begin.impact_speed(), std::sqrt(2 * 9.81 * 4.5), 0.5);
    EXPECT_NEAR(ground->last_begin.impact_speed(), ball->last_begin.impact_speed(), 1e-4);
    // At rest on the ground.
    EXPECT_NEAR(obj("Ball").transform().position().y, 0.5, 0.05);
    // Thrown up at 10 units/s, the ball is about 2.6 units above the ground after 0.3 s, so the
    // contact has ended.
    obj("Ball").get_component<Rigidbody>()->add_force({0, 10, 0}, ForceMode::VelocityChange);
    run(0.3);
    EXPECT_EQ(count("Ground:end:Ball:Player"), 1);
    EXPECT_EQ(count("Ball:end:Ground:Floor"), 1);
}

// Neither object has a Rigidbody, but unlike two static colliders a character controller makes a
// trigger report.
TEST_F(ContactsTest, ACharacterControllerTriggersAndCountsAsMoving) {
    add_scene_json("S", R"({"objects": [
        {"name": "Zone", "tag": "Goal", "position": [3, 1, 0], "components": [
            {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [1, 2, 4]}}, {"type": "PhysicsProbe"}]},
        {"name": "Walker", "tag": "Player", "position": [0, 1, 0], "components": [
            {"type": "CharacterController"}, {"type": "PhysicsProbe"}]}]})");
    load("S");
    frame(kDt);
    auto* cc = obj("Walker").get_component<CharacterController>();
    // 100 moves of 0.06 carry the walker from x = 0 to 6, through the zone between 2.5 and 3.5. A
    // step follows every move, so the zone is not jumped over.
    for (int i = 0; i < 100; ++i) {
        cc->move({0.06f, 0, 0});
        frame(kDt);
    }
    EXPECT_EQ(count("Zone:enter:Walker:Player"), 1);
    EXPECT_EQ(count("Walker:enter:Zone:Goal"), 1);
    EXPECT_EQ(count("Zone:exit:Walker:Player"), 1);
}

// --- ray casts ----------------------------------------------------------------------------

class RaycastTest : public EngineTest {
protected:
    void SetUp() override {
        // Along +x from the origin: a trigger at 2, a wall on layer 8 at 5, a body at 8 on
        // "Ignore Raycast", the ground plane under everything.
        add_scene_json("S", R"({"objects": [
            {"name": "Ground", "components": [{"type": "PlaneCollider"}]},
            {"name": "Gate", "position": [2, 1, 0], "components": [{"type": "BoxCollider", "fields": {"is_trigger": true}}]},
            {"name": "Wall", "layer": 8, "position": [5.5, 1, 0], "components": [{"type": "BoxCollider"}]},
            {"name": "Hidden", "layer": 2, "position": [8, 1, 0], "components": [{"type": "BoxCollider"}]},
            {"name": "Crate", "position": [12, 1, 0], "components": [
                {"type": "Rigidbody", "fields": {"use_gravity": false}}], "children": [
                {"name": "Lid", "position": [0, 0, 0], "components": [{"type": "BoxCollider"}]}]}]})");
        load("S");
    }
    // Name of the nearest object hit along +x, or "none". The default start at y = 1 runs through
    // the middle of the boxes and parallel to the ground plane, which therefore does not show up.
    std::string first(LayerMask mask, QueryTriggers q, vec3 from = {0, 1, 0}) {
        auto hit = raycast(from, {1, 0, 0}, 100, mask, q);
        return hit ? hit->collider->game_object().name : "none";
    }
};

TEST_F(RaycastTest, TriggersFollowTheGlobalSettingUnlessTheCallSaysOtherwise) {
    EXPECT_TRUE(physics_settings().queries_hit_triggers);
    EXPECT_EQ(first(kDefaultRaycastLayers, QueryTriggers::UseGlobal), "Gate");
    EXPECT_EQ(first(kDefaultRaycastLayers, QueryTriggers::Ignore), "Wall");
    // Only the calls that defer to the global setting change their answer; an explicit Collide
    // still finds the gate.
    physics_settings().queries_hit_triggers = false;
    EXPECT_EQ(first(kDefaultRaycastLayers, QueryTriggers::UseGlobal), "Wall");
    EXPECT_EQ(first(kDefaultRaycastLayers, QueryTriggers::Collide), "Gate");
}

TEST_F(RaycastTest, TheLayerMaskPicksWhatCanBeHit) {
    EXPECT_EQ(first(LayerMask::of({8}), QueryTriggers::UseGlobal), "Wall");
    EXPECT_EQ(first(LayerMask::of({2}), QueryTriggers::UseGlobal), "Hidden");
    // A mask with no layers in it hits nothing, rather than standing for all layers.
    EXPECT_EQ(first(LayerMask{}, QueryTriggers::UseGlobal), "none");
    // The default mask leaves out layer 2: past the wall the next hit is the crate.
    EXPECT_EQ(first(kDefaultRaycastLayers, QueryTriggers::Ignore, {6.5f, 1, 0}), "Lid");
}

TEST_F(RaycastTest, HitsTellPointNormalDistanceAndBody) {
    auto hit = raycast({0, 1, 0}, {2, 0, 0}, 100, LayerMask::of({8}));  // direction need not be unit
    ASSERT_TRUE(hit);
    // The distance is in world units, not in multiples of the direction: a direction of length 2
    // still gives 5, not 2.5.
    EXPECT_NEAR(hit->distance, 5.0f, 1e-3);
    EXPECT_NEAR(hit->point.x, 5.0f, 1e-3);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3);
    EXPECT_EQ(hit->rigidbody, nullptr);
    // The wall's near face is at x = 5, so a ray of 4.9 ends just before it.
    EXPECT_FALSE(raycast({0, 1, 0}, {1, 0, 0}, 4.9f, LayerMask::of({8})));

    auto lid = raycast({10, 1, 0}, {1, 0, 0}, 100);
    ASSERT_TRUE(lid);
    // The box hit is on the child, but the body reported is the one on its parent.
    EXPECT_EQ(lid->rigidbody, obj("Crate").get_component<Rigidbody>());
    EXPECT_NEAR(lid->distance, 1.5f, 1e-3);

    auto down = raycast({3, 10, 3}, {0, -1, 0});
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider->game_object().name, "Ground");
    EXPECT_NEAR(down->distance, 10, 1e-3);
    EXPECT_NEAR(down->normal.y, 1, 1e-4);

    // With all layers and triggers let in, hits come back nearest first; the near faces are at
    // 1.5, 5, 7.5 and 11.5.
    auto all = raycast_all({0, 1, 0}, {1, 0, 0}, 100, LayerMask::all(), QueryTriggers::Collide);
    std::vector<std::string> names;
    for (auto& h : all) names.push_back(h.collider->game_object().name);
    EXPECT_EQ(names, (std::vector<std::string>{"Gate", "Wall", "Hidden", "Lid"}));
    // A direction of zero length gives no hit.
    EXPECT_FALSE(raycast({0, 1, 0}, {0, 0, 0}));
}

// A plane is met on its own equation, from either side, wherever its object stands and
// however it is turned; a ray that stops short of it or runs along it meets nothing.
TEST_F(RaycastTest, APlaneIsMetFromEitherSideWhereverItsObjectStands) {
    auto& slope = scene().create_object("Slope");
    // The layer keeps the ground plane out of these queries; the ray from below crosses y = 0 on
    // its way up and would meet it first.
    slope.layer = 8;
    slope.transform().set_position({0, 4, 0});
    slope.transform().set_euler_angles({0, 0, 45});  // y = x + 4
    slope.add_component<PlaneCollider>();
    // Component of a unit normal at 45 degrees; turning the plane's up direction by 45 about z
    // gives (-s, s, 0).
    const float s = std::sqrt(0.5f);
    // One ray and what it should meet; `distance` and `normal` are read only when `hits` is true.
    // For example, at x = 2 the plane stands at y = 6, so a ray down from 10 travels 4.
    struct Case {
        vec3 from, dir;
        float length;
        bool hits;
        float distance;
        vec3 normal;
    } cases[] = {
        {{0, 10, 0}, {0, -1, 0}, 100, true, 6, {-s, s, 0}},     // from above, through its origin
        {{2, 10, 0}, {0, -1, 0}, 100, true, 4, {-s, s, 0}},     // off its origin, where it stands higher
        {{0, -3, 0}, {0, 1, 0}, 100, true, 7, {s, -s, 0}},      // from below: the normal faces the ray
        {{0, 10, 0}, {0, -1, 0}, 5.9f, false, 0, {}},           // stops short
        {{-5, 0, 0}, {1, 1, 0}, 100, false, 0, {}},             // runs alongside it
    };
    for (const Case& c : cases) {
        const auto hit = raycast(c.from, c.dir, c.length, LayerMask::of({8}));
        ASSERT_EQ(hit.has_value(), c.hits) << c.from.x << "," << c.from.y;
        // A ray that was rightly expected to miss has no hit to look into.
        if (!hit) continue;
        EXPECT_EQ(hit->collider->game_object().name, "Slope");
        EXPECT_NEAR(hit->distance, c.distance, 1e-3);
        EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-4);
        EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-4);
    }
}

// No frame runs in this test, so each ray cast has to pick up the latest move, addition or
// deactivation by itself.
TEST_F(RaycastTest, QueriesSeeObjectsMovedOrAddedSinceTheLastStep) {
    obj("Wall").transform().set_position({3.5f, 1, 0});
    auto hit = raycast({0, 1, 0}, {1, 0, 0}, 100, LayerMask::of({8}));
    ASSERT_TRUE(hit);
    // The wall is 1 thick and now centred at 3.5, so its near face is at 3.
    EXPECT_NEAR(hit->distance, 3.0f, 1e-3);
    auto& post = scene().create_object("Post");
    post.layer = 8;
    post.transform().set_position({1.5f, 1, 0});
    // The radius is set after the collider was added; the sphere's near side is at x = 1, in front
    // of the wall.
    post.add_component<SphereCollider>().radius = 0.5f;
    hit = raycast({0, 1, 0}, {1, 0, 0}, 100, LayerMask::of({8}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->game_object().name, "Post");
    obj("Post").set_active(false);
    hit = raycast({0, 1, 0}, {1, 0, 0}, 100, LayerMask::of({8}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->game_object().name, "Wall");
}

}  // namespace
