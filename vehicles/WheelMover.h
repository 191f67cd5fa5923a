// WheelMover: spins a wheel or fan about its own axes by a fixed amount every frame.
#pragma once

#include "engine/core/component.h"

class WheelMover : public engine::Component {
public:
    float turnSpeed = 10;  // degrees per frame
    bool X = false;
    bool Y = false;
    bool Z = false;
    float direction = 1;

    void on_frame() override;
};
