// Colliders: the shapes the physics world collides, triggers and ray casts against.
//
//   BoxCollider      center, size                      (scene: "center", "size")
//   SphereCollider   center, radius
//   CapsuleCollider  center, radius, height, direction (0 = x, 1 = y, 2 = z; height is the
//                    whole length, caps included)
//   PlaneCollider    infinite plane through the object's origin, normal = the object's up;
//                    always static
//   MeshCollider     static triangle mesh: vertices + indices (three per triangle), or
//                    shape "box" (unit cube, centred) / "plane" (unit square in x-z, normal
//                    up, centred), as the renderer's built-in shapes are
//
// Every collider has `is_trigger` ("is_trigger") and is on its object's layer. The object's
// scale applies (spheres and capsule radii take the largest axis). A collider belongs to
// the nearest rigid body on its object or an ancestor; with none it is static. A static
// collider may still be moved through its transform: the world notices the change.
//
// Contacts are sent after each world step to the scripts of both objects (the object that
// owns the collider, and also the rigid body's object when the collider sits on a child):
//   on_trigger_enter / stay / exit(Collider& other)  when either collider is a trigger and
//       at least one side carries a rigid body (kinematic or not) or is a character
//       controller; stay every step while they overlap, the entering step included
//   on_collision_begin / end(Collision&)             solid contacts with at least one
//       non-kinematic body
// Two static colliders never report. A collider that leaves the world (disabled, or its
// object deactivated) ends its contacts: the exits / ends are sent at the next step to the
// scripts that still run. A destroyed collider's contacts end silently.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct ColliderRec;
}

enum class ColliderKind { Box, Sphere, Capsule, Plane, Mesh, Character };

class Collider : public Component {
public:
    ~Collider() override;

    bool is_trigger = false;
    vec3 center{0.0f};  // in the object's own axes, before scale

    ColliderKind kind() const { return kind_; }
    int layer() const { return game_object().layer; }
    // The rigid body this collider moves with (null for a static collider).
    Rigidbody* attached_rigidbody() const;
    // Call after changing a MeshCollider's vertices or any shape value at run time that the
    // world should pick up at once (sizes and scale are also checked every step).
    void refresh();

    void on_enable() override;
    void on_disable() override;

protected:
    explicit Collider(ColliderKind k) : kind_(k) {}

private:
    friend class PhysicsWorld;
    ColliderKind kind_;
    physics_detail::ColliderRec* rec_ = nullptr;  // owned by the world while enabled
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderKind::Box) {}
    vec3 size{1.0f};
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderKind::Sphere) {}
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderKind::Capsule) {}
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 = x, 1 = y, 2 = z
};

class PlaneCollider : public Collider {
public:
    PlaneCollider() : Collider(ColliderKind::Plane) {}
};

class MeshCollider : public Collider {
public:
    MeshCollider() : Collider(ColliderKind::Mesh) {}
    std::vector<vec3> vertices;
    std::vector<int> indices;  // three per triangle
    std::string shape;         // "box" or "plane" builds those instead of vertices/indices
};

// What a solid contact tells each side about the other.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* game_object = nullptr; // the object that owns the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's rigid body, if any
    vec3 relative_velocity{0.0f};      // other's velocity minus own, at the contact
    std::vector<vec3> contact_points;  // world points (empty for an end)
    vec3 normal{0.0f};                 // world, from the other towards own side (zero for an end)

    // How fast the two closed on each other along the contact's normal as it began (m/s; a
    // glancing touch is slow however fast the vehicle goes).
    float impact_speed() const { return std::max(0.0f, glm::dot(relative_velocity, normal)); }
};

}  // namespace engine
