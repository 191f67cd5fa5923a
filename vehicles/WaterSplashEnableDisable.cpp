/*
 * Switches emission on for two particle systems when a trigger contact with an object tagged Water
 * begins, and off again when it ends.
 */
#include "vehicles/WaterSplashEnableDisable.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider.h"

SKYRUN_COMPONENT(WaterSplashEnableDisable) {
    t.field("ps1", &WaterSplashEnableDisable::ps1);
    t.field("ps2", &WaterSplashEnableDisable::ps2);
}

// em takes the reference even when it is empty, and an empty one is then skipped. Both handlers
// switch ps2 last, so em matches ps2 after either has dealt with water.
void WaterSplashEnableDisable::SetEmission(const engine::Ref<engine::ParticleSystem>& ps, bool on) {
    em = ps;
    if (engine::ParticleSystem* p = em.get()) p->set_emission_enabled(on);
}

void WaterSplashEnableDisable::on_trigger_enter(engine::Collider& other) {
    if (other.game_object().tag != "Water") return;
    SetEmission(ps1, true);
    SetEmission(ps2, true);
}

void WaterSplashEnableDisable::on_trigger_exit(engine::Collider& other) {
    if (other.game_object().tag != "Water") return;
    SetEmission(ps1, false);
    SetEmission(ps2, false);
    engine::log("trigger exit");
}
