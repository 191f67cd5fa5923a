#include "autopilot/RoadDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autopilot/PilotHands.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/wheel_collider.h"
#include "engine/vehicle/car_controller.h"

using engine::vec3;
using namespace autopilot_math;

namespace {

constexpr float kBraking = 3.5f;      // m/s² planned for (the brakes give far more)
constexpr float kSideGrip = 3.5f;     // m/s² of turn a corner is taken at
constexpr float kCornerCut = 7;       // metres a corner is rounded off by
constexpr float kTurnIn = 4;         // metres before a corner's point the turn begins
constexpr float kGap = 4;             // metres left to something in the way
constexpr float kLaneHalfWidth = 0.7f;  // the side rays, either side of the middle
constexpr double kStandingAfter = 0.6;  // s seen without moving: it stands
constexpr float kAcross = 14;         // metres the rays across the road reach out
constexpr float kLaneClear = 1.8f;    // from the route's middle to clear of the vehicle
constexpr float kCrossingMargin = 2;  // s: what crosses this soon after the vehicle gets there is waited for
constexpr float kReaction = 0.4f;     // s the pedal takes to answer
constexpr double kHaltSeconds = 1;    // at a land point that is not the last

vec3 right_of(const vec3& dir) { return {dir.z, 0, -dir.x}; }

bool part_of(const engine::GameObject* go, const engine::GameObject* vehicle) {
    for (; go; go = go->parent())
        if (go == vehicle) return true;
    return false;
}

}  // namespace

RoadDriver::RoadDriver(engine::GameObject& vehicle, const RouteLeg& leg)
    : Driver(vehicle), path_(leg.points, vehicle.transform().position()) {
    if (auto* car = vehicle.get_component<engine::CarController>()) {
        max_steer_ = std::max(5.0f, car->max_steer_angle);
        cruise_ = engine::clampf(0.55f * car->top_speed, 5, 15);
    }
    // The wheelbase from the wheels: the front axle to the middle of the axles behind.
    std::vector<float> z;
    for (engine::WheelCollider* w : vehicle.get_components_in_children<engine::WheelCollider>())
        z.push_back(vehicle.transform().inverse_transform_point(w->transform().position()).z);
    if (z.size() >= 2) {
        const auto [lo, hi] = std::minmax_element(z.begin(), z.end());
        const float mid = (*lo + *hi) / 2;
        float rear = 0;
        int n = 0;
        for (float v : z)
            if (v < mid) rear += v, ++n;
        if (n > 0 && *hi - rear / n > 0.5f) wheelbase_ = *hi - rear / n;
    }
    // Never aim closer than the tightest circle the vehicle turns on, or it runs wide.
    min_ahead_ = std::max(4.5f, 0.9f * wheelbase_ / std::tan(max_steer_ * engine::kDeg2Rad));
    if (auto* box = vehicle.get_component<engine::BoxCollider>()) {
        half_length_ = box->size.z / 2 + box->center.z;
        ride_height_ = engine::clampf(box->center.y * 0.7f, 0.4f, 1.0f);
    }
    const auto& nodes = path_.nodes();
    while (halt_ < nodes.size() && !nodes[halt_].land) ++halt_;
}

float RoadDriver::corner_speed(size_t k) const {
    const RoutePath::Node& n = path_.nodes()[k];
    float v = n.speed > 0 ? n.speed : cruise_;
    const float turn = path_.turn(k);
    if (turn > 0.05f) v = std::min(v, std::sqrt(kSideGrip * kCornerCut / std::tan(turn / 2)));
    return v;
}

float RoadDriver::down_the_road(float from, float look, float offset, engine::GameObject** what) const {
    engine::GameObject* self = vehicle();
    if (!self) return -1;
    const float height = position_.y + ride_height_;
    float s0 = from;
    vec3 a;
    if (from < 0) {
        // From the front bumper, towards where the vehicle is steering.
        s0 = along_ + half_length_;
        const vec3 fwd = flat(self->transform().forward());
        a = position_ + (glm::length(fwd) > 1e-3f ? glm::normalize(fwd) : vec3(0, 0, 1)) * (half_length_ + 0.2f);
    } else {
        a = path_.at(s0) + right_of(path_.direction(s0)) * offset;
    }
    a.y = height;
    constexpr float kPiece = 8;
    for (float s = s0; s < s0 + look; s += kPiece) {
        const float s2 = std::min(s0 + look, s + kPiece);
        vec3 b = path_.at(s2) + right_of(path_.direction(s2)) * offset;
        b.y = height;
        const vec3 seg = b - a;
        const float len = glm::length(seg);
        if (len > 1e-3f) {
            const vec3 side = right_of(seg / len);
            float nearest = -1;
            for (float lateral : {0.0f, -kLaneHalfWidth, kLaneHalfWidth}) {
                for (const engine::RaycastHit& hit : engine::raycast_all(a + side * lateral, seg, len,
                                                                         engine::kDefaultRaycastLayers,
                                                                         engine::QueryTriggers::Ignore)) {
                    if (!hit.collider) continue;
                    engine::GameObject* go = &hit.collider->game_object();
                    if (part_of(go, self) || hit.normal.y > 0.6f) continue;  // itself, or the road
                    if (nearest < 0 || hit.distance < nearest) {
                        nearest = hit.distance;
                        if (what) *what = go;
                    }
                    break;
                }
            }
            if (nearest >= 0) return (s - s0) + nearest;
        }
        a = b;
    }
    return -1;
}

