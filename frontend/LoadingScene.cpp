/*
 * Passes from its own start straight on to the gameplay scene, with time running again and the
 * activity indicator started first; nothing here stops that indicator.
 */
#include "frontend/LoadingScene.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/platform/platform.h"

SKYRUN_COMPONENT(LoadingScene) { t.op("LateStart", &LoadingScene::LateStart); }

void LoadingScene::on_start() {
    // A completed level leaves time stopped.
    engine::set_time_scale(1);
    engine::platform().set_activity_indicator_style(engine::ActivityIndicatorStyle::Large);
    engine::platform().start_activity_indicator();
    engine::load_scene("GamePlay");
    invoke(1, &LoadingScene::LateStart);
}

void LoadingScene::LateStart() {}
