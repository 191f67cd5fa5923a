// Speedometer: the HUD's speed for what the player drives or swims: a car or the truck in
// km/h, the diver in m/s (a swimmer's speed reads better in metres a second), from the
// speed of the vehicle's body. Hidden while the player flies (the flight readout has the
// aircraft's speed) and when no vehicle is followed.
//
//   SPD 54 km/h
//   SPD 1.4 m/s
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

enum class VehicleKind;

class Speedometer : public engine::Component {
public:
    engine::Ref<engine::GameObject> box;  // shown only for a car, the truck or the diver
    engine::Ref<engine::Text> speed;

    // What the speedometer says for `kind` at `metres_per_second`; empty for an aircraft.
    static std::string SpeedText(VehicleKind kind, float metres_per_second);

    void on_start() override;
    void on_late_frame() override;
};
