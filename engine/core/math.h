// Maths of the game's space: x right, y up, z forward; Euler angles in degrees,
// pitch about x, yaw about y, roll about z, applied roll first, then pitch, then yaw
// (q = yaw * pitch * roll). Positive pitch turns the nose down, positive yaw turns right.
//
//   euler_to_quat / quat_to_euler    the convention above; quat_to_euler gives 0..360
//   lerp, inverse_lerp               parameters clamped to [0, 1]
//   look_rotation(f, up)             forward along f, up as close to `up` as possible
//   slerp / nlerp                    rotation interpolation, parameter clamped
//   delta_angle, smooth_damp_angle   critically damped smoothing of angles
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const vec3 kRight{1, 0, 0};
inline const vec3 kUp{0, 1, 0};
inline const vec3 kForward{0, 0, 1};

float clamp01(float t);
float lerp(float a, float b, float t);
vec3 lerp(const vec3& a, const vec3& b, float t);
float inverse_lerp(float a, float b, float v);
float clampf(float v, float lo, float hi);

quat euler_to_quat(const vec3& euler_degrees);
vec3 quat_to_euler(const quat& q);          // each angle in [0, 360)
quat angle_axis(float degrees, const vec3& axis);

quat look_rotation(const vec3& forward, const vec3& up = kUp);
quat slerp(const quat& a, const quat& b, float t);
quat nlerp(const quat& a, const quat& b, float t);   // normalised linear, shorter way
float angle_between(const quat& a, const quat& b);    // degrees

// Shortest signed difference from `current` to `target`, in (-180, 180].
float delta_angle(float current, float target);
// Critically damped spring towards `target` (degrees), the shorter way round.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = 1e30f);
float smooth_damp_angle(float current, float target, float& velocity, float smooth_time, float dt,
                        float max_speed = 1e30f);

// Round half to even, as the game's speed readouts do.
double round_half_even(double v);

}  // namespace engine
