/*
 * Moves an object round a closed loop of points by distance travelled. A physics step advances the
 * distance, wraps it to the loop's length and turns it into a position and heading, which go to
 * the kinematic body or straight to the transform. Leg lengths and their total are cached with a
 * copy of the points they were measured from, so segments() or length() has to run before
 * pose_measured() or move_to() reads them.
 */
#include "engine/vehicle/traffic_loop.h"

#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"

namespace engine {

const std::vector<float>& TrafficLoop::segments() const {
    // Asked every step by every car; the points rarely change, so the lengths are kept
    // until they do. Compared bit for bit, in one go: a loop has dozens of points.
    const bool same = measured_points_.size() == points.size() &&
                      (points.empty() || std::memcmp(measured_points_.data(), points.data(),
                                                     points.size() * sizeof(vec3)) == 0);
    if (!same) {
        measured_points_ = points;
        segments_.resize(points.size());
        total_ = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            // The modulo makes the last leg run back to the first point, so there are as many legs
            // as points.
            segments_[i] = glm::length(points[(i + 1) % points.size()] - points[i]);
            total_ += segments_[i];
        }
    }
    return segments_;
}

float TrafficLoop::length() const {
    segments();
    return total_;
}

void TrafficLoop::pose_at(float s, vec3& position, float& yaw_degrees) const {
    segments();
    pose_measured(s, position, yaw_degrees);
}

// For the points as last measured: a step looks at them once, not once per question.
void TrafficLoop::pose_measured(float s, vec3& position, float& yaw_degrees) const {
    const float total = total_;
    if (points.empty() || total < 1e-4f) {
        position = points.empty() ? transform().position() : points.front();
        yaw_degrees = transform().euler_angles().y;
        return;
    }
    // fmod keeps the sign, so a negative distance is lifted into range. On a square of side 10, -5
    // becomes 35; three legs are taken off and 5 is left, halfway along the fourth.
    s = std::fmod(s, total);
    if (s < 0) s += total;
    for (size_t i = 0; i < points.size(); ++i) {
        const vec3& a = points[i];
        const vec3& b = points[(i + 1) % points.size()];
        const float len = segments_[i];
        // The last leg takes whatever is left, so rounding in the subtractions cannot run past the
        // end without setting a pose.
        if (s <= len || i + 1 == points.size()) {
            const float t = len > 1e-6f ? std::min(s / len, 1.0f) : 0.0f;
            position = a + (b - a) * t;
            yaw_degrees = std::atan2(b.x - a.x, b.z - a.z) * kRad2Deg;
            return;
        }
        s -= len;
    }
}

void TrafficLoop::move_to(float s, bool teleport) {
    vec3 p;
    float yaw = 0;
    pose_measured(s, p, yaw);
    const quat q = euler_to_quat(vec3(0, yaw, 0));
    Rigidbody* rb = get_component<Rigidbody>();
    // The first placement teleports, as there is no earlier pose on the loop to move from.
    if (rb && rb->is_kinematic && !teleport) {
        rb->move_position(p);
        rb->move_rotation(q);
    } else {
        transform().set_position(p);
        transform().set_rotation(q);
    }
}

void TrafficLoop::on_start() {
    segments();
    along_ = start;
    move_to(along_, true);
}

void TrafficLoop::on_physics_step() {
    // length() also refreshes the cached legs that move_to() relies on below.
    const float total = length();
    if (total < 1e-4f) return;
    along_ = std::fmod(along_ + speed * float(time().delta), total);
    if (along_ < 0) along_ += total;
    move_to(along_, false);
}

SKYRUN_COMPONENT(TrafficLoop) {
    t.field("points", &TrafficLoop::points);
    t.field("speed", &TrafficLoop::speed);
    t.field("start", &TrafficLoop::start);
}

}  // namespace engine
