/*
 * Each physics step measures the distance to the target, then either walks one step towards it or
 * settles into idling. isNear is the latch between the two: once set, nothing clears it, so
 * walking does not resume. moveDirection carries the velocity from step to step, which lets a fall
 * build up speed.
 */
#include "vehicles/PlayerFollower.h"

#include <charconv>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/animation.h"
#include "engine/physics/character_controller.h"

using engine::vec3;

SKYRUN_COMPONENT(PlayerFollower) {
    t.field("maxForwardSpeed", &PlayerFollower::maxForwardSpeed);
    t.field("gravity", &PlayerFollower::gravity);
    t.field("Idle", &PlayerFollower::Idle);
    t.field("Walk", &PlayerFollower::Walk);
    t.field("targetPlayer", &PlayerFollower::targetPlayer);
    t.field("followRange", &PlayerFollower::followRange);
}

namespace {

// Shortest text that reads back as the same number ("3", "12.5").
std::string FloatText(float v) {
    char buf[32];
    // to_chars writes no terminating zero, so the string must end at res.ptr; 32 characters are
    // ample for the shortest form of a float.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

}  // namespace

void PlayerFollower::PlayClip(const engine::AnimationClip& clip, bool loop) {
    engine::Animation* anim = get_component<engine::Animation>();
    if (!anim) return;
    anim->clip = clip;
    anim->wrap_mode = loop ? engine::WrapMode::Loop : engine::WrapMode::Once;
    anim->play();
}

void PlayerFollower::on_start() {
    controller = get_component<engine::CharacterController>();
    PlayClip(Idle, true);
}

void PlayerFollower::on_physics_step() {
    engine::GameObject* followed = targetPlayer.get();
    if (!followed) return;
    const float dt = static_cast<float>(engine::time().delta);
    engine::Transform& tr = transform();
    const vec3 goal = followed->transform().position();
    const float d = glm::distance(goal, tr.position());
    engine::log("Distance: " + FloatText(d));

    // With followRange at 20, a distance of 4 still walks, because this test comes before the one
    // against 5. A distance of 3 fails it and sets the latch, while 25 does neither.
    if (d <= static_cast<float>(followRange) && d > 3 && !isNear) {
        // The height difference is dropped so that the goal rotation stays upright. The slerp then
        // closes a share of the remaining turn: 0.2 of it at a 0.02 second step.
        vec3 toward = goal - tr.position();
        toward.y = 0;
        // Straight below or above the target there is no heading to turn to.
        if (glm::length(toward) > 1e-6f)
            tr.set_rotation(engine::slerp(tr.rotation(), engine::look_rotation(toward, engine::kUp), 10.0f * dt));
        engine::log("InSide Outer IF");
        engine::CharacterController* cc = controller.get();
        if (cc && cc->is_grounded()) {
            engine::log("Inside Inner IF");
            // On the ground the velocity is rebuilt from the facing, 10 * 6 = 60 units per second
            // by default, which also discards the fall speed gathered so far.
            moveDirection = tr.forward() * 10.0f * maxForwardSpeed;
        }
        // Airborne it keeps its last horizontal velocity and falls.
        moveDirection.y -= gravity * dt;
        // Gravity has already been multiplied by dt to give a speed; this second dt turns the
        // whole velocity into a distance for the step.
        if (cc) cc->move(moveDirection * dt);
        PlayClip(Walk, false);
    } else if (d <= 5) {
        isNear = true;
        PlayClip(Idle, false);
    }
}
