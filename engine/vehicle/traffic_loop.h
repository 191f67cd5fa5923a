// TrafficLoop: a car of the driving package's town traffic. It goes round a closed loop of
// world points at a steady speed, facing along the way it goes, and starts `start` units
// along the loop (so several cars share one loop, spaced out). Corners are as round as the
// points make them.
//
// On a kinematic rigid body it moves in each physics step by move_position / move_rotation,
// so it shoves what is in its way and reports contacts like any body (a PlayerCollider
// beside it makes touching it fail the level). Without a body it moves its transform.
//
//   loop.points = {{3.5f, 0, 150}, {3.5f, 0, 300}, ...};   loop.speed = 9;
//   loop.pose_at(s, pos, yaw)   where a car `s` units along the loop is, and its heading
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class TrafficLoop : public Component {
public:
    // Scene fields (same names).
    std::vector<vec3> points;  // the loop, in driving order; the last leads back to the first
    float speed = 8;           // units per second
    float start = 0;           // units along the loop at the start

    float length() const;                       // of the whole loop
    float travelled() const { return along_; }  // units along the loop now (0 .. length)
    // Pose `s` units along the loop (any s; it wraps). Yaw in degrees, 0 along +z.
    void pose_at(float s, vec3& position, float& yaw_degrees) const;

    void on_start() override;
    void on_physics_step() override;

private:
    void move_to(float s, bool teleport);  // for the points as last measured
    void pose_measured(float s, vec3& position, float& yaw_degrees) const;
    const std::vector<float>& segments() const;  // length of each leg, for the points as they are
    float along_ = 0;
    mutable std::vector<vec3> measured_points_;
    mutable std::vector<float> segments_;
    mutable float total_ = 0;
};

}  // namespace engine
