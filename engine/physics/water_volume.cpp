/*
 * Pushes up and slows the dynamic bodies whose origin lies inside a box of water. At each physics
 * step it asks the physics world for those bodies, tests them against the BoxCollider on its own
 * object, and passes lift and drag to them through the Rigidbody force calls. It keeps no list of
 * who is inside, so a body that leaves simply gets no more pushes.
 */
#include "engine/physics/water_volume.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

SKYRUN_COMPONENT(WaterVolume) {
    t.field("buoyancy", &WaterVolume::buoyancy);
    t.field("drag", &WaterVolume::drag);
    t.field("angular_drag", &WaterVolume::angular_drag);
}

// The point is tested in the object's local space, so the box may be turned or scaled. Points
// exactly on a face count as inside.
bool WaterVolume::contains(const vec3& world_point) const {
    const BoxCollider* box = get_component<BoxCollider>();
    if (!box || !box->is_active_and_enabled()) return false;
    const vec3 d = transform().inverse_transform_point(world_point) - box->center;
    const vec3 half = glm::abs(box->size) * 0.5f;
    return std::abs(d.x) <= half.x && std::abs(d.y) <= half.y && std::abs(d.z) <= half.z;
}

void WaterVolume::on_physics_step() {
    if (!get_component<BoxCollider>()) {
        if (!warned_) log_error("physics: WaterVolume on '" + game_object().path() + "' needs a BoxCollider; it holds nothing up");
        warned_ = true;
        return;
    }
    PhysicsWorld* world = engine().find_subsystem<PhysicsWorld>();
    if (!world) return;
    const float dt = static_cast<float>(time().fixed_delta);
    // Applied as an acceleration, so mass drops out: buoyancy 1 under gravity of -9.81 gives
    // +9.81, which cancels it.
    const vec3 lift = -physics_settings().gravity * buoyancy;
    for (Rigidbody* rb : world->dynamic_bodies()) {
        if (!contains(rb->position())) continue;
        if (rb->use_gravity) rb->add_force(lift, ForceMode::Acceleration);
        // The same form as the body's own drag, so it never reverses the motion.
        if (drag > 0) rb->add_force(rb->velocity() * (1 / (1 + drag * dt) - 1), ForceMode::VelocityChange);
        // With angular_drag 1 and a step of 0.02 s the factor is about -0.0196, so some 2 % of the
        // spin goes.
        if (angular_drag > 0)
            rb->add_torque(rb->angular_velocity() * (1 / (1 + angular_drag * dt) - 1), ForceMode::VelocityChange);
    }
}

}  // namespace engine
