#include "vehicles/AeroplaneController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/collider.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "progress/GameManager.h"

using engine::quat;
using engine::vec3;

int AeroplaneController::points = 0;

SKYRUN_COMPONENT(AeroplaneController) {
    t.field("m_MaxEnginePower", &AeroplaneController::m_MaxEnginePower);
    t.field("m_Lift", &AeroplaneController::m_Lift);
    t.field("m_ZeroLiftSpeed", &AeroplaneController::m_ZeroLiftSpeed);
    t.field("m_RollEffect", &AeroplaneController::m_RollEffect);
    t.field("m_PitchEffect", &AeroplaneController::m_PitchEffect);
    t.field("m_YawEffect", &AeroplaneController::m_YawEffect);
    t.field("m_BankedTurnEffect", &AeroplaneController::m_BankedTurnEffect);
    t.field("m_AerodynamicEffect", &AeroplaneController::m_AerodynamicEffect);
    t.field("m_AutoTurnPitch", &AeroplaneController::m_AutoTurnPitch);
    t.field("m_AutoRollLevel", &AeroplaneController::m_AutoRollLevel);
    t.field("m_AutoPitchLevel", &AeroplaneController::m_AutoPitchLevel);
    t.field("m_AirBrakesEffect", &AeroplaneController::m_AirBrakesEffect);
    t.field("m_ThrottleChangeSpeed", &AeroplaneController::m_ThrottleChangeSpeed);
    t.field("m_DragIncreaseFactor", &AeroplaneController::m_DragIncreaseFactor);
    t.field("timer", &AeroplaneController::timer);
    t.field("Wintext", &AeroplaneController::Wintext);
    t.field("losstext", &AeroplaneController::losstext);
    t.field("BigBang", &AeroplaneController::BigBang);
    t.field("Plane", &AeroplaneController::Plane);
    t.field("WaterTrail", &AeroplaneController::WaterTrail);
    t.field("throtle", &AeroplaneController::throtle);
    t.field("DecreaseSpeedinstructionBox", &AeroplaneController::DecreaseSpeedinstructionBox);
    t.field("Points", &AeroplaneController::Points);
    t.field("audiosource", &AeroplaneController::audiosource);
    t.op("Immobilize", &AeroplaneController::Immobilize);
    t.op("Reset", &AeroplaneController::Reset);
    t.op("setPoint", &AeroplaneController::setPoint);
}

namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->set_active(on);
}

// Below this the heading on the flat is rounding noise (within 0.0006° of vertical).
constexpr float kVerticalFlatLength = 1e-5f;

// The wheel brakes, on the ground with the air brakes on, slow the aeroplane by about 0.4 g,
// shared by all its wheels whatever its mass.
constexpr float kWheelBrakeDeceleration = 4.0f;  // m/s²

vec3 NormalizedOrZero(const vec3& v) {
    const float len = glm::length(v);
    return len > 1e-12f ? v / len : vec3(0.0f);
}

}  // namespace

engine::Rigidbody* AeroplaneController::Body() {
    if (!m_Rigidbody) m_Rigidbody = get_component<engine::Rigidbody>();
    return m_Rigidbody.get();
}

void AeroplaneController::on_start() {
    audiosource = get_component<engine::AudioSource>();

    // Flight start-up: drag baselines, and wheels that roll freely on the ground. Our wheels
    // roll freely undriven and unbraked; any motor torque would drive the aeroplane (0.18 N·m
    // pushes a 1 kg aeroplane at 1.5 m/s², so it would never stand still).
    if (engine::Rigidbody* rb = Body()) {
        m_OriginalDrag = rb->drag;
        m_OriginalAngularDrag = rb->angular_drag;
        m_Started = true;
    }
    m_Wheels.clear();
    for (const auto& child : game_object().children())
        for (engine::WheelCollider* w : child->get_components_in_children<engine::WheelCollider>()) {
            w->motor_torque = 0;
            w->brake_torque = 0;
            m_Wheels.emplace_back(w);
        }

    SetActive(Wintext, false);
    SetActive(DecreaseSpeedinstructionBox, false);
    SetActive(losstext, false);
    setPoint();
}

void AeroplaneController::on_frame() { setPoint(); }

void AeroplaneController::setPoint() {
    if (engine::Text* label = Points.get()) label->text = std::to_string(points);
}

void AeroplaneController::on_trigger_enter(engine::Collider& other) {
    engine::GameObject& obj = other.game_object();
    if (obj.tag == "Obstacles") {
        // The body flies on; only what the player sees turns into the explosion, whose end
        // trigger fails the level a second later.
        GameManager::FailBecause(LossCause::Crashed);
        SetActive(Plane, false);
        SetActive(BigBang, true);
    }
    if (obj.tag == "Ring") {
        obj.set_active(false);
        GameManager::RingPassed(obj);
        points += 10;
        setPoint();
    }
}

void AeroplaneController::on_trigger_exit(engine::Collider& other) {
    if (other.game_object().tag == "SpeedDownInst") SetActive(DecreaseSpeedinstructionBox, false);
}