RoadDriver::Sighting& RoadDriver::sighted(engine::GameObject& what, double now) {
    std::erase_if(seen_, [&](const Sighting& s) { return !s.what || now - s.last > 3; });
    const vec3 at = what.transform().position();
    for (Sighting& s : seen_) {
        if (s.what.get() != &what) continue;
        // Its speed from where it was a little while ago (frames and physics steps differ).
        const double dt = now - s.sampled;
        if (dt >= 0.1) {
            const vec3 v = flat(at - s.at) / static_cast<float>(dt);
            s.velocity = dt > 0.5 ? v : (s.velocity + v) * 0.5f;
            if (glm::length(v) > 0.3f) s.moved = now;
            s.at = at;
            s.sampled = now;
        }
        s.last = now;
        return s;
    }
    Sighting s;
    s.what = &what;
    s.at = at;
    s.first = s.last = s.sampled = now;
    s.moved = -1e9;
    seen_.push_back(s);
    return seen_.back();
}

bool RoadDriver::standing(const engine::GameObject& what, double now) const {
    for (const Sighting& s : seen_)
        if (s.what.get() == &what) return now - s.first >= kStandingAfter && now - s.moved >= kStandingAfter;
    return false;
}

float RoadDriver::across_the_road(float look, double now, float speed) {
    engine::GameObject* self = vehicle();
    if (!self) return -1;
    const float height = position_.y + ride_height_;
    const float front = along_ + half_length_;
    float stop = -1;
    for (float ahead : {3.0f, 8.0f, 14.0f, 20.0f, 27.0f, 35.0f, 45.0f}) {
        if (ahead > look + 8) break;
        const float s = front + ahead;
        const vec3 dir = path_.direction(s);
        vec3 c = path_.at(s) + right_of(dir) * offset_;
        c.y = height;
        for (float side : {1.0f, -1.0f}) {
            const vec3 out = right_of(dir) * side;
            for (const engine::RaycastHit& hit : engine::raycast_all(c, out, kAcross, engine::kDefaultRaycastLayers,
                                                                     engine::QueryTriggers::Ignore)) {
                if (!hit.collider) continue;
                engine::GameObject* go = &hit.collider->game_object();
                if (part_of(go, self) || hit.normal.y > 0.6f) continue;
                const Sighting& seen = sighted(*go, now);
                const float towards = -glm::dot(seen.velocity, out);
                if (now - seen.moved < 0.5 && towards > 0.4f) {
                    // When it reaches the vehicle's lane, and when the vehicle gets there.
                    const float reaches = std::max(0.0f, hit.distance - kLaneClear) / towards;
                    const float gets_there = ahead / std::max(speed, 1.5f);
                    if (reaches < gets_there + kCrossingMargin && (stop < 0 || ahead < stop)) stop = ahead;
                }
                break;
            }
        }
    }
    return stop;
}

