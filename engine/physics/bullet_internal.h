// Private to engine/physics: the Bullet side of bodies, colliders, wheels and vehicles.
// Nothing outside this folder includes it.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"

namespace engine::physics_detail {

inline btVector3 to_bt(const vec3& v) { return {v.x, v.y, v.z}; }
inline vec3 to_glm(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion to_bt(const quat& q) { return {q.x, q.y, q.z, q.w}; }
inline quat to_glm(const btQuaternion& q) { return quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
inline btTransform pose(const vec3& p, const quat& q) { return btTransform(to_bt(q), to_bt(p)); }

// Broadphase groups: who may meet whom. Static-static pairs never form.
enum Group : int {
    kStatic = 1 << 6,         // solid collider without a body
    kStaticTrigger = 1 << 7,  // trigger without a body
    kDynamic = 1 << 8,        // body moved by forces
    kKinematic = 1 << 9,      // body moved by its transform
    kBodyTrigger = 1 << 10,   // trigger that rides on a body
    kCharacter = 1 << 11,     // character controller capsule
};
constexpr int kMaskStatic = kDynamic | kBodyTrigger;
constexpr int kMaskStaticTrigger = kDynamic | kKinematic | kBodyTrigger | kCharacter;
constexpr int kMaskDynamic = kStatic | kStaticTrigger | kDynamic | kKinematic | kBodyTrigger | kCharacter;
constexpr int kMaskKinematic = kStaticTrigger | kDynamic | kBodyTrigger;
constexpr int kMaskBodyTrigger = kStatic | kStaticTrigger | kDynamic | kKinematic | kBodyTrigger | kCharacter;
constexpr int kMaskCharacter = kStaticTrigger | kDynamic | kBodyTrigger;

struct BodyRec;
struct ColliderRec;

// The user pointer of every collision object we put in the world.
struct ObjTag {
    enum Type { Static, Body, BodyTrigger, Character } type = Static;
    ColliderRec* collider = nullptr;  // Static, BodyTrigger, Character; a Body with one shape
    BodyRec* body = nullptr;          // Body, BodyTrigger
};

// Shape values last built, to notice run-time changes.
struct ShapeKey {
    float v[12] = {};
    // Bit for bit: every sync compares each collider's values, and a NaN size must count as
    // unchanged (as float equality it would be rebuilt at every sync).
    bool operator==(const ShapeKey& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};

struct ColliderRec {
    Collider* comp = nullptr;
    Ref<Collider> ref;
    std::uint64_t id = 0;
    BodyRec* body = nullptr;   // owner, when attached to a body
    bool attached = false;     // built into the world (as static, body part or trigger)
    bool ignored = false;      // cannot be built (bad mesh, mesh on a moving body)
    bool rebuild = true;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionObject> object;  // statics, body triggers, characters
    ObjTag tag;
    btTransform local = btTransform::getIdentity();  // relative to the body
    int child_index = -1;                             // in the body's compound
    unsigned long long version = ~0ull;               // static: transform; body part: relative
    unsigned long long seen_stamp = 0;                // the transform's stamp when last found unchanged
    ShapeKey key;
    const GameObject* parent = nullptr;  // at the last build, to notice re-parenting
    bool warned = false;
    bool removed = false;  // out of the world; leaves the list at the next sweep (removed_colliders)
};

struct WheelRec {
    WheelCollider* comp = nullptr;
    Ref<WheelCollider> ref;
    BodyRec* body = nullptr;
    std::uint64_t id = 0;            // order of adding: wheels new to a vehicle keep it
    int index = -1;                  // in the vehicle
    unsigned long long version = ~0ull;
    float spin = 0;                  // radians
    float spin_rate = 0;             // radians per second
    float suspension_length = 0;
    bool grounded = false;
    vec3 hit_point{0.0f}, hit_normal{0.0f};
    Collider* hit_collider = nullptr;
    vec3 connection{0.0f};           // body axes
    const GameObject* parent = nullptr;
};

class VehicleRaycaster;

struct VehicleRec {
    std::unique_ptr<VehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<WheelRec*> wheels;
};

struct BodyRec {
    Rigidbody* comp = nullptr;
    Ref<Rigidbody> ref;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderRec*> solids;
    std::vector<ColliderRec*> triggers;
    std::vector<ColliderRec*> children;  // solids in the order of the compound's children
    std::vector<WheelRec*> wheels;
    std::unique_ptr<VehicleRec> vehicle;
    ObjTag tag;
    bool in_world = false;
    bool rebuild = true;
    bool vehicle_dirty = false;
    unsigned long long version = ~0ull;
    float applied_mass = -1;
    bool applied_kinematic = false;
    bool applied_gravity = true;
    btVector3 applied_g{0, 0, 0};
    RigidbodyConstraints applied_constraints = RigidbodyConstraints::None;
    bool in_contact = false;
    vec3 step_accel{0.0f};  // external acceleration of the last step (exact free flight)
    vec3 pre_velocity{0.0f}, pre_angular{0.0f};  // before the step, for contact reports
    // A body standing still on all its wheels or on what it touches rests: it is not moved,
    // and its velocity is exactly zero, until something wakes it (see update_rest).
    bool resting = false;
    bool rest_on_wheels = false;
    bool pushed = false;                 // scripted pushes or driven wheels this step
    std::vector<float> rest_suspension;  // each wheel's suspension length when it came to rest
    // The last look for a body resting on its wheels that found the ground where it was,
    // on what has no body of its own (see still_resting).
    struct GroundSeen {
        bool valid = false;
        unsigned long long fixed_changes = 0;        // the world's, at that look
        btVector3 velocity{0, 0, 0}, spin{0, 0, 0};  // the body's, which the probes read too
        std::vector<std::array<float, 9>> rays;      // each wheel's ray: start, direction, lengths
        std::vector<const btCollisionObject*> hits;  // what each wheel stood on
        struct Found {
            btWheelInfo::RaycastInfo info;
            btScalar relative_velocity, clipped_inverse;
        };
        std::vector<Found> found;  // what each wheel's probe left in its wheel
    } ground_seen;
};

// The axes a body's constraints leave free (1) and freeze (0).
inline vec3 linear_mask(RigidbodyConstraints c) {
    return {has(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            has(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            has(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
inline vec3 angular_mask(RigidbodyConstraints c) {
    return {has(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            has(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            has(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

// Destroyed colliders, or colliders of destroyed objects, are never hit nor reported.
inline bool dead(const Collider* c) { return !c || c->is_destroyed() || c->game_object().is_destroyed(); }

// The collider a collision object stands for; for a body's compound, its child `index`.
inline ColliderRec* collider_of(const ObjTag* t, int index) {
    if (!t) return nullptr;
    if (t->type != ObjTag::Body) return t->collider;
    if (t->collider) return t->collider;
    const BodyRec* b = t->body;
    if (index >= 0 && size_t(index) < b->children.size()) return b->children[size_t(index)];
    return nullptr;
}

}  // namespace engine::physics_detail
