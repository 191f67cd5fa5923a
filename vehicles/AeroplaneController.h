// AeroplaneController: the aeroplane's arcade flight model and its game hooks.
//
// Flight: Move(roll, pitch, yaw, throttle rate, air brakes) runs one step of the model on
// the aeroplane's rigid body (the input script calls it every physics step): engine thrust,
// lift that fades with forward speed, speed-dependent drag, turning torques, the velocity
// and nose pulled into line, auto-levelling without stick input, and the altitude above
// the ground. Angles are in radians. On the ground it stands and rolls on the wheel
// colliders below it (free to roll), and the air brakes also brake the wheels.
//
// Game: the score `points` shared by every aeroplane for the whole run (+10 per ring, each
// ring also counted for the level's figures), crashing into obstacles (the visible body
// swapped for the explosion, "Crashed" named as the cause of the loss), the slow-down hint
// and the score label.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/fx/aeroplane_flight.h"

namespace engine {
class AudioSource;
class Rigidbody;
class Scrollbar;
class Text;
class WheelCollider;
}  // namespace engine

class AeroplaneController : public engine::Component, public engine::AeroplaneFlight {
public:
    // --- flight tuning (editable in the scene) ----------------------------------------
    float m_MaxEnginePower = 40;
    float m_Lift = 0.002f;
    float m_ZeroLiftSpeed = 300;
    float m_RollEffect = 0.1f;
    float m_PitchEffect = 1;
    float m_YawEffect = 0.2f;
    float m_BankedTurnEffect = 10;
    float m_AerodynamicEffect = 1;
    float m_AutoTurnPitch = 0.5f;
    float m_AutoRollLevel = 0.2f;
    float m_AutoPitchLevel = 0.2f;
    float m_AirBrakesEffect = 3;
    float m_ThrottleChangeSpeed = 0.3f;
    float m_DragIncreaseFactor = 0.001f;

    // --- game fields (wired in the scene) ---------------------------------------------
    engine::Ref<engine::Text> timer;
    engine::Ref<engine::GameObject> Wintext;
    engine::Ref<engine::GameObject> losstext;
    engine::Ref<engine::GameObject> BigBang;
    engine::Ref<engine::GameObject> Plane;
    engine::Ref<engine::GameObject> WaterTrail;
    engine::Ref<engine::Scrollbar> throtle;
    engine::Ref<engine::GameObject> DecreaseSpeedinstructionBox;
    engine::Ref<engine::Text> Points;
    static int points;  // the aeroplane score, for the whole run
    engine::Ref<engine::AudioSource> audiosource;

    // --- flight state (set only by the model) -----------------------------------------
    float Altitude() const { return m_Altitude; }
    float Throttle() const { return m_Throttle; }
    bool AirBrakes() const { return m_AirBrakes; }
    float ForwardSpeed() const { return m_ForwardSpeed; }
    float EnginePower() const { return m_EnginePower; }
    float MaxEnginePower() const { return m_MaxEnginePower; }
    float RollAngle() const { return m_RollAngle; }
    float PitchAngle() const { return m_PitchAngle; }
    float RollInput() const { return m_RollInput; }
    float PitchInput() const { return m_PitchInput; }
    float YawInput() const { return m_YawInput; }
    float ThrottleInput() const { return m_ThrottleInput; }
    // Share of the velocity along the nose (0..1), as last computed.
    float AeroFactor() const { return m_AeroFactor; }

    // One step of the model; once per physics step.
    void Move(float rollInput, float pitchInput, float yawInput, float throttleInput, bool airBrakes);
    // The engine winds down from now on, whatever the throttle input; Reset lifts it.
    void Immobilize();
    void Reset();
    // Writes `points` into the score label.
    void setPoint();

    void on_start() override;
    void on_frame() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

    // For the aeroplane's effects.
    float throttle() const override { return m_Throttle; }
    float engine_power() const override { return m_EnginePower; }
    float max_engine_power() const override { return m_MaxEnginePower; }
    float roll_input() const override { return m_RollInput; }
    float pitch_input() const override { return m_PitchInput; }
    float yaw_input() const override { return m_YawInput; }
    float altitude() const override { return m_Altitude; }
    float forward_speed() const override { return m_ForwardSpeed; }
    bool air_brakes() const override { return m_AirBrakes; }

private:
    engine::Rigidbody* Body();

    float m_Altitude = 0;
    float m_Throttle = 0;
    bool m_AirBrakes = false;
    float m_ForwardSpeed = 0;
    float m_EnginePower = 0;
    float m_RollAngle = 0;
    float m_PitchAngle = 0;
    float m_RollInput = 0;
    float m_PitchInput = 0;
    float m_YawInput = 0;
    float m_ThrottleInput = 0;

    float m_OriginalDrag = 0;
    float m_OriginalAngularDrag = 0;
    float m_AeroFactor = 0;
    bool m_Immobilized = false;
    float m_BankedTurnAmount = 0;
    engine::Ref<engine::Rigidbody> m_Rigidbody;
    std::vector<engine::Ref<engine::WheelCollider>> m_Wheels;  // the landing gear, found at start
    bool m_Started = false;  // drag baselines taken
};
