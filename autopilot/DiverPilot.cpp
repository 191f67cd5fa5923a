#include "autopilot/DiverPilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autopilot/PilotHands.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

using engine::vec3;
using namespace autopilot_math;

namespace {

constexpr float kAhead = 4;        // metres along the route the diver makes for
constexpr float kSlowing = 3;      // m/s² planned for
constexpr float kTurnGrip = 4;     // m/s² of turn
constexpr float kCornerCut = 3;    // metres a turn is rounded off by
constexpr float kPush = 1.5f;      // stick per m/s of velocity still wanted
constexpr float kLookOut = 16;     // metres the diver looks ahead for balloons
constexpr float kClear = 3;        // from a balloon's middle to the diver's line (its body is 1.9 long)

vec3 right_of(const vec3& dir) { return {dir.z, 0, -dir.x}; }

// What must not be touched: the game's balloons.
bool hazard(const engine::GameObject& go) { return go.tag == "Balloon"; }

}  // namespace

DiverPilot::DiverPilot(engine::GameObject& diver, const RouteLeg& leg)
    : Driver(diver), path_(leg.points, diver.transform().position()) {}

void DiverPilot::drive(PilotHands& hands) {
    if (!vehicle() || !seen() || path_.nodes().size() < 2) return;
    const auto& nodes = path_.nodes();
    along_ = path_.locate(position_, std::max(0.0f, along_ - 2));

    float want = pace_;
    for (size_t k = 1; k < nodes.size(); ++k) {
        const RoutePath::Node& n = nodes[k];
        if (n.s < along_ - 0.5f) continue;
        if (n.s > along_ + 60) break;
        float at = n.speed > 0 ? n.speed : pace_;
        const float turn = path_.turn(k);
        if (turn > 0.05f) at = std::min(at, std::sqrt(kTurnGrip * kCornerCut / std::tan(turn / 2)));
        if (n.land && k + 1 == nodes.size()) at = 0;
        want = std::min(want, std::sqrt(at * at + 2 * kSlowing * std::max(0.0f, n.s - along_)));
    }
    const float to_end = glm::length(flat(nodes.back().at - position_));
    if (nodes.back().land && to_end < 1.0f && glm::length(flat(velocity_)) < 0.5f) arrived_ = true;
    if (arrived_) want = 0;
    want_ = want;

    vec3 aim = path_.at(along_ + kAhead);
    aim = round_hazards(aim);
    const vec3 to = flat(aim - position_);
    const float d = glm::length(to);
    const vec3 wanted = d > 1e-3f ? to / d * want : vec3(0.0f);
    const vec3 push = (wanted - flat(velocity_)) * kPush;
    hands.axis("Horizontal", engine::clampf(push.x, -1, 1));
    hands.axis("Vertical", engine::clampf(push.z, -1, 1));
}

vec3 DiverPilot::round_hazards(vec3 aim) {
    engine::GameObject* self = vehicle();
    // A fan of looks ahead, along the route and to either side of it.
    const float base = heading_of(path_.direction(along_));
    hazards_.clear();
    for (int i = -4; i <= 4; ++i) {
        const float a = base + i * 12.5f * engine::kDeg2Rad;
        const vec3 dir(std::sin(a), 0, std::cos(a));
        for (const engine::RaycastHit& hit : engine::raycast_all(position_, dir, kLookOut, engine::kDefaultRaycastLayers,
                                                                 engine::QueryTriggers::Collide)) {
            if (!hit.collider) continue;
            const engine::GameObject& go = hit.collider->game_object();
            if (&go == self || !hazard(go)) continue;
            const vec3 h = go.transform().position();
            bool known = false;
            for (const vec3& k : hazards_) known = known || glm::length(flat(k - h)) < 0.1f;
            if (!known) hazards_.push_back(h);
        }
    }
    // The nearest one ahead that the route passes too close: make for a place beside it, on
    // the far side of the route from it (the diver's own side when the route runs right over it).
    float nearest = 1e9f;
    vec3 beside = aim;
    for (const vec3& h : hazards_) {
        const float at = path_.locate(h, along_);
        if (at < along_ - 0.5f || at - along_ > nearest) continue;
        const vec3 on = path_.at(at);
        if (glm::length(flat(h - on)) >= kClear) continue;
        const vec3 n = right_of(path_.direction(at));
        float side = glm::dot(flat(on - h), n);
        if (std::abs(side) < 0.3f) side = glm::dot(flat(position_ - h), n);
        const vec3 place = h + n * (side >= 0 ? 1.0f : -1.0f) * kClear * 1.15f;
        // Until the diver is level with it.
        if (glm::dot(flat(place - position_), path_.direction(at)) < 0.3f) continue;
        nearest = at - along_;
        beside = vec3(place.x, aim.y, place.z);
    }
    return beside;
}

std::string DiverPilot::status() const {
    char buf[200];
    std::snprintf(buf, sizeof buf, "diver %.0f of %.0f m, at (%.1f, %.1f, %.1f), %.1f m/s for %.1f%s", along_,
                  path_.length(), position_.x, position_.y, position_.z, glm::length(flat(velocity_)), want_,
                  arrived_ ? ", arrived" : "");
    return buf;
}
