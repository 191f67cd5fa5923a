/*
 * Reacts to a trigger contact with an object tagged Water by recording the cause of the loss, then
 * hiding one object and showing another.
 */
#include "vehicles/PlaneBodyDetectWaterToExplode.h"

#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "progress/GameManager.h"

SKYRUN_COMPONENT(PlaneBodyDetectWaterToExplode) {
    t.field("Airplane", &PlaneBodyDetectWaterToExplode::Airplane);
    t.field("BibgBang", &PlaneBodyDetectWaterToExplode::BibgBang);
}

void PlaneBodyDetectWaterToExplode::on_trigger_enter(engine::Collider& other) {
    if (other.game_object().tag != "Water") return;
    // The explosion's end trigger fails the level a second later.
    GameManager::FailBecause(LossCause::FellInTheWater);
    // Each reference is checked by itself, so leaving one unset still lets the other half of the
    // swap happen.
    if (Airplane) Airplane->set_active(false);
    if (BibgBang) BibgBang->set_active(true);
}
