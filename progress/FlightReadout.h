// FlightReadout: the HUD's altitude and speed for the aircraft the player flies: the
// aeroplane's own Altitude() and ForwardSpeed(), the helicopter's height above the ground
// below it and the speed of its body. Hidden while the player drives a car or swims.
//
//   ALT 120 m
//   SPD 150 km/h
#pragma once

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

    // Metres above the ground below `vehicle` (its own colliders and triggers left out);
    // its height when there is no ground under it.
    static float HeightAboveGround(const engine::GameObject& vehicle);

    void on_start() override;
    void on_late_frame() override;
};
