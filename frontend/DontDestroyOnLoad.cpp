/*
 * Lets one object outlive scene loads and removes later carriers, by means of a static flag that
 * is set once and not cleared here.
 */
#include "frontend/DontDestroyOnLoad.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

SKYRUN_COMPONENT(DontDestroyOnLoad) {}

bool DontDestroyOnLoad::created = false;

void DontDestroyOnLoad::on_create() {
    engine::log("Dont destroy : " + game_object().name);
    if (created) {
        engine::destroy(game_object());
        return;
    }
    engine::keep_alive(game_object());
    created = true;
}
