/*
 * Ties a collider's life to the physics world: enabling registers it, while disabling or
 * destroying it takes it out again. Registration asks for the world outright, but removal and
 * refresh only look for one that exists, so they do nothing once the engine or world is gone. A
 * character's move goes through the world only while the controller is active and enabled;
 * otherwise the transform is shifted without collisions.
 */
#include "engine/physics/collider.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
PhysicsWorld* world_if_any() { return Engine::exists() ? engine().find_subsystem<PhysicsWorld>() : nullptr; }
}  // namespace

Collider::~Collider() {
    // `rec_` is set only while the world holds a record, so a collider already removed is left
    // alone.
    if (rec_)
        if (PhysicsWorld* w = world_if_any()) w->remove(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
    if (kind_ == ColliderKind::Character || kind_ == ColliderKind::Plane) return nullptr;
    // Starts at the collider's own object, so a body there wins over one on a parent; disabled
    // bodies are passed over and the climb goes on.
    for (GameObject* go = &game_object(); go; go = go->parent())
        for (Rigidbody* rb : go->get_components<Rigidbody>())
            if (rb->is_active_and_enabled()) return rb;
    return nullptr;
}

void Collider::refresh() {
    if (PhysicsWorld* w = world_if_any()) w->refresh(*this);
}

void Collider::on_enable() { engine().subsystem<PhysicsWorld>().add(*this); }

void Collider::on_disable() {
    if (PhysicsWorld* w = world_if_any()) w->remove(*this);
}

CollisionFlags CharacterController::move(const vec3& displacement) {
    if (!is_active_and_enabled()) {
        transform().set_position(transform().position() + displacement);
        flags_ = CollisionFlags::None;
        return flags_;
    }
    return engine().subsystem<PhysicsWorld>().move_character(*this, displacement);
}

}  // namespace engine
