/*
 * Starting the component launches one coroutine, which sleeps and then asks the engine for the
 * menu scene.
 */
#include "frontend/SplashScene.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

SKYRUN_COMPONENT(SplashScene) {}

void SplashScene::on_start() { start_routine(ShowMainMenu()); }

engine::Routine SplashScene::ShowMainMenu() {
    co_await engine::wait_seconds(3);
    engine::load_scene("MainMenu");
}
