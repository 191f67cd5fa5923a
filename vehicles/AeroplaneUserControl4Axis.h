// AeroplaneUserControl4Axis: the on-screen controls into the flight model's five inputs,
// every physics step. The stick asks for a bank and pitch angle; the input passed on is
// what is left to turn, in radians, limited to ±1. The throttle scrollbar is a rate:
// above its middle the throttle rises, below it falls.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Scrollbar;
}
class AeroplaneController;

class AeroplaneUserControl4Axis : public engine::Component {
public:
    float maxRollAngle = 80;
    float maxPitchAngle = 80;
    float turnspeed = 2;
    std::string throttleString;
    engine::Ref<engine::Scrollbar> scroll;
    engine::Ref<AeroplaneController> m_Aeroplane;
    float m_Throttle = 0;
    bool m_AirBrakes = false;
    float m_Yaw = 0;

    void on_create() override;
    void on_physics_step() override;
};
