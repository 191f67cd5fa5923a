/*
 * Ends the level through the shared GameManager when an object tagged Player collides with this
 * one.
 */
#include "vehicles/PlayerCollider.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "progress/GameManager.h"

SKYRUN_COMPONENT(PlayerCollider) {}

void PlayerCollider::on_collision_begin(engine::Collision& collision) {
    if (!collision.game_object || collision.game_object->tag != "Player") return;
    // The cause is recorded before GameOver so that it is already in place when the level ends;
    // with no manager, neither call is made.
    if (auto* gm = GameManager::instance.get()) {
        GameManager::FailBecause(LossCause::Crashed);
        gm->GameOver();
    }
}
