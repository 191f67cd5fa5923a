/*
 * Gives scene buttons an operation that loads the gameplay scene by name.
 */
#include "frontend/GameManager2.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

SKYRUN_COMPONENT(GameManager2) { t.op("Level1", &GameManager2::Level1); }

void GameManager2::Level1() { engine::load_scene("GamePlay"); }
