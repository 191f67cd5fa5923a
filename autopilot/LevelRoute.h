// LevelRoute: the way through a level as a pilot or driver would take it, kept in the level
// itself beside its rings, gates and goals (the level tool writes both from the same points).
// The autopilot reads it; nothing in the level's own logic does.
//
//   legs      one per vehicle the player takes in turn (a hand-over starts the next leg)
//   vehicle   path of the body the player drives on that leg
//   kind      "aeroplane", "helicopter", "car", "truck" or "diver"
//   controls  path of that vehicle's on-screen panel (its "Throttle" lever; the helicopter's
//             "Up", "Down", "Left" and "Right" buttons); empty where the axes alone drive it
//   points    in order; `speed` 0 means the vehicle's own cruising pace; `land` marks the
//             aeroplane's touchdown, the helicopter's pad, or where a car or diver stops
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

struct RoutePoint {
    engine::vec3 at{0.0f};
    float speed = 0;
    bool land = false;
};

struct RouteLeg {
    std::string vehicle;
    std::string kind;
    std::string controls;
    std::vector<RoutePoint> points;
};

class LevelRoute : public engine::Component {
public:
    std::vector<RouteLeg> legs;
};

SKYRUN_RECORD(RoutePoint) {
    t.field("at", &RoutePoint::at);
    t.field("speed", &RoutePoint::speed);
    t.field("land", &RoutePoint::land);
}
SKYRUN_RECORD(RouteLeg) {
    t.field("vehicle", &RouteLeg::vehicle);
    t.field("kind", &RouteLeg::kind);
    t.field("controls", &RouteLeg::controls);
    t.field("points", &RouteLeg::points);
}
