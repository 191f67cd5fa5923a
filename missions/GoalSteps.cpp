/*
 * Small steps through which the mission scripts reach the level controller, the aeroplane's score,
 * rigid bodies and map markers. Level steps look the controller up afresh on each call and do
 * nothing without one.
 */
#include "missions/GoalSteps.h"

#include "engine/fx/mini_map.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "progress/GameManager.h"
#include "vehicles/AeroplaneController.h"

engine::GameObject& ObjectOf(engine::Collider& other) { return other.game_object(); }

const std::string& TagOf(engine::Collider& other) { return other.game_object().tag; }

void StartLevelCountdown(int seconds) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    // The time is set before Timer() runs, so the countdown starts from the new value.
    gm->time = seconds;
    gm->Timer();
}

void CompleteLevel() {
    if (GameManager* gm = GameManager::instance.get()) gm->LevelComplete();
}

void FailLevel() {
    // A mission step that failed without saying why.
    GameManager::FailBecause(LossCause::MissionFailed);
    if (GameManager* gm = GameManager::instance.get()) gm->GameOver();
}

void LockBody(engine::GameObject& vehicle) {
    if (auto* body = vehicle.get_component<engine::Rigidbody>())
        body->set_constraints(engine::RigidbodyConstraints::FreezeAll);
}

void ReleaseBody(const engine::Ref<engine::GameObject>& vehicle) {
    // The reference itself may be empty, so it is tested before its body is looked up; LockBody
    // takes an object that must exist.
    if (!vehicle) return;
    if (auto* body = vehicle->get_component<engine::Rigidbody>())
        body->set_constraints(engine::RigidbodyConstraints::None);
}

void RemoveMapMarker(engine::GameObject& goal) {
    if (auto* marker = goal.get_component<engine::MiniMapMarker>()) marker->remove_now();
}

int PlanePoints() { return AeroplaneController::points; }

void AddPlanePoints(int amount) { AeroplaneController::points += amount; }
