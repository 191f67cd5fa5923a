#include "autopilot/AeroplanePilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autopilot/PilotHands.h"
#include "vehicles/AeroplaneController.h"

using engine::vec3;
using namespace autopilot_math;

namespace {

// Bank angle as the flight model reads it: positive with the right wing down.
float bank_of(const engine::Transform& t) {
    vec3 f(t.forward().x, 0, t.forward().z);
    if (glm::length(f) < 1e-4f) return 0;
    f = glm::normalize(f);
    const vec3 flat_right = glm::cross(vec3(0, 1, 0), f);
    return std::atan2(glm::dot(flat_right, t.up()), glm::dot(flat_right, t.right()));
}

}  // namespace

AeroplanePilot::AeroplanePilot(engine::GameObject& plane, const RouteLeg& leg, AeroplaneTuning tuning)
    : Driver(plane), lever_path_(leg.controls + "/Throttle"), tuning_(tuning), route_(leg.points) {
    leg_start_ = plane.transform().position();
    runway_heading_ = heading_of(plane.transform().forward());
    ground_ = leg_start_.y;
    if (auto* model = plane.get_component<AeroplaneController>()) throttle_change_speed_ = model->m_ThrottleChangeSpeed;
    // Standing on the runway the engine is off; the lever is wherever it was left.
    lever_ = PilotHands::lever_at(lever_path_, 0.5f);
}

void AeroplanePilot::stepped(double dt) {
    // What the lever did to the engine in this step.
    throttle_ = engine::clampf(throttle_ + (lever_ - 0.5f) * static_cast<float>(dt) * throttle_change_speed_, 0, 1);
}

void AeroplanePilot::set_throttle_target(PilotHands& hands, float target) {
    target = engine::clampf(target, 0, 1);
    float lever = engine::clampf(0.5f + (target - throttle_) * 4.0f, 0, 1);
    // Back to the middle once the engine has got there, so it holds.
    if (std::abs(target - throttle_) < 0.01f) lever = 0.5f;
    if (hands.lever(lever_path_, lever)) lever_ = PilotHands::lever_at(lever_path_, lever);
}

void AeroplanePilot::drive(PilotHands& hands) {
    engine::GameObject* plane = vehicle();
    if (!plane || !seen()) return;
    engine::Transform& t = plane->transform();
    const vec3 p = position_;
    const float speed = glm::length(velocity_);
    const float heading = heading_of(t.forward());
    float want_heading = heading;
    float want_speed = tuning_.cruise_speed;
    bool brakes = false;
    float want_climb = 0;  // radians, nose up

    if (phase_ == Phase::TakeOff) {
        want_heading = runway_heading_;
        set_throttle_target(hands, 1);
        want_climb = speed > tuning_.rotate_speed ? 9 * engine::kDeg2Rad : 0;
        if (p.y > ground_ + 12) {
            phase_ = Phase::Route;
            leg_start_ = p;
        }
    }
    if (phase_ == Phase::Route && next_ < route_.size()) {
        const RoutePoint& w = route_[next_];
        const vec3 leg = flat(w.at - leg_start_);
        const float length = std::max(1.0f, glm::length(leg));
        const vec3 dir = leg / length;
        const float along = glm::dot(flat(p - leg_start_), dir);
        if (along >= length) {
            ++next_;
            leg_start_ = w.at;
            if (w.land) phase_ = Phase::Rollout;
            return;
        }
        const vec3 aim = leg_start_ + dir * std::min(length, along + tuning_.lookahead);
        want_heading = heading_of(aim - p);
        // The height that runs along the leg, a second ahead.
        const float k = engine::clampf((along + speed) / length, 0, 1);
        const float want_height = leg_start_.y + (w.at.y - leg_start_.y) * k;
        want_speed = w.speed > 0 ? w.speed : (w.land ? tuning_.approach_speed : tuning_.cruise_speed);
        const float slope = (w.at.y - leg_start_.y) / length;
        const float v = std::max(speed, 20.0f);
        const float climb_rate = engine::clampf(slope * v + 0.4f * (want_height - p.y), -10, 10);
        // The nose sets the flight path; the second term takes out what the stick's lag
        // leaves between the climb asked for and the climb flown.
        want_climb = std::asin(engine::clampf(climb_rate / v, -0.9f, 0.9f)) +
                     0.5f * std::asin(engine::clampf((climb_rate - velocity_.y) / v, -0.5f, 0.5f));
    } else if (phase_ == Phase::Route) {
        phase_ = Phase::Rollout;  // no points left: put it down where it is
    }
    if (phase_ == Phase::Rollout || phase_ == Phase::Stopped) {
        // Along the runway's line: the last leg's direction.
        const vec3 end = route_.empty() ? p : route_.back().at;
        const vec3 from = route_.size() >= 2 ? route_[route_.size() - 2].at : leg_start_;
        want_heading = glm::length(flat(end - from)) > 1 ? heading_of(end - from) : heading;
        const float want_height = (route_.empty() ? ground_ : end.y) - 3;
        want_climb = engine::clampf(0.05f * (want_height - p.y), -3 * engine::kDeg2Rad, 2 * engine::kDeg2Rad);
        want_speed = 0;
        brakes = true;
        if (speed < 0.5f && p.y < (route_.empty() ? ground_ : end.y) + 1) phase_ = Phase::Stopped;
    }

    // Speed: the engine throttle from the speed error, with a slow trim.
    if (phase_ == Phase::Route) {
        const float err = want_speed - speed;
        speed_integral_ = engine::clampf(speed_integral_ + err * 0.0005f, -0.5f, 0.5f);
        set_throttle_target(hands, 0.55f + 0.04f * err + speed_integral_);
    } else if (phase_ == Phase::Rollout || phase_ == Phase::Stopped) {
        set_throttle_target(hands, 0);
    }

    // Heading by bank; height by pitch.
    const float max_bank = tuning_.max_bank * engine::kDeg2Rad;
    float bank = phase_ == Phase::TakeOff ? 0.0f : engine::clampf(2.0f * wrap_pi(want_heading - heading), -max_bank, max_bank);
    if (phase_ == Phase::Rollout || phase_ == Phase::Stopped)
        bank = engine::clampf(1.0f * wrap_pi(want_heading - heading), -0.1f, 0.1f);
    const float max_pitch = tuning_.max_pitch * engine::kDeg2Rad;
    want_climb = engine::clampf(want_climb, -max_pitch, max_pitch);
    // Banked, the nose needs a little more to hold the height.
    want_climb += 0.05f * std::abs(std::sin(bank_of(t)));
    const float yaw = phase_ == Phase::TakeOff ? engine::clampf(0.5f * wrap_pi(want_heading - heading), -0.5f, 0.5f) : 0.0f;

    const float full = 80 * engine::kDeg2Rad;  // the stick's full deflection asks for 80°
    hands.axis("Mouse X", engine::clampf(bank / full, -1, 1));
    hands.axis("Mouse Y", engine::clampf(-want_climb / full, -1, 1));
    hands.axis("Horizontal", yaw);
    hands.button("Fire1", brakes);
}

std::string AeroplanePilot::status() const {
    static const char* const phases[] = {"take-off", "route", "landing roll", "stopped"};
    char buf[200];
    std::snprintf(buf, sizeof buf, "aeroplane %s, point %zu of %zu, at (%.0f, %.0f, %.0f), %.0f m/s, throttle %.2f",
                  phases[static_cast<int>(phase_)], next_, route_.size(), position_.x, position_.y, position_.z,
                  glm::length(velocity_), throttle_);
    return buf;
}
