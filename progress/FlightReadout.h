// FlightReadout: the HUD's altitude and speed for the aircraft the player flies: the
// aeroplane's own Altitude() and ForwardSpeed(), the helicopter's height above the ground
// below it and the speed of its body; for the aeroplane also the engine's throttle (what the
// lever moves: above the lever's middle it rises, below it falls, at the middle it holds).
// Hidden while the player drives a car or swims. With a throttle row wired the readout's own
// rect is two or three rows tall, by what it shows.
//
//   ALT 120 m
//   SPD 150 km/h
//   THR 64 %
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

class FlightReadout : public engine::Component {
public:
    engine::Ref<engine::GameObject> box;  // shown only for an aircraft
    engine::Ref<engine::Text> altitude;
    engine::Ref<engine::Text> speed;
    engine::Ref<engine::Text> throttle;  // optional; shown for the aeroplane only

    static constexpr float kRowsHeight2 = 84, kRowsHeight3 = 124;

    // "THR 64 %" for a throttle of 0.64.
    static std::string ThrottleText(float throttle);

    // Metres above the ground below `vehicle` (its own colliders and triggers left out);
    // its height when there is no ground under it.
    static float HeightAboveGround(const engine::GameObject& vehicle);

    void on_start() override;
    void on_late_frame() override;
};
