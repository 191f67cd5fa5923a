// WingRotator: spins a propeller or rotor part about an axis of its own every physics step.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class WingRotator : public engine::Component {
public:
    engine::vec3 rotationAngle{0.0f};  // the axis, in the object's own axes
    float rotationSpeed = 0;           // degrees per second

    void on_physics_step() override;
};
