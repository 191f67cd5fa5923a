/*
 * Flies a vehicle along a route by closing a loop between sampled motion and simulated player
 * input. physics_step samples position and heading, derives velocity and yaw rate from the change,
 * and keeps its own copy of the throttle or engine force. input_phase then hands over to the
 * aeroplane or helicopter frame, which turns those samples into axis, lever and button settings. A
 * fly call must come first to set the route and the take-off phase, and no steering happens until
 * a physics step has taken a sample. Both frames measure progress along the leg from leg_start_ to
 * route_[next_].
 */
#include "support/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"

namespace skyrun_test {

using engine::vec3;

namespace {

constexpr float kG = 9.81f;

// Keeps a heading difference within half a turn, so the vehicle turns the short way: from 170° to
// -170° the raw difference is -340°, which becomes +20°.
float wrap_pi(float a) {
    while (a > engine::kPi) a -= 2 * engine::kPi;
    while (a < -engine::kPi) a += 2 * engine::kPi;
    return a;
}

float heading_of(const vec3& v) { return std::atan2(v.x, v.z); }

// Bank angle as the aeroplane's flight model reads it: positive with the right wing down.
float bank_of(const engine::Transform& t) {
    vec3 flat(t.forward().x, 0, t.forward().z);
    // With the nose almost straight up or down there is no level direction to measure against, and
    // normalizing the tiny vector would be meaningless.
    if (glm::length(flat) < 1e-4f) return 0;
    flat = glm::normalize(flat);
    const vec3 flat_right = glm::cross(vec3(0, 1, 0), flat);
    return std::atan2(glm::dot(flat_right, t.up()), glm::dot(flat_right, t.right()));
}

float clampf(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }

}  // namespace

void Autopilot::fly_aeroplane(const AeroplaneControls& controls, std::vector<Waypoint> route, AeroplaneTuning tuning) {
    kind_ = Kind::Aeroplane;
    plane_ = controls;
    tuning_ = tuning;
    route_ = std::move(route);
    next_ = 0;
    phase_ = Phase::TakeOff;
    // Without a previous sample the next physics step only records the position, so a jump from an
    // earlier flight is not read as speed.
    sampled_ = false;
    // The tracked throttle is only right if the aeroplane's own throttle is also closed at this
    // moment.
    throttle_ = 0;
    lever_ = 0.5f;
    speed_integral_ = 0;
    if (auto* v = vehicle()) {
        leg_start_ = v->transform().position();
        runway_heading_ = heading_of(v->transform().forward());
        ground_ = leg_start_.y;
    }
}

void Autopilot::fly_helicopter(const HelicopterControls& controls, std::vector<Waypoint> route) {
    kind_ = Kind::Helicopter;
    heli_ = controls;
    route_ = std::move(route);
    next_ = 0;
    phase_ = Phase::TakeOff;
    sampled_ = false;
    engine_force_ = 0;
    settle_time_ = 0;
    if (auto* v = vehicle()) {
        leg_start_ = v->transform().position();
        ground_ = leg_start_.y;
    }
}

engine::GameObject* Autopilot::vehicle() const {
    if (kind_ == Kind::None || !engine::Engine::exists()) return nullptr;
    return engine::Engine::current().find_object(kind_ == Kind::Aeroplane ? plane_.plane : heli_.heli);
}

// Sampling goes on after this, because physics_step pauses for Idle but not for Done, so status
// still reports the current position.
void Autopilot::stop() {
    if (!engine::Engine::exists()) return;
    auto& in = engine::Engine::current().input();
    for (const char* a : {"Mouse X", "Mouse Y", "Horizontal", "Vertical"}) in.set_axis(a, 0);
    in.set_button("Fire1", false);
    if (kind_ == Kind::Helicopter) {
        hold(heli_.up, up_, false);
        hold(heli_.down, down_, false);
        hold(heli_.left, left_, false);
        hold(heli_.right, right_, false);
    }
    phase_ = Phase::Done;
}

// Acts only when the wanted state differs from the held one. If the button is not found, or a
// press is refused, held keeps its value and the next frame tries again; a refused release still
// clears it.
void Autopilot::hold(const std::string& path, bool& held, bool want) {
    if (held == want) return;
    auto* go = engine::Engine::current().find_object(path);
    auto* b = go ? go->get_component<engine::Button>() : nullptr;
    if (!b) return;
    if (want ? b->press() : b->release()) held = want;
    else if (!want) held = false;
}

void Autopilot::physics_step(double dt) {
    engine::GameObject* v = vehicle();
    if (!v || !v->active_in_hierarchy() || phase_ == Phase::Idle) {
        // Forgets the sample while the vehicle is hidden or gone, so that coming back somewhere
        // else does not look like a huge speed.
        sampled_ = false;
        return;
    }
    const vec3 p = v->transform().position();
    if (sampled_ && dt > 0) velocity_ = (p - position_) / static_cast<float>(dt);
    const float yaw = heading_of(v->transform().forward());
    // Wrapping matters when the heading crosses half a turn: from 3.13 to -3.13 the raw change is
    // -6.26, but the real one is about 0.02.
    if (sampled_ && dt > 0) yaw_rate_ = wrap_pi(yaw - yaw_) / static_cast<float>(dt);
    yaw_ = yaw;
    position_ = p;
    sampled_ = true;
    ++steps_;
    // Mirror what the controls did in this step.
    if (kind_ == Kind::Aeroplane) {
        // A lever pushed right up adds 0.5 x 0.3 = 0.15 a second, so the throttle takes nearly 7
        // seconds from closed to full.
        throttle_ = clampf(throttle_ + (lever_ - 0.5f) * static_cast<float>(dt) * tuning_.throttle_change_speed, 0, 1);
    } else {
        // These amounts are per physics step and not scaled by dt, so this must run exactly once a
        // step to stay in line with the engine.
        if (up_) engine_force_ += 0.1f;
        if (down_) engine_force_ = std::max(0.0f, engine_force_ - 0.2f);
    }
}

void Autopilot::input_phase() {
    if (phase_ == Phase::Idle || phase_ == Phase::Done || kind_ == Kind::None) return;
    engine::GameObject* v = vehicle();
    if (!v || !v->active_in_hierarchy()) {
        // Hidden (a cut-scene, an end view) or gone: hands off the stick, throttle kept.
        auto& in = engine::Engine::current().input();
        for (const char* a : {"Mouse X", "Mouse Y", "Horizontal", "Vertical"}) in.set_axis(a, 0);
        return;
    }
    if (!sampled_) return;
    if (kind_ == Kind::Aeroplane) aeroplane_frame();
    else helicopter_frame();
}

// The lever sets how fast the throttle moves, not where it ends up, so it is placed by the
// remaining error. At throttle 0.5 and target 0.6 it goes to 0.9, and an error of 0.125 or more
// pushes it to its end.
void Autopilot::set_throttle_target(float target) {
    target = clampf(target, 0, 1);
    lever_ = clampf(0.5f + (target - throttle_) * 4.0f, 0, 1);
    // Snap the lever to the middle once the engine has got there, so it holds.
    if (std::abs(target - throttle_) < 0.01f) lever_ = 0.5f;
    engine::ui_set_value(plane_.throttle, lever_);
}

void Autopilot::aeroplane_frame() {
    auto& in = engine::Engine::current().input();
    engine::Transform& t = vehicle()->transform();
    const vec3 p = position_;
    const float speed = glm::length(velocity_);
    const float heading = heading_of(t.forward());
    // These starting values also apply in the Route phase once the waypoints run out: the
    // aeroplane keeps its heading, with wings level, at the speed last worked out here, cruise.
    float want_heading = heading;
    float want_height = p.y;
    float want_speed = tuning_.cruise_speed;
    bool brakes = false;
    float want_climb = 0;  // radians, nose up

    if (phase_ == Phase::TakeOff) {
        want_heading = runway_heading_;
        set_throttle_target(1);
        want_climb = speed > tuning_.rotate_speed ? 9 * engine::kDeg2Rad : 0;
        if (p.y > ground_ + 12) {
            phase_ = Phase::Route;
            // The first leg is measured from the point reached in the climb, so its slope and
            // length do not include the runway.
            leg_start_ = p;
        }
    }
    if (phase_ == Phase::Route && next_ < route_.size()) {
        const Waypoint& w = route_[next_];
        vec3 leg = w.position - leg_start_;
        vec3 flat(leg.x, 0, leg.z);
        const float length = std::max(1.0f, glm::length(flat));
        const vec3 dir = flat / length;
        const vec3 rel = p - leg_start_;
        const float along = glm::dot(vec3(rel.x, 0, rel.z), dir);
        // Progress is measured along the leg only, so passing abeam of the waypoint counts,
        // however far to the side. The controls keep last frame's settings for this one frame.
        if (along >= length) {
            ++next_;
            leg_start_ = w.position;
            if (w.land) phase_ = Phase::Rollout;
            return;
        }
        // Aiming at a point on the leg brings the aeroplane back to the line gradually: 300 m
        // along with a lookahead of 160 m, it heads for the 460 m mark.
        const float ahead = std::min(length, along + tuning_.lookahead);
        const vec3 aim = leg_start_ + dir * ahead;
        want_heading = heading_of(aim - p);
        // The height that runs along the leg, a second ahead.
        const float k = clampf((along + speed) / length, 0, 1);
        // On a 1000 m leg rising from 50 to 150 m, at 300 m along and 50 m/s, k is 0.35 and the
        // wanted height 85 m. Flying at 80 m, the climb rate below becomes 0.1 x 50 + 0.4 x 5 = 7
        // m/s.
        want_height = leg_start_.y + (w.position.y - leg_start_.y) * k;
        want_speed = w.speed > 0 ? w.speed : (w.land ? tuning_.approach_speed : tuning_.cruise_speed);
        const float slope = (w.position.y - leg_start_.y) / length;
        // The floor of 20 m/s keeps the divisions by v below from blowing up at low speed.
        const float v = std::max(speed, 20.0f);
        const float climb_rate = clampf(slope * v + 0.4f * (want_height - p.y), -10, 10);
        // The nose sets the flight path; the second term takes out what the stick's lag
        // leaves between the climb asked for and the climb flown.
        want_climb = std::asin(clampf(climb_rate / v, -0.9f, 0.9f)) +
                     0.5f * std::asin(clampf((climb_rate - velocity_.y) / v, -0.5f, 0.5f));
    } else if (phase_ == Phase::Rollout) {
        const Waypoint& w = route_.back();
        want_heading = heading_of(w.position - leg_start_);
        if (route_.size() >= 2) want_heading = heading_of(route_.back().position - route_[route_.size() - 2].position);
        // Aiming 3 m below the touchdown point keeps the nose slightly down until the ground stops
        // the descent. At touchdown height this asks for -0.15 rad, which is limited to -3°.
        want_height = w.position.y - 3;
        want_climb = clampf(0.05f * (want_height - p.y), -3 * engine::kDeg2Rad, 2 * engine::kDeg2Rad);
        want_speed = 0;
        brakes = true;
    }

    // Speed: the engine throttle from the speed error, with a slow trim.
    if (phase_ == Phase::Route) {
        const float err = want_speed - speed;
        // The trim gathers a little of the error each frame, and its limits stop it from winding
        // up during a long climb or dive.
        speed_integral_ = clampf(speed_integral_ + err * 0.0005f, -0.5f, 0.5f);
        set_throttle_target(0.55f + 0.04f * err + speed_integral_);
    } else if (phase_ == Phase::Rollout) {
        set_throttle_target(0);
    }

    // Heading by bank; height by pitch.
    const float max_bank = tuning_.max_bank * engine::kDeg2Rad;
    // Bank is twice the heading error, so the default limit of 35° is reached at 17.5° off. On the
    // take-off run the wings stay level and the rudder steers.
    float bank = phase_ == Phase::TakeOff ? 0.0f : clampf(2.0f * wrap_pi(want_heading - heading), -max_bank, max_bank);
    if (phase_ == Phase::Rollout) bank = clampf(1.0f * wrap_pi(want_heading - heading), -0.1f, 0.1f);
    const float max_pitch = tuning_.max_pitch * engine::kDeg2Rad;
    want_climb = clampf(want_climb, -max_pitch, max_pitch);
    // Banked, the nose needs a little more to hold the height.
    const float bank_now = bank_of(t);
    // Added after the pitch limit, so a banked turn may go slightly beyond max_pitch.
    want_climb += 0.05f * std::abs(std::sin(bank_now));
    const float yaw = phase_ == Phase::TakeOff ? clampf(0.5f * wrap_pi(want_heading - heading), -0.5f, 0.5f) : 0.0f;

    const float full = 80 * engine::kDeg2Rad;  // the stick's full deflection asks for 80°
    in.set_axis("Mouse X", clampf(bank / full, -1, 1));
    // Negative is nose up on this axis: a 9° climb gives -9 / 80, about -0.11.
    in.set_axis("Mouse Y", clampf(-want_climb / full, -1, 1));
    in.set_axis("Horizontal", yaw);
    in.set_button("Fire1", brakes);
}

void Autopilot::helicopter_frame() {
    auto& in = engine::Engine::current().input();
    engine::Transform& t = vehicle()->transform();
    const vec3 p = position_;
    if (next_ >= route_.size()) {
        // Down on the pad: engine off.
        hold(heli_.up, up_, false);
        hold(heli_.down, down_, true);
        hold(heli_.left, left_, false);
        hold(heli_.right, right_, false);
        in.set_axis("Vertical", 0);
        in.set_axis("Horizontal", 0);
        return;
    }
    const Waypoint& w = route_[next_];
    const vec3 leg = w.position - leg_start_;
    const vec3 leg_flat(leg.x, 0, leg.z);
    const float length = std::max(1.0f, glm::length(leg_flat));
    const vec3 dir = leg_flat / length;
    const vec3 rel = p - leg_start_;
    const float along = glm::dot(vec3(rel.x, 0, rel.z), dir);
    const vec3 to = w.position - p;
    const vec3 flat(to.x, 0, to.z);
    const float dist = glm::length(flat);
    // Aim a little ahead on the leg, so a side drift is flown out on the way.
    const vec3 aim = w.land || length - along < 40 ? w.position : leg_start_ + dir * std::min(length, along + 40);
    const vec3 to_aim(aim.x - p.x, 0, aim.z - p.z);
    const float heading = heading_of(t.forward());
    // Within 3 m of the aim point its direction swings wildly, so the present heading is kept.
    const float want_heading = glm::length(to_aim) > 3 ? heading_of(to_aim) : heading;
    const float herr = wrap_pi(want_heading - heading);
    const vec3 vflat(velocity_.x, 0, velocity_.z);
    const float ground_speed = glm::length(vflat);

    // Height: climb first, then each waypoint's height; over a landing pad, settle.
    float want_height = w.position.y;
    if (phase_ == Phase::TakeOff) {
        want_height = route_.front().position.y;
        // Leaves the climb at 70% of the way: from ground at 0 to a first waypoint at 50 m,
        // turning starts above 35 m.
        if (p.y > ground_ + 0.7f * (want_height - ground_)) phase_ = Phase::Route;
    } else if (w.land) {
        // Stays at least 10 m above the pad until close and slow, then aims 3 m below it so that
        // the descent does not fade out before touchdown.
        want_height = dist < 5 && ground_speed < 2 ? w.position.y - 3 : std::max(p.y, w.position.y + 10);
    }
    const float climb = clampf(0.6f * (want_height - p.y), -3.0f, 5.0f);
    const float want_accel = 1.5f * (climb - velocity_.y);
    // The part of the lift left at this height: at 40 m of 100 it is 0.6, so an upright hover
    // needs 9.81 / (2 x 0.6), about 8.2. Above 95 m the wanted force drops to 0, which lets the
    // helicopter sink back.
    const float share = 1 - clampf(p.y / effective_height_, 0, 1);
    const float tilt = std::max(0.5f, t.up().y);
    // The lift acts twice per step (before and after the controls), each engine_force x (1 - h).
    const float want_force = share > 0.05f ? (kG + want_accel) / (2 * share * tilt) : 0;
    // The gap between the two thresholds is 0.2, as large as one Down step, so a single step does
    // not overshoot and set the buttons alternating.
    hold(heli_.up, up_, engine_force_ < want_force - 0.05f);
    hold(heli_.down, down_, engine_force_ > want_force + 0.15f);

    // Turn towards the aim with the turn buttons, holding a yaw rate.
    const float want_rate = clampf(1.2f * herr, -0.7f, 0.7f);
    const bool steering = phase_ != Phase::TakeOff;
    hold(heli_.right, right_, steering && yaw_rate_ < want_rate - 0.05f);
    hold(heli_.left, left_, steering && yaw_rate_ > want_rate + 0.05f);

    // Forward on the stick, with a touch of side so both axes read (no lean below half).
    const float want_speed = w.land ? std::min(cruise_heli_, std::sqrt(std::max(0.0f, 2 * 1.0f * (dist - 4)))) : cruise_heli_;
    // Towards a pad, the wanted speed is one that braking at 1 m/s² can still take off in time: 10
    // m/s at 54 m out, and 0 from 4 m inwards.
    const float forward = glm::dot(vflat, t.forward());
    float stick = 0;
    // Pushes only when the nose is within 0.6 rad of the aim, since the stick drives the
    // helicopter where it points. Between the two speed limits the stick rests in the middle.
    if (steering && std::abs(herr) < 0.6f) {
        if (forward < want_speed - 1) stick = 1;
        else if (forward > want_speed + 1.5f) stick = -1;
    } else if (std::abs(herr) > 1.2f && forward > 3) {
        stick = -1;  // a sharp turn: slow down and turn on the spot
    }
    in.set_axis("Vertical", stick);
    in.set_axis("Horizontal", stick != 0 ? 0.1f : 0.0f);

    if (!w.land && (along >= length || dist < 8)) {
        ++next_;
        leg_start_ = w.position;
    } else if (w.land && dist < 5 && ground_speed < 2 && p.y < w.position.y + 2) {
        // Half a second of low, slow frames must add up before the pad counts as reached, so a
        // first touch does not end the landing.
        settle_time_ += static_cast<float>(engine::time().delta);
        if (settle_time_ > 0.5f) ++next_;
    }
}

// The phase is printed as its position in the enum, so 2 means Route.
std::string Autopilot::status() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "phase %d, waypoint %zu of %zu, at (%.1f, %.1f, %.1f), speed %.1f, throttle %.2f",
                  static_cast<int>(phase_), next_, route_.size(), position_.x, position_.y, position_.z,
                  glm::length(velocity_), throttle_);
    return buf;
}

}  // namespace skyrun_test
