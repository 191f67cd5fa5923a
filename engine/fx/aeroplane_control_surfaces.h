// AeroplaneControlSurfaces: ailerons, elevator and rudder follow the flight model's
// roll, pitch and yaw inputs.
//
//   surfaces     one entry per moving part: the part, what drives it, how far it turns at
//                full input (degrees; give the other wing's aileron a negative amount)
//                and about which of its own axes
//   smoothing    how fast a part reaches its deflection (share per second)
//   deflection(i) the current angle of surface i, degrees
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

enum class ControlSurfaceType { Aileron, Elevator, Rudder };

struct ControlSurface {
    Ref<GameObject> part;
    ControlSurfaceType type = ControlSurfaceType::Aileron;
    float amount = 30;
    vec3 axis{1, 0, 0};
};

class AeroplaneControlSurfaces : public Component {
public:
    std::vector<ControlSurface> surfaces;
    float smoothing = 5;

    float deflection(size_t i) const { return i < angles_.size() ? angles_[i] : 0.0f; }

    void on_start() override;
    void on_frame() override;

private:
    std::vector<quat> rest_;    // each part's local rotation at start
    std::vector<float> angles_;
};

}  // namespace engine

SKYRUN_ENUM(engine::ControlSurfaceType, {"Aileron", 0}, {"Elevator", 1}, {"Rudder", 2})
SKYRUN_RECORD(engine::ControlSurface) {
    t.field("part", &engine::ControlSurface::part);
    t.field("type", &engine::ControlSurface::type);
    t.field("amount", &engine::ControlSurface::amount);
    t.field("axis", &engine::ControlSurface::axis);
}
