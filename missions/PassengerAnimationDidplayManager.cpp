/*
 * Plays the passenger cut-scene as one timed routine that swaps the main view for the passenger
 * scene and back.
 */
#include "missions/PassengerAnimationDidplayManager.h"

#include "engine/core/registry.h"
#include "progress/SceneSteps.h"

void PassengerAnimationDidplayManager::on_start() {
    start_routine(PassengerDisplay());
    HideObject(PassengerPack);
    HideObject(Plane);
}

engine::Routine PassengerAnimationDidplayManager::PassengerDisplay() {
    // The two waits add up: with AnimationStartTime 5 and WaitTimeInSeconds 8, the scene shows
    // from 5 s to 13 s.
    co_await engine::wait_seconds(AnimationStartTime);
    HideObject(MainCamera);
    // Already hidden at start; hiding it again covers an aeroplane shown in the meantime.
    HideObject(Plane);
    ShowObject(PassengerPack);
    co_await engine::wait_seconds(WaitTimeInSeconds);
    HideObject(PassengerPack);
    ShowObject(MainCamera);
    ShowObject(Plane);
}

SKYRUN_COMPONENT(PassengerAnimationDidplayManager) {
    t.field("MainCamera", &PassengerAnimationDidplayManager::MainCamera);
    t.field("Plane", &PassengerAnimationDidplayManager::Plane);
    t.field("PassengerPack", &PassengerAnimationDidplayManager::PassengerPack);
    t.field("WaitTimeInSeconds", &PassengerAnimationDidplayManager::WaitTimeInSeconds);
    t.field("AnimationStartTime", &PassengerAnimationDidplayManager::AnimationStartTime);
}
