/*
 * Start-up chooses which view and control objects are active and ties the map to its target; from
 * then on every physics step lowers one value, health, which drives both the gauge and the loss.
 */
#include "vehicles/AeroplanLevelsScr.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/fx/mini_map.h"
#include "engine/ui/image.h"
#include "progress/GameManager.h"

SKYRUN_COMPONENT(AeroplanLevelsScr) {
    t.field("health", &AeroplanLevelsScr::health);
    t.field("HealthImage", &AeroplanLevelsScr::HealthImage);
    t.field("mapScrp", &AeroplanLevelsScr::mapScrp);
    t.field("VehCAmeraToof", &AeroplanLevelsScr::VehCAmeraToof);
    t.field("ARCOntrolOn", &AeroplanLevelsScr::ARCOntrolOn);
    t.field("ArCamera", &AeroplanLevelsScr::ArCamera);
    t.field("MapOBj", &AeroplanLevelsScr::MapOBj);
    t.field("VehController", &AeroplanLevelsScr::VehController);
    t.field("AeroplanFuel", &AeroplanLevelsScr::AeroplanFuel);
    t.field("Player", &AeroplanLevelsScr::Player);
}

namespace {

// A reference that yields null is skipped, so a level may leave these objects unset.
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->set_active(on);
}

}  // namespace

void AeroplanLevelsScr::on_start() {
    SetActive(VehCAmeraToof, false);
    SetActive(ARCOntrolOn, true);
    SetActive(ArCamera, true);
    // With MapOBj set, the lookup replaces whatever mapScrp held; otherwise the registered value
    // stands.
    if (MapOBj) mapScrp = MapOBj->get_component<engine::MiniMap>();
    if (mapScrp) mapScrp->target = Player;
    SetActive(VehController, false);
    SetActive(AeroplanFuel, true);
}

void AeroplanLevelsScr::on_physics_step() {
    // Scaled by delta, so the drain doesn't depend on step length: from 1, the tank lasts about
    // 100 units of engine time.
    health -= 0.01f * static_cast<float>(engine::time().delta);
    // Pinning to exactly 0 is what makes the equality test below dependable.
    if (health <= 0) health = 0;
    if (HealthImage) HealthImage->set_fill_amount(health);
    // Every step once empty; the level controller ends the level only once.
    if (health == 0)
        if (auto* gm = GameManager::instance.get()) {
            GameManager::FailBecause(LossCause::OutOfFuel);
            gm->GameOver();
        }
}
