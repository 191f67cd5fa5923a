/*
 * Fails the level through GameManager::instance and names no cause, so an earlier named one stays.
 */
#include "progress/GameOver.h"

#include "engine/core/registry.h"
#include "progress/GameManager.h"

void GameOver::on_start() { invoke(1.0, &GameOver::LateStart); }

void GameOver::LateStart() {
    if (GameManager* gm = GameManager::instance.get()) gm->GameOver();
}

SKYRUN_COMPONENT(GameOver) { t.op("LateStart", &GameOver::LateStart); }
