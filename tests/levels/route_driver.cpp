/*
 * Drives a vehicle along a chain of straight stretches purely by writing two input axes. On each
 * call drive() has locate() project the vehicle onto the line that begin_leg() built, asks at()
 * for a place further on to steer towards, and derives the pedal from the points still ahead. The
 * distance along the line feeds both steering and speed, and it never shrinks within a leg. A leg
 * advances when its vehicle is no longer free to move.
 */
#include "route_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/vehicle/car_controller.h"

namespace level_play {

using engine::vec3;

namespace {

constexpr float kBraking = 3.0f;  // m/s² a careful driver plans to brake with

// Drops the height, so slopes and the points' own y values affect neither distances nor steering.
vec3 flat(vec3 v) { return vec3(v.x, 0, v.z); }

// Shown, and not held in place by the level (the rigid-body lock of a hand-over or a goal).
bool free_to_move(engine::GameObject* go) {
    if (!go || !go->active_in_hierarchy()) return false;
    auto* rb = go->get_component<engine::Rigidbody>();
    return rb && !engine::has(rb->constraints(), engine::RigidbodyConstraints::FreezePosition);
}

}  // namespace

RouteDriver::RouteDriver(engine::Engine& eng, std::vector<RouteLeg> legs, float cruise)
    : eng_(eng), legs_(std::move(legs)), cruise_(cruise) {}

engine::GameObject* RouteDriver::vehicle() const {
    return done() ? nullptr : eng_.find_object(legs_[leg_].vehicle);
}

// Needs a vehicle that free_to_move() has just accepted, as it is used here without a null check.
// The line starts where the vehicle stands, so index 0 is the start and the route's points follow
// from 1.
void RouteDriver::begin_leg() {
    engine::GameObject* v = vehicle();
    line_ = Line{};
    line_.at.push_back(flat(v->transform().position()));
    line_.speed.push_back(cruise_);
    for (const RoutePoint& p : legs_[leg_].points) {
        line_.at.push_back(flat(p.at));
        // A landing point is capped at 5 m/s: a given 8 becomes 5, 3 stays 3 and 0 becomes 5.
        // Elsewhere 0 means cruise speed.
        line_.speed.push_back(p.land ? std::min(p.speed > 0 ? p.speed : 5.0f, 5.0f) : (p.speed > 0 ? p.speed : cruise_));
    }
    line_.s.assign(line_.at.size(), 0);
    for (size_t i = 1; i < line_.at.size(); ++i) line_.s[i] = line_.s[i - 1] + glm::length(line_.at[i] - line_.at[i - 1]);
    seg_ = 0;
    along_ = 0;
    // The wheelbase and steering lock of this vehicle.
    if (auto* car = v->get_component<engine::CarController>()) {
        max_steer_ = car->max_steer_angle;
        // Wheelbase is the spread of the wheels along the vehicle's own z axis, whichever way it
        // faces.
        float lo = 1e9f, hi = -1e9f;
        for (auto* w : v->get_components_in_children<engine::WheelCollider>()) {
            const float z = v->transform().inverse_transform_point(w->transform().position()).z;
            lo = std::min(lo, z);
            hi = std::max(hi, z);
        }
        if (hi > lo) wheelbase_ = hi - lo;
    }
    started_ = true;
}

vec3 RouteDriver::at(float s) const {
    const auto& p = line_.at;
    if (s <= 0) return p.front();
    for (size_t i = 1; i < p.size(); ++i)
        if (s <= line_.s[i]) {
            const float len = line_.s[i] - line_.s[i - 1];
            return p[i - 1] + (p[i] - p[i - 1]) * (len > 0 ? (s - line_.s[i - 1]) / len : 0.0f);
        }
    // Past the last point: straight on along the last stretch.
    const vec3 d = glm::normalize(p.back() - p[p.size() - 2]);
    return p.back() + d * (s - line_.s.back());
}

float RouteDriver::locate(const vec3& pos) {
    // The nearest place on this stretch or the next two; a driver never goes back a stretch.
    float best = 1e9f, best_s = along_;
    size_t best_seg = seg_;
    for (size_t i = seg_; i + 1 < line_.at.size() && i < seg_ + 3; ++i) {
        const vec3 a = line_.at[i], b = line_.at[i + 1];
        const vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? std::clamp(glm::dot(pos - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(pos - (a + ab * t));
        // At a corner two stretches are equally near; the 1 cm margin keeps the earlier one until
        // a later one is clearly closer.
        if (d < best - 0.01f) {
            best = d;
            best_s = line_.s[i] + t * std::sqrt(len2);
            best_seg = i;
        }
    }
    seg_ = best_seg;
    // Not reset by begin_leg(), so it covers all legs driven so far.
    worst_off_ = std::max(worst_off_, best);
    return std::max(along_, best_s);
}

void RouteDriver::drive() {
    engine::Input& in = eng_.input();
    if (done()) return;
    engine::GameObject* v = vehicle();
    if (!started_) {
        in.set_axis("Horizontal", 0);
        in.set_axis("Vertical", 0);
        if (!free_to_move(v)) return;  // waiting for the hand-over
        begin_leg();
    }
    if (!free_to_move(v)) {
        // Stopped by the level (or hidden): this leg is over.
        in.set_axis("Horizontal", 0);
        in.set_axis("Vertical", 0);
        // The axes are zeroed first because once the last leg is over drive() returns without
        // touching them.
        ++leg_;
        started_ = false;
        return;
    }
    const engine::Transform& t = v->transform();
    const vec3 pos = flat(t.position());
    auto* car = v->get_component<engine::CarController>();
    speed_ = car ? car->speed() : 0;
    along_ = locate(pos);

    // Steering: pure pursuit.
    const float look = 5.0f + 0.45f * std::max(0.0f, speed_);
    const vec3 aim = at(along_ + look) - pos;
    vec3 fwd = flat(t.forward());
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : vec3(0, 0, 1);
    const float dist = std::max(1.0f, glm::length(aim));
    const vec3 dir = aim / dist;
    const float sin_a = fwd.z * dir.x - fwd.x * dir.z;  // + when the aim is to the right
    // With a 2.7 m wheelbase, an aim 10 m away and a sine of 0.5, this gives atan(0.27), about 15
    // degrees; a 28 degree lock makes that 0.54 of full steer.
    const float wheel = std::atan(2.0f * wheelbase_ * sin_a / dist) * engine::kRad2Deg;
    steer_ = std::clamp(wheel / max_steer_, -1.0f, 1.0f);

    // Speed: what each point ahead allows, braking in time.
    target_ = cruise_;
    for (size_t i = 1; i < line_.at.size(); ++i) {
        const float ahead = line_.s[i] - along_;
        if (ahead < -1) continue;
        // For a 5 m/s point, 10 m ahead allows sqrt(25 + 60), about 9.2 m/s. The lowest limit
        // wins, and a point just passed still counts for one metre.
        target_ = std::min(target_, std::sqrt(line_.speed[i] * line_.speed[i] + 2 * kBraking * std::max(0.0f, ahead)));
    }
    const float err = target_ - speed_;
    // Being 2 m/s too slow gives 0.85 pedal and 2 too fast gives -0.6; up to 0.8 too fast it
    // coasts, which avoids flicking between throttle and brake.
    pedal_ = err > 0 ? std::clamp(0.25f + 0.3f * err, 0.0f, 1.0f) : (err < -0.8f ? std::clamp(0.3f * err, -1.0f, 0.0f) : 0.0f);
    in.set_axis("Horizontal", steer_);
    in.set_axis("Vertical", pedal_);
}

std::string RouteDriver::status() const {
    char buf[256];
    if (done()) return "every leg driven";
    engine::GameObject* v = vehicle();
    const vec3 p = v ? v->transform().position() : vec3(0);
    std::snprintf(buf, sizeof buf, "leg %zu (%s) at (%.1f, %.1f, %.1f), %.1f m along, speed %.1f of %.1f, steer %.2f pedal %.2f",
                  leg_ + 1, legs_[leg_].vehicle.c_str(), p.x, p.y, p.z, along_, speed_, target_, steer_, pedal_);
    return buf;
}

}  // namespace level_play
