// HelicopterController: the helicopter's arcade flight model, run every physics step on its
// rigid body. An engine force raised and lowered by the Up and Down buttons gives lift that
// fades out with height; the stick gives forward thrust, yaw, pitch and roll; the turn
// buttons give extra yaw. Every force is scaled by the body's mass.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Rigidbody;
}
class HeliTouchController;

class HelicopterController : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> HelicopterModel;
    float TurnForce = 3;
    float ForwardForce = 10;
    float ForwardTiltForce = 20;
    float TurnTiltForce = 30;
    float EffectiveHeight = 100;
    float turnTiltForcePercent = 1.5f;
    float turnForcePercent = 1.3f;
    engine::Ref<HeliTouchController> touch;
    bool IsOnGround = true;

    float EngineForce() const { return _engineForce; }
    void SetEngineForce(float value) { _engineForce = value; }

    // Read-only views of the smoothed state (x = lean, y = forward; tilt in degrees).
    engine::vec2 MoveState() const { return hMove; }
    engine::vec2 TiltState() const { return hTilt; }
    float TurnState() const { return hTurn; }

    void on_physics_step() override;
    void on_collision_begin(engine::Collision&) override;
    void on_collision_end(engine::Collision&) override;

private:
    void LiftProcess();
    void MoveProcess();
    void TiltProcess();

    float _engineForce = 0;
    engine::vec2 hMove{0.0f};
    engine::vec2 hTilt{0.0f};
    float hTurn = 0;
};
