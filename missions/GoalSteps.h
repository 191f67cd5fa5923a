// Steps the mission scripts share, each safe when its object is missing.
//
//   StartLevelCountdown(200)     the controller's countdown: time = 200, then Timer() once
//   CompleteLevel() / FailLevel()  LevelComplete() / GameOver() of GameManager::instance
//   LockBody(vehicle)            freeze all position and rotation axes of its rigid body
//   ReleaseBody(vehicle)         release them all again
//   RemoveMapMarker(goal)        take the goal's own mini-map marker off the map at once
//   PlanePoints() / AddPlanePoints(10)   the aeroplane's score, shared by every level
//   ObjectOf(other) / TagOf(other)        the object (and its tag) carrying a collider
//
// A missing controller, object, rigid body or marker skips the step: a level built with
// one piece missing still plays to its end.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Collider;
}

engine::GameObject& ObjectOf(engine::Collider& other);
const std::string& TagOf(engine::Collider& other);

void StartLevelCountdown(int seconds);
void CompleteLevel();
void FailLevel();

void LockBody(engine::GameObject& vehicle);
void ReleaseBody(const engine::Ref<engine::GameObject>& vehicle);
void RemoveMapMarker(engine::GameObject& goal);

int PlanePoints();
void AddPlanePoints(int amount);