void RoadDriver::drive(PilotHands& hands) {
    engine::GameObject* self = vehicle();
    if (!self || !seen() || path_.nodes().size() < 2) return;
    const auto& nodes = path_.nodes();
    const double now = engine::time().now;
    const vec3 fwd = glm::normalize(flat(self->transform().forward()) + vec3(0, 0, 1e-6f));
    const float speed = glm::dot(velocity_, fwd);
    along_ = path_.locate(position_, std::max(0.0f, along_ - 2));

    // Halts at land points: stopped close to one, the leg is done (the last) or goes on.
    if (halt_ < nodes.size()) {
        const RoutePath::Node& h = nodes[halt_];
        const bool last = halt_ + 1 == nodes.size();
        if (along_ >= h.s - 1.5f && std::abs(speed) < 0.4f) {
            if (last) {
                arrived_ = true;
            } else if (halted_since_ < 0) {
                halted_since_ = now;
            } else if (now - halted_since_ > kHaltSeconds) {
                halted_since_ = -1;
                do ++halt_;
                while (halt_ < nodes.size() && !nodes[halt_].land);
            }
        } else if (!last && along_ > h.s + 3) {
            // Rolled past it: a halt missed is not driven back to.
            do ++halt_;
            while (halt_ < nodes.size() && !nodes[halt_].land);
        }
    }
    if (!nodes.back().land && along_ >= nodes.back().s - 1) arrived_ = true;

    // The speed to be at now: the pace, then what each point ahead asks, braked for in time
    // (looking as far ahead as the pedal takes to answer).
    const float planned = along_ + kReaction * std::max(0.0f, speed);
    float want = cruise_;
    for (size_t k = 1; k < nodes.size(); ++k) {
        const RoutePath::Node& n = nodes[k];
        const bool halt = n.land && k == halt_;
        const bool corner = !n.land && path_.turn(k) > 0.05f;
        // Behind: a corner once the turn is done, a halt once it is made, any other point
        // once the whole vehicle is past it.
        if (n.s < along_ - (corner ? kTurnIn : n.land ? 0.5f : half_length_) && !halt) continue;
        if (n.s > along_ + 250) break;
        if (n.land && k < halt_) continue;  // a halt already made
        // A corner's speed is had by the time the turn begins, a little before the point.
        const float at = n.land ? 0.0f : corner_speed(k);
        const float before = n.land ? 0.3f : corner ? kTurnIn : 0.0f;
        const float d = std::max(0.0f, n.s - (n.land ? along_ : planned) - before);
        want = std::min(want, std::sqrt(at * at + 2 * kBraking * d));
    }

    // Anything in the way, or coming across.
    if (offset_ != 0 && along_ > offset_until_) offset_ = 0;
    const float look = std::max(20.0f, speed * speed / (2 * kBraking) + kGap + 12);
    engine::GameObject* what = nullptr;
    blocked_at_ = down_the_road(-1, look, offset_, &what);
    if (blocked_at_ >= 0) {
        sighted(*what, now);
        if (offset_ == 0 && standing(*what, now)) {
            // Standing on the road: round it, on a side the rays find clear.
            const float at = along_ + half_length_ + blocked_at_;
            for (float side : {3.0f, -3.0f, 4.5f, -4.5f}) {
                const float from = std::max(along_ + half_length_, at - 10);
                if (down_the_road(from, at + 12 - from, side, nullptr) < 0) {
                    offset_ = side;
                    offset_until_ = at + 8 + 2 * half_length_;
                    break;
                }
            }
            if (offset_ != 0) blocked_at_ = down_the_road(-1, look, offset_, &what);
        }
    }
    const float crossing = across_the_road(look, now, speed);
    if (crossing >= 0 && (blocked_at_ < 0 || crossing < blocked_at_)) blocked_at_ = crossing;
    if (blocked_at_ >= 0) want = std::min(want, std::sqrt(2 * kBraking * std::max(0.0f, blocked_at_ - kGap)));
    if (arrived_) want = 0;
    target_speed_ = want;

    // Too close to steer round what it means to pass: back up a little first.
    if (offset_ != 0 && blocked_at_ >= 0 && blocked_at_ < kGap + 3 && std::abs(speed) < 0.3f && now >= backing_until_) {
        if (stuck_since_ < 0) stuck_since_ = now;
        else if (now - stuck_since_ > 1.5) {
            backing_until_ = now + 1.5;
            stuck_since_ = -1;
        }
    } else if (blocked_at_ < 0 || blocked_at_ >= kGap + 3) {
        stuck_since_ = -1;
    }
    if (now < backing_until_) {
        hands.axis("Horizontal", 0);
        hands.axis("Vertical", -0.5f);
        hands.button("Space", false);
        return;
    }

    // Steering: towards a place ahead on the route, as a wheel angle.
    const float ahead = engine::clampf(2.5f + 0.45f * std::abs(speed), min_ahead_, 16);
    const float s_aim = along_ + ahead;
    const vec3 aim = path_.at(s_aim) + right_of(path_.direction(s_aim)) * offset_;
    const vec3 local = self->transform().inverse_transform_direction(aim - position_);
    const float dist = std::max(1.0f, std::hypot(local.x, local.z));
    const float alpha = std::atan2(local.x, local.z);
    float steer = std::atan(2 * wheelbase_ * std::sin(alpha) / dist) * engine::kRad2Deg / max_steer_;
    if (local.z < 0) steer = local.x >= 0 ? 1.0f : -1.0f;
    hands.axis("Horizontal", engine::clampf(steer, -1, 1));

    // Pedal and handbrake.
    const float err = want - speed;
    float pedal = 0;
    bool handbrake = false;
    if (want < 0.3f && speed < 1.0f) {
        handbrake = true;  // held still (the pedal would reverse)
    } else if (err > 0) {
        pedal = engine::clampf(0.15f + 0.3f * err, 0, 1);
    } else if (err < -0.3f) {
        if (speed > 0.8f) pedal = -engine::clampf(0.15f + 0.35f * -err, 0, 1);
        else handbrake = true;
    }
    hands.axis("Vertical", pedal);
    hands.button("Space", handbrake);
}

std::string RoadDriver::status() const {
    char buf[220];
    std::snprintf(buf, sizeof buf, "road %.0f of %.0f m, at (%.1f, %.1f, %.1f), %.1f m/s for %.1f%s%s",
                  along_, path_.length(), position_.x, position_.y, position_.z, glm::length(velocity_),
                  target_speed_, blocked_at_ >= 0 ? ", something in the way" : "",
                  arrived_ ? ", arrived" : "");
    return buf;
}