void AeroplaneController::Immobilize() { m_Immobilized = true; }
void AeroplaneController::Reset() { m_Immobilized = false; }

void AeroplaneController::Move(float rollInput, float pitchInput, float yawInput, float throttleInput,
                               bool airBrakes) {
    engine::Rigidbody* rb = Body();
    if (!rb) return;
    if (!m_Started) {
        m_OriginalDrag = rb->drag;
        m_OriginalAngularDrag = rb->angular_drag;
        m_Started = true;
    }
    engine::Transform& tr = transform();
    const float dt = static_cast<float>(engine::time().delta);

    m_RollInput = std::clamp(rollInput, -1.0f, 1.0f);
    m_PitchInput = std::clamp(pitchInput, -1.0f, 1.0f);
    m_YawInput = std::clamp(yawInput, -1.0f, 1.0f);
    m_ThrottleInput = std::clamp(throttleInput, -1.0f, 1.0f);
    m_AirBrakes = airBrakes;

    // Bank and pitch from the heading on the flat; pointing straight up or down has none,
    // so the last angles stand. "Straight" allows for the rounding of a rotation.
    vec3 flat = tr.forward();
    flat.y = 0;
    if (glm::length(flat) > kVerticalFlatLength) {
        flat = glm::normalize(flat);
        const vec3 lf = tr.inverse_transform_direction(flat);
        m_PitchAngle = std::atan2(lf.y, lf.z);
        const vec3 flat_right = glm::cross(engine::kUp, flat);
        const vec3 lr = tr.inverse_transform_direction(flat_right);
        m_RollAngle = std::atan2(lr.y, lr.x);
    }

    // Auto-level only where the player gives no input; these values are not clamped.
    m_BankedTurnAmount = std::sin(m_RollAngle);
    if (m_RollInput == 0) m_RollInput = -m_RollAngle * m_AutoRollLevel;
    if (m_PitchInput == 0)
        m_PitchInput = -m_PitchAngle * m_AutoPitchLevel -
                       std::abs(m_BankedTurnAmount * m_BankedTurnAmount * m_AutoTurnPitch);

    m_ForwardSpeed = std::max(0.0f, tr.inverse_transform_direction(rb->velocity()).z);

    if (m_Immobilized) m_ThrottleInput = -0.5f;
    m_Throttle = std::clamp(m_Throttle + m_ThrottleInput * dt * m_ThrottleChangeSpeed, 0.0f, 1.0f);
    m_EnginePower = m_Throttle * m_MaxEnginePower;

    const float extra = glm::length(rb->velocity()) * m_DragIncreaseFactor;
    rb->drag = m_AirBrakes ? (m_OriginalDrag + extra) * m_AirBrakesEffect : m_OriginalDrag + extra;
    rb->angular_drag = m_OriginalAngularDrag * m_ForwardSpeed;

    // On the ground the air brakes work the wheel brakes too, so a landing roll stops.
    for (const auto& ref : m_Wheels)
        if (engine::WheelCollider* w = ref.get())
            w->brake_torque = m_AirBrakes && w->is_grounded()
                                  ? rb->mass * kWheelBrakeDeceleration * w->radius / static_cast<float>(m_Wheels.size())
                                  : 0.0f;

    // The air pulls the velocity towards the nose and the nose towards the velocity. A parked
    // aeroplane is at rest on its wheels (velocity exactly zero), so this leaves it alone.
    vec3 velocity = rb->velocity();
    if (glm::length(velocity) > 0) {
        const float along = glm::dot(tr.forward(), glm::normalize(velocity));
        m_AeroFactor = along * along;
        velocity = engine::lerp(velocity, tr.forward() * m_ForwardSpeed,
                                m_AeroFactor * m_ForwardSpeed * m_AerodynamicEffect * dt);
        rb->set_velocity(velocity);
        rb->set_rotation(engine::slerp(rb->rotation(), engine::look_rotation(velocity, tr.up()),
                                       m_AerodynamicEffect * dt));
    }

    const vec3 thrust = m_EnginePower * tr.forward();
    const vec3 lift_direction = NormalizedOrZero(glm::cross(velocity, tr.right()));
    const float zero_lift = engine::inverse_lerp(m_ZeroLiftSpeed, 0.0f, m_ForwardSpeed);
    const float lift_power = m_ForwardSpeed * m_ForwardSpeed * m_Lift * zero_lift * m_AeroFactor;
    rb->add_force(thrust + lift_direction * lift_power);

    // With no forward speed, or flying sideways, the controls do nothing.
    const vec3 torque = m_PitchInput * m_PitchEffect * tr.right() + m_YawInput * m_YawEffect * tr.up() -
                        m_RollInput * m_RollEffect * tr.forward() +
                        m_BankedTurnAmount * m_BankedTurnEffect * tr.up();
    rb->add_torque(torque * m_ForwardSpeed * m_AeroFactor);

    const vec3 below = tr.position() - vec3(0, 10, 0);
    if (auto hit = engine::raycast(below, vec3(0, -1, 0))) {
        m_Altitude = hit->distance + 10;
    } else {
        m_Altitude = tr.position().y;
    }
}
