/*
 * Scalar helpers, conversions between Euler angles and quaternions, rotation blending and spring
 * smoothing. The quaternion functions normalise their results so that rounding does not build up
 * over repeated use. The smoothing functions keep their state in the caller's `velocity`, which
 * must be carried from one call to the next.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
// If lo is above hi the answer is lo, where std::clamp would be undefined.
float clampf(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
vec3 lerp(const vec3& a, const vec3& b, float t) { return a + (b - a) * clamp01(t); }

float inverse_lerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    // Also works for a falling range: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
    return clamp01((v - a) / (b - a));
}

quat angle_axis(float degrees, const vec3& axis) {
    // The axis may have any length except zero, which cannot be normalised.
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

quat euler_to_quat(const vec3& e) {
    const quat yaw = glm::angleAxis(e.y * kDeg2Rad, kUp);
    const quat pitch = glm::angleAxis(e.x * kDeg2Rad, kRight);
    const quat roll = glm::angleAxis(e.z * kDeg2Rad, kForward);
    return glm::normalize(yaw * pitch * roll);
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in a float; this brings it back
    // to 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

vec3 quat_to_euler(const quat& qin) {
    const quat q = glm::normalize(qin);
    const vec3 f = q * kForward;
    const vec3 r = q * kRight;
    const vec3 u = q * kUp;
    // Positive pitch lowers the nose, hence the minus. Rounding can push the value just past 1,
    // where asin would give NaN.
    const float sp = std::clamp(-f.y, -1.0f, 1.0f);
    float pitch = std::asin(sp);
    float yaw, roll;
    if (std::abs(sp) > 0.99999f) {
        // Straight up or down: yaw and roll are the same turn; keep it all in yaw.
        yaw = std::atan2(-r.z, r.x);
        roll = 0.0f;
    } else {
        yaw = std::atan2(f.x, f.z);
        // r.y and u.y are the sine and cosine of roll, both scaled by cos(pitch). That factor
        // cancels here but vanishes near the poles, which is why they have their own branch.
        roll = std::atan2(r.y, u.y);
    }
    return {wrap360(pitch * kRad2Deg), wrap360(yaw * kRad2Deg), wrap360(roll * kRad2Deg)};
}

quat look_rotation(const vec3& forward, const vec3& up) {
    const float len = glm::length(forward);
    // Too short to have a direction, so the answer is no rotation.
    if (len < 1e-9f) return quat(1, 0, 0, 0);
    const vec3 f = forward / len;
    vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking along `up`: any perpendicular right will do.
        r = glm::cross(std::abs(f.z) < 0.9f ? kForward : kRight, f);
    }
    r = glm::normalize(r);
    const vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: where x, y, z go
    return glm::normalize(glm::quat_cast(m));
}

quat slerp(const quat& a, const quat& b, float t) {
    quat bb = b;
    // b and -b are the same rotation; the sign with a positive dot product gives the shorter way
    // round.
    if (glm::dot(a, b) < 0) bb = -b;
    return glm::normalize(glm::slerp(a, bb, clamp01(t)));
}

quat nlerp(const quat& a, const quat& b, float t) {
    t = clamp01(t);
    quat bb = b;
    if (glm::dot(a, b) < 0) bb = -b;
    quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
           a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

float angle_between(const quat& a, const quat& b) {
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return 2.0f * std::acos(d) * kRad2Deg;
}

float delta_angle(float current, float target) {
    // From 350 to 10 the raw -340 becomes 20; from 10 to 350 the raw 340 becomes -20.
    float d = std::fmod(target - current, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed) {
    smooth_time = std::max(0.0001f, smooth_time);
    const float omega = 2.0f / smooth_time;
    const float x = omega * dt;
    // A rational approximation of e^-x, the decay over this step.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original_to = target;
    const float max_change = max_speed * smooth_time;
    // Limiting the distance the spring sees is what limits its speed.
    change = std::clamp(change, -max_change, max_change);
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((original_to - current > 0.0f) == (output > original_to)) {
        // Reached when output has passed the target: going from 0 to 10, an output of 10.3 becomes
        // 10. The velocity then comes out as 0, so the next call starts from rest.
        output = original_to;
        velocity = dt > 0 ? (output - original_to) / dt : 0.0f;
    }
    return output;
}

float smooth_damp_angle(float current, float target, float& velocity, float smooth_time, float dt,
                        float max_speed) {
    // The target is moved next to `current`, so the result can leave 0..360: from 350 towards 10
    // it heads for 370.
    target = current + delta_angle(current, target);
    return smooth_damp(current, target, velocity, smooth_time, dt, max_speed);
}

// nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives
// 4.
double round_half_even(double v) { return std::nearbyint(v); }

}  // namespace engine
