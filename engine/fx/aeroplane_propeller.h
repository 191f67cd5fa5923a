// AeroplanePropeller: spins the propeller part with the flight model's engine power.
//
//   propeller   the part that turns (a child of the aeroplane)
//   max_rpm     turns per minute at full power
//   axis        the turning axis, in the part's own axes (forward by default)
//   rpm()       the current speed, for tests and the renderer
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class AeroplanePropeller : public Component {
public:
    Ref<GameObject> propeller;
    float max_rpm = 2000;
    vec3 axis{0, 0, 1};

    float rpm() const { return rpm_; }

    void on_frame() override;

private:
    float rpm_ = 0;
};

}  // namespace engine
