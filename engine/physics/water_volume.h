// WaterVolume: water that holds up what floats in it. It sits on an object with a trigger
// BoxCollider, the water's volume: every physics step, each body moved by forces whose centre
// is inside that box is pushed up against gravity with buoyancy × its weight, and the water
// slows it, on top of its own drag, for as long as it is inside.
//
//   buoyancy       share of the weight the water carries: 1 floats level, more rises, less
//                  sinks; bodies that gravity does not pull are not pushed up either
//   drag           extra drag inside, as the rigid body's own: v <- v / (1 + drag · dt)
//   angular_drag   the same for turning
//   contains(p)    whether a world point is inside the water
//
// The water has no effect without its BoxCollider (logged once); the box should be a
// trigger, or it is also a solid block.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class WaterVolume : public Component {
public:
    float buoyancy = 1;
    float drag = 1;
    float angular_drag = 1;

    bool contains(const vec3& world_point) const;

    void on_physics_step() override;

private:
    bool warned_ = false;
};

}  // namespace engine
