/*
 * Turns the player's input axes, fire button and throttle scrollbar into one Move call per physics
 * step on the AeroplaneController found on the same object. Without that controller the step does
 * nothing.
 */
#include "vehicles/AeroplaneUserControl4Axis.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/input/player_devices.h"
#include "engine/ui/scrollbar.h"
#include "vehicles/AeroplaneController.h"

SKYRUN_COMPONENT(AeroplaneUserControl4Axis) {
    t.field("maxRollAngle", &AeroplaneUserControl4Axis::maxRollAngle);
    t.field("maxPitchAngle", &AeroplaneUserControl4Axis::maxPitchAngle);
    t.field("turnspeed", &AeroplaneUserControl4Axis::turnspeed);
    t.field("throttleString", &AeroplaneUserControl4Axis::throttleString);
    t.field("scroll", &AeroplaneUserControl4Axis::scroll);
}

void AeroplaneUserControl4Axis::on_create() { m_Aeroplane = get_component<AeroplaneController>(); }

void AeroplaneUserControl4Axis::on_physics_step() {
    AeroplaneController* plane = m_Aeroplane.get();
    if (!plane) return;
    const engine::Input& input = engine::engine().input();
    float roll = input.axis("Mouse X");
    float pitch = input.axis("Mouse Y");
    m_AirBrakes = input.button("Fire1");
    // Yaw is a plain rate, not an angle error. At turnspeed 2 an axis value of 0.5 already reaches
    // the ±1 limit that Move applies.
    m_Yaw = input.axis("Horizontal") * turnspeed;
    // With no throttle control wired the throttle holds.
    m_Throttle = scroll ? scroll->value() - 0.5f : 0.0f;

    // The keyboard's self-levelling reads the bank it flies from.
    if (auto* devices = engine::Engine::current().find_subsystem<engine::PlayerDevices>())
        devices->report_bank(plane->RollAngle(), maxRollAngle * engine::kDeg2Rad);
    // With maxRollAngle 80, a half stick asks for 40°, or 0.70 rad; at a bank of 0.50 the input is
    // 0.20. An exact zero makes Move substitute its auto-levelling.
    roll = std::clamp(maxRollAngle * roll * engine::kDeg2Rad - plane->RollAngle(), -1.0f, 1.0f);
    pitch = std::clamp(maxPitchAngle * pitch * engine::kDeg2Rad - plane->PitchAngle(), -1.0f, 1.0f);
    plane->Move(roll, pitch, m_Yaw, m_Throttle, m_AirBrakes);
}
