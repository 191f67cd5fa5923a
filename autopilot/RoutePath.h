// RoutePath: the points of a ground or water leg as one line on the map (heights left out),
// measured along its length: where a vehicle is on it, what lies a given distance ahead,
// and how sharply it turns at each point.
//
//   RoutePath path(leg.points, start);   the line from `start` (the vehicle) through the points;
//                                        `start` is left out when it is on the first point
//   path.locate(p, from)                 the distance along the line of the nearest place to p,
//                                        looking from the stretch at distance `from` onwards
//                                        (a vehicle never jumps back to a stretch it has left)
//   path.at(s) / path.direction(s)       the place and the heading of the line at distance s
//   path.turn(k)                         radians the line turns at point k (0 at either end)
#pragma once

#include <vector>

#include "autopilot/LevelRoute.h"
#include "engine/core/math.h"

class RoutePath {
public:
    struct Node {
        engine::vec3 at{0.0f};  // y kept as given, unused for the line
        float s = 0;            // distance along the line
        float speed = 0;
        bool land = false;
        bool start = false;     // the vehicle's own starting place, not a route point
    };

    RoutePath() = default;
    RoutePath(const std::vector<RoutePoint>& points, const engine::vec3& start);

    const std::vector<Node>& nodes() const { return nodes_; }
    float length() const { return nodes_.empty() ? 0 : nodes_.back().s; }

    float locate(const engine::vec3& p, float from = 0) const;
    engine::vec3 at(float s) const;
    engine::vec3 direction(float s) const;
    float turn(size_t k) const;
    // Distance from p to the line (on the map).
    float off_line(const engine::vec3& p, float s) const;

private:
    size_t segment_of(float s) const;
    std::vector<Node> nodes_;
};
