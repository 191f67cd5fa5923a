/*
 * Registers a wheel with the physics world while it is enabled and answers questions about its
 * state. The world fills the shared record behind rec_ and the queries here only read it, falling
 * back to resting values when there is no record. The drawing pose combines that record with the
 * current transforms.
 */
#include "engine/physics/wheel_collider.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/bullet_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
PhysicsWorld* world_if_any() { return Engine::exists() ? engine().find_subsystem<PhysicsWorld>() : nullptr; }
}  // namespace

// A record still held here means the world still refers to this wheel, so it must be taken out
// before the memory goes.
WheelCollider::~WheelCollider() {
    if (rec_)
        if (PhysicsWorld* w = world_if_any()) w->remove(*this);
}

void WheelCollider::on_enable() { engine().subsystem<PhysicsWorld>().add(*this); }

void WheelCollider::on_disable() {
    if (PhysicsWorld* w = world_if_any()) w->remove(*this);
}

// Searches from the wheel's own object upwards and passes over disabled bodies, so the nearest
// enabled one wins.
Rigidbody* WheelCollider::attached_rigidbody() const {
    for (GameObject* go = &game_object(); go; go = go->parent())
        for (Rigidbody* rb : go->get_components<Rigidbody>())
            if (rb->is_active_and_enabled()) return rb;
    return nullptr;
}

// The index must be valid too, as it is set when the wheel joins a vehicle.
bool WheelCollider::is_grounded() const { return rec_ && rec_->index >= 0 && rec_->grounded; }

// On false, hit is left untouched.
bool WheelCollider::ground_hit(WheelHit& hit) const {
    if (!is_grounded()) return false;
    hit.point = rec_->hit_point;
    hit.normal = rec_->hit_normal;
    hit.collider = rec_->hit_collider;
    hit.suspension_length = rec_->suspension_length;
    return true;
}

float WheelCollider::suspension_length() const {
    return rec_ && rec_->index >= 0 ? rec_->suspension_length : std::max(0.0f, suspension_distance);
}

float WheelCollider::spin_angle() const { return rec_ ? rec_->spin * kRad2Deg : 0.0f; }

// Converts from radians per second: 10 gives about 95.5.
float WheelCollider::rpm() const { return rec_ ? rec_->spin_rate * 60.0f / (2 * kPi) : 0.0f; }

void WheelCollider::world_pose(vec3& position, quat& rotation) const {
    const Rigidbody* rb = attached_rigidbody();
    const Transform& wt = transform();
    const quat steer = angle_axis(steer_angle, kUp);
    const quat spin = angle_axis(spin_angle(), kRight);
    // With no body there is no suspension to apply, so the wheel sits at its hanging point.
    if (!rb) {
        position = wt.position() + wt.rotation() * center;
        rotation = wt.rotation() * steer * spin;
        return;
    }
    const Transform& bt = rb->transform();
    const quat body = bt.rotation();
    const vec3 hang = wt.position() + wt.rotation() * (center * wt.lossy_scale());
    position = hang + body * vec3(0, -suspension_length(), 0);
    // Read from the right: the wheel spins about its axle, then steers, then follows the body.
    rotation = body * steer * spin;
}

}  // namespace engine
