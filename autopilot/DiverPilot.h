// DiverPilot: swims the diver of a leg through its points with the stick alone
// ("Horizontal" pushes along +x, "Vertical" along +z, whichever way the diver faces).
//
// The stick asks for a velocity: along the route towards a place a few metres ahead, at the
// point's `speed` (0: an easy swimming pace), slowing into sharp turns and to a stop at the
// last `land` point; the push is the difference between that velocity and the one the diver
// has, so the water's drag and any drift are swum out. The route's points keep clear of the
// balloons; should a balloon still be in the way (looked for by rays fanned out ahead), the
// diver swims round it.
#pragma once

#include <string>
#include <vector>

#include "autopilot/Driver.h"
#include "autopilot/RoutePath.h"

class DiverPilot : public Driver {
public:
    DiverPilot(engine::GameObject& diver, const RouteLeg& leg);

    void drive(PilotHands& hands) override;
    bool arrived() const override { return arrived_; }
    std::string status() const override;

    float along() const { return along_; }

    // Balloons seen near the way ahead in the last frame.
    const std::vector<engine::vec3>& hazards() const { return hazards_; }

private:
    // The aim moved aside from every balloon in view that the straight line to it passes too
    // close to.
    engine::vec3 round_hazards(engine::vec3 aim);

    RoutePath path_;
    std::vector<engine::vec3> hazards_;
    float along_ = 0;
    float pace_ = 4.5f;  // m/s
    bool arrived_ = false;
    float want_ = 0;
};
