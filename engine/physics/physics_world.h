// The physics world: one per engine, made by the first physics component that is enabled
// (engine().subsystem<PhysicsWorld>()), stepped once per fixed step after every
// on_physics_step hook, then contact hooks are sent.
//
//   raycast(origin, dir, max, mask, triggers)   nearest hit or nullopt
//   raycast_all(...)                             every hit, nearest first
//   physics_settings()                           gravity, whether queries hit triggers
//
// Queries may be made at any time; they see the world as of the last step plus anything
// added or moved since (colliders added this frame are included).
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/physics/character_controller.h"

namespace engine {

class Collider;
class Rigidbody;
class WheelCollider;
class CharacterController;

struct PhysicsSettings {
    vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queries_hit_triggers = true;  // what QueryTriggers::UseGlobal means
};
// Global settings (read by the world every step and by every query).
PhysicsSettings& physics_settings();

enum class QueryTriggers { UseGlobal, Ignore, Collide };

// Layer 2 is "Ignore Raycast": the default mask leaves it out.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask kDefaultRaycastLayers{~(1u << kIgnoreRaycastLayer)};

struct RaycastHit {
    vec3 point{0.0f};
    vec3 normal{0.0f};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the hit collider's body, if any
};

// `direction` need not be unit length (a zero direction hits nothing). Colliders of
// destroyed or inactive objects are never hit; a ray starting inside a shape does not hit it.
std::optional<RaycastHit> raycast(const vec3& origin, const vec3& direction,
                                  float max_distance = std::numeric_limits<float>::infinity(),
                                  LayerMask mask = kDefaultRaycastLayers,
                                  QueryTriggers triggers = QueryTriggers::UseGlobal);
std::vector<RaycastHit> raycast_all(const vec3& origin, const vec3& direction,
                                    float max_distance = std::numeric_limits<float>::infinity(),
                                    LayerMask mask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::UseGlobal);

class PhysicsWorld : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void physics_step(double dt) override;

    std::optional<RaycastHit> raycast(const vec3& origin, const vec3& direction, float max_distance,
                                      LayerMask mask, QueryTriggers triggers);
    std::vector<RaycastHit> raycast_all(const vec3& origin, const vec3& direction, float max_distance,
                                        LayerMask mask, QueryTriggers triggers);

    // Counts in the Bullet world (tests, tools).
    int body_count() const;       // rigid bodies
    int object_count() const;     // every collision object (bodies, statics, triggers)
    int vehicle_count() const;    // raycast vehicles
    long long steps() const;      // world steps so far
    // The bodies moved by forces (not kinematic), in the order they were added, bodies
    // enabled since the last step included; a copy, safe to walk while scripts add or
    // remove bodies.
    std::vector<Rigidbody*> dynamic_bodies();
    // Every body in the world now, kinematic ones too, in the order they were added; read
    // only (no pending body is added for it), so looking does not change the run.
    std::vector<Rigidbody*> bodies_in_world() const;

    // --- used by the physics components --------------------------------------------
    void add(Rigidbody& rb);
    void remove(Rigidbody& rb);
    void add(Collider& c);
    void remove(Collider& c);
    void add(WheelCollider& w);
    void remove(WheelCollider& w);
    void refresh(Collider& c);  // rebuild this collider's shape at the next sync
    void mark_dirty();          // a shape or the set of colliders changed
    CollisionFlags move_character(CharacterController& cc, const vec3& displacement);
    // The body's world inverse inertia applied to a torque (angular velocity change).
    vec3 inverse_inertia_times(Rigidbody& rb, const vec3& torque);
    // Brings the Bullet world up to date with the scene (new colliders, teleports).
    void sync();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
