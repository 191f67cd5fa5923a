/*
 * Flies the helicopter by adding forces and torques to its body from the flags of a
 * HeliTouchController. Two values carry over between steps: _engineForce, and the virtual stick
 * hMove, kept within -1 to 1 on both axes. The three Process methods turn them into lift, push,
 * yaw and tilt. They run twice per physics step, before and after the input is applied, so both
 * sets of forces add up and the smoothing of hTurn and hTilt advances twice. Forces are multiplied
 * by the body's mass, so the tuning values act as accelerations.
 */
#include "vehicles/HelicopterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "vehicles/HeliTouchController.h"

using engine::vec3;

SKYRUN_COMPONENT(HelicopterController) {
    t.field("HelicopterModel", &HelicopterController::HelicopterModel);
    t.field("TurnForce", &HelicopterController::TurnForce);
    t.field("ForwardForce", &HelicopterController::ForwardForce);
    t.field("ForwardTiltForce", &HelicopterController::ForwardTiltForce);
    t.field("TurnTiltForce", &HelicopterController::TurnTiltForce);
    t.field("EffectiveHeight", &HelicopterController::EffectiveHeight);
    t.field("turnTiltForcePercent", &HelicopterController::turnTiltForcePercent);
    t.field("turnForcePercent", &HelicopterController::turnForcePercent);
    t.field("touch", &HelicopterController::touch);
    t.field("IsOnGround", &HelicopterController::IsOnGround);
}

void HelicopterController::on_physics_step() {
    engine::Rigidbody* body = HelicopterModel.get();
    HeliTouchController* in = touch.get();
    if (!body || !in) return;
    const float dt = static_cast<float>(engine::time().delta);
    const float mass = body->mass;

    // Forces from the state the previous step left.
    LiftProcess();
    MoveProcess();
    TiltProcess();

    // A released stick drifts back towards the middle.
    float dY = hMove.y > 0 ? -dt : (hMove.y < 0 ? dt : 0.0f);
    float dX = hMove.x > 0 ? -dt : (hMove.x < 0 ? dt : 0.0f);

    // These amounts are per physics step and not scaled by dt, so a different step length changes
    // how fast the engine responds. Ten steps of up are undone by five of down.
    if (in->moveup) _engineForce += 0.1f;
    if (in->movedown) {
        _engineForce -= 0.2f;
        if (!IsOnGround) {
            engine::Transform& tr = transform();
            // Sinks by half a unit per second directly, on top of the falling engine force, so the
            // descent begins before the lift has dropped.
            tr.set_position(tr.position() - vec3(0, 0.5f * static_cast<float>(engine::time().smooth_delta), 0));
        }
        if (_engineForce < 0) _engineForce = 0;
    }
    // The turn weakens as the stick moves forward or back: a turnForcePercent of 1.5 gives 1.5
    // times the mass at centre and 0.5 at full stick. A value below 1 would reverse the turn near
    // full stick.
    if (in->left && !IsOnGround) body->add_relative_torque(vec3(0, -(turnForcePercent - std::abs(hMove.y)) * mass, 0));
    if (in->right && !IsOnGround) body->add_relative_torque(vec3(0, (turnForcePercent - std::abs(hMove.y)) * mass, 0));
    // Replaces the drift worked out above instead of adding to it, so the stick moves at one unit
    // per second and needs a second from the middle to full.
    if (in->forward && !IsOnGround) dY = dt;
    if (in->backward && !IsOnGround) dY = -dt;
    if (in->leanright && !IsOnGround) dX = dt;
    if (in->leanleft && !IsOnGround) dX = -dt;

    hMove.y = std::clamp(hMove.y + dY, -1.0f, 1.0f);
    hMove.x = std::clamp(hMove.x + dX, -1.0f, 1.0f);

    // And again with the new input.
    LiftProcess();
    MoveProcess();
    TiltProcess();
}

// Lift fades linearly with height, from the whole engine force at y 0 or below to none at
// EffectiveHeight, which makes that a ceiling for powered climbing. With EffectiveHeight 100 and a
// force of 20, y 25 gives 15 per unit of mass. EffectiveHeight must not be zero. The force follows
// the body's own up axis, so tilting also pulls it sideways.
void HelicopterController::LiftProcess() {
    engine::Rigidbody& body = *HelicopterModel;
    const float h = std::clamp(body.position().y / EffectiveHeight, 0.0f, 1.0f);
    const float lift = engine::lerp(0.0f, _engineForce, 1.0f - h);
    body.add_relative_force(vec3(0, lift * body.mass, 0));
}

void HelicopterController::MoveProcess() {
    engine::Rigidbody& body = *HelicopterModel;
    const float dt = static_cast<float>(engine::time().delta);
    // Forward stick blends in the reduced turn. With turnTiltForcePercent 1.3, full sideways stick
    // gives TurnForce at centre or when pulled back, but 0.3 of it at full forward.
    const float turn = TurnForce * engine::lerp(hMove.x, hMove.x * (turnTiltForcePercent - std::abs(hMove.y)),
                                                std::max(0.0f, hMove.y));
    // TurnForce counts twice, in the target and in how quickly hTurn approaches it.
    hTurn = engine::lerp(hTurn, turn, dt * TurnForce);
    body.add_relative_torque(vec3(0, hTurn * body.mass, 0));
    // Never backwards: back input only pitches the nose up and lets the lift pull back.
    body.add_relative_force(vec3(0, 0, std::max(0.0f, hMove.y * ForwardForce * body.mass)));
}

void HelicopterController::TiltProcess() {
    engine::Transform& model = HelicopterModel->transform();
    const float dt = static_cast<float>(engine::time().delta);
    // Each call closes a fraction dt of the gap to the wanted angle, so the tilt lags behind the
    // stick and levels out gradually once hMove returns to the middle.
    hTilt.x = engine::lerp(hTilt.x, hMove.x * TurnTiltForce, dt);
    hTilt.y = engine::lerp(hTilt.y, hMove.y * ForwardTiltForce, dt);
    // Pitch and roll are set outright; only the yaw is left to the physics.
    const float yaw = model.local_euler_angles().y;
    model.set_local_euler_angles(vec3(hTilt.y, yaw, -hTilt.x));
}

void HelicopterController::on_collision_begin(engine::Collision&) { IsOnGround = false; }
void HelicopterController::on_collision_end(engine::Collision&) { IsOnGround = false; }
