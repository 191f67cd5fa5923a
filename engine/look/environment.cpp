/*
 * Binds the scene file's sky, fog and light settings to the component and finds the one in force
 * by a fresh search on each call. Colours go through read_color(), so alpha may be left out.
 */
#include "engine/look/environment.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/look/color_field.h"

namespace engine {

SKYRUN_COMPONENT(Environment) {
    t.field_fn("sky_color", color_field(&Environment::sky_color));
    t.field_fn("fog_color", color_field(&Environment::fog_color));
    t.field("fog_start", &Environment::fog_start);
    t.field("fog_end", &Environment::fog_end);
    t.field("light_direction", &Environment::light_direction);
    t.field_fn("light_color", color_field(&Environment::light_color));
    t.field_fn("ambient", color_field(&Environment::ambient));
}

Environment* Environment::active() {
    // With no engine there is nothing to search; callers get the same null as when none is
    // enabled.
    if (!Engine::exists()) return nullptr;
    for (Environment* e : find_all<Environment>())
        if (e->enabled()) return e;
    return nullptr;
}

}  // namespace engine
