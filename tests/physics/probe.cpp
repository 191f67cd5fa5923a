/*
 * Writes each contact hook as one log line and registers the probe under the type name that scene
 * JSON uses.
 */
#include "probe.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace physics_test {

void PhysicsProbe::note(const char* what, engine::GameObject& other) {
    engine::log(game_object().name + ":" + what + ":" + other.name + ":" + other.tag);
}

}  // namespace physics_test

using physics_test::PhysicsProbe;
SKYRUN_COMPONENT_AS(PhysicsProbe, "PhysicsProbe") {}
