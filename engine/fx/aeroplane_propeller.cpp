/*
 * Turns the propeller part each frame at a speed proportional to the flight model's share of full
 * engine power.
 */
#include "engine/fx/aeroplane_propeller.h"

#include "engine/core/engine.h"
#include "engine/fx/aeroplane_flight.h"

namespace engine {

SKYRUN_COMPONENT(AeroplanePropeller) {
    t.field("propeller", &AeroplanePropeller::propeller);
    t.field("max_rpm", &AeroplanePropeller::max_rpm);
    t.field("axis", &AeroplanePropeller::axis);
}

void AeroplanePropeller::on_frame() {
    const AeroplaneFlight* flight = find_aeroplane_flight(game_object());
    if (!flight) return;
    const float max_power = flight->max_engine_power();
    // An engine with no maximum power reads as stopped, which also avoids dividing by zero.
    rpm_ = max_power > 0 ? max_rpm * clamp01(flight->engine_power() / max_power) : 0.0f;
    // One rpm is 360 degrees in 60 seconds, hence the 6: 2000 rpm over 0.01 s turns 120 degrees.
    if (GameObject* part = propeller.get())
        part->transform().rotate(axis, rpm_ * 6.0f * static_cast<float>(time().delta), Space::Self);
}

}  // namespace engine
