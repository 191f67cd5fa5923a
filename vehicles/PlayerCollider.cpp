/*
 * Turns a collision with an object tagged "Player" into a game over, unless it is too slow or no
 * GameManager exists.
 */
#include "vehicles/PlayerCollider.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "progress/GameManager.h"

SKYRUN_COMPONENT(PlayerCollider) {
    t.field("crashSpeed", &PlayerCollider::crashSpeed);
    t.field("cause", &PlayerCollider::cause);
}

void PlayerCollider::on_collision_begin(engine::Collision& collision) {
    if (!collision.game_object || collision.game_object->tag != "Player") return;
    // With crashSpeed 5, an impact of 4.9 is ignored and 5.0 fails; zero or a negative value skips
    // the speed test.
    if (crashSpeed > 0 && collision.impact_speed() < crashSpeed) return;
    if (auto* gm = GameManager::instance.get()) {
        GameManager::FailBecause(cause);
        gm->GameOver();
    }
}
