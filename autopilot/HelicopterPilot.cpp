#include "autopilot/HelicopterPilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autopilot/PilotHands.h"
#include "engine/core/engine.h"
#include "vehicles/HelicopterController.h"

using engine::vec3;
using namespace autopilot_math;

namespace {
constexpr float kG = 9.81f;
}

HelicopterPilot::HelicopterPilot(engine::GameObject& heli, const RouteLeg& leg)
    : Driver(heli),
      up_(leg.controls + "/Up"),
      down_(leg.controls + "/Down"),
      left_(leg.controls + "/Left"),
      right_(leg.controls + "/Right"),
      route_(leg.points) {
    leg_start_ = heli.transform().position();
    ground_ = leg_start_.y;
    // A leg starts with the helicopter on its pad, engine off.
    if (auto* model = heli.get_component<HelicopterController>()) effective_height_ = model->EffectiveHeight;
}

void HelicopterPilot::stepped(double) {
    // What the buttons did to the engine in this step.
    if (up_held_) engine_force_ += 0.1f;
    if (down_held_) engine_force_ = std::max(0.0f, engine_force_ - 0.2f);
}

void HelicopterPilot::drive(PilotHands& hands) {
    engine::GameObject* heli = vehicle();
    if (!heli || !seen()) return;
    engine::Transform& t = heli->transform();
    const vec3 p = position_;
    auto hold = [&](const std::string& path, bool want) { return hands.hold(path, want) && want; };
    if (next_ >= route_.size()) {
        // Down on the pad: lift off.
        phase_ = Phase::Settled;
        up_held_ = hold(up_, false);
        down_held_ = hold(down_, true);
        hold(left_, false);
        hold(right_, false);
        hands.axis("Vertical", 0);
        hands.axis("Horizontal", 0);
        return;
    }
    const RoutePoint& w = route_[next_];
    const vec3 leg = flat(w.at - leg_start_);
    const float length = std::max(1.0f, glm::length(leg));
    const vec3 dir = leg / length;
    const float along = glm::dot(flat(p - leg_start_), dir);
    const float dist = glm::length(flat(w.at - p));
    // Aim a little ahead on the leg, so a side drift is flown out on the way.
    const vec3 aim = w.land || length - along < 40 ? w.at : leg_start_ + dir * std::min(length, along + 40);
    const vec3 to_aim = flat(aim - p);
    const float heading = heading_of(t.forward());
    const float want_heading = glm::length(to_aim) > 3 ? heading_of(to_aim) : heading;
    const float herr = wrap_pi(want_heading - heading);
    const vec3 vflat = flat(velocity_);
    const float ground_speed = glm::length(vflat);

    // Height: climb first, then each point's height; over a landing pad, settle.
    float want_height = w.at.y;
    if (phase_ == Phase::Climb) {
        want_height = route_.front().at.y;
        if (p.y > ground_ + 0.7f * (want_height - ground_)) phase_ = Phase::Route;
    } else if (w.land) {
        want_height = dist < 5 && ground_speed < 2 ? w.at.y - 3 : std::max(p.y, w.at.y + 10);
    }
    const float climb = engine::clampf(0.6f * (want_height - p.y), -3.0f, 5.0f);
    const float want_accel = 1.5f * (climb - velocity_.y);
    const float share = effective_height_ > 0 ? 1 - engine::clampf(p.y / effective_height_, 0, 1) : 1.0f;
    const float tilt = std::max(0.5f, t.up().y);
    // The lift acts twice a step (before and after the controls), each engine force x share.
    const float want_force = share > 0.05f ? (kG + want_accel) / (2 * share * tilt) : 0;
    up_held_ = hold(up_, engine_force_ < want_force - 0.05f);
    down_held_ = hold(down_, engine_force_ > want_force + 0.15f);

    // Turn towards the aim with the turn buttons, holding a yaw rate.
    const float want_rate = engine::clampf(1.2f * herr, -0.7f, 0.7f);
    const bool steering = phase_ != Phase::Climb;
    hold(right_, steering && yaw_rate_ < want_rate - 0.05f);
    hold(left_, steering && yaw_rate_ > want_rate + 0.05f);

    // Forward on the stick, with a touch of side so both axes read (no lean below half).
    const float want_speed = w.land ? std::min(cruise_, std::sqrt(std::max(0.0f, 2 * 1.0f * (dist - 4)))) : cruise_;
    const float forward = glm::dot(vflat, t.forward());
    float stick = 0;
    if (steering && std::abs(herr) < 0.6f) {
        if (forward < want_speed - 1) stick = 1;
        else if (forward > want_speed + 1.5f) stick = -1;
    } else if (std::abs(herr) > 1.2f && forward > 3) {
        stick = -1;  // a sharp turn: slow down and turn on the spot
    }
    hands.axis("Vertical", stick);
    hands.axis("Horizontal", stick != 0 ? 0.1f : 0.0f);

    if (!w.land && (along >= length || dist < 8)) {
        ++next_;
        leg_start_ = w.at;
    } else if (w.land && dist < 5 && ground_speed < 2 && p.y < w.at.y + 2) {
        settle_time_ += static_cast<float>(engine::time().delta);
        if (settle_time_ > 0.5f) ++next_;
    }
}

std::string HelicopterPilot::status() const {
    static const char* const phases[] = {"climb", "route", "settled"};
    char buf[200];
    std::snprintf(buf, sizeof buf, "helicopter %s, point %zu of %zu, at (%.0f, %.0f, %.0f), %.1f m/s, lift %.1f",
                  phases[static_cast<int>(phase_)], next_, route_.size(), position_.x, position_.y, position_.z,
                  glm::length(velocity_), engine_force_);
    return buf;
}
