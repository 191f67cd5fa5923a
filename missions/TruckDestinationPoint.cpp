/*
 * Hands control from one vehicle to the next when the "Player" vehicle arrives. The trigger does
 * the common steps, then countInt and the flags choose which objects to swap and which timed
 * routines to start. Follow depends on the camera looked up earlier in the same arrival. The
 * routines run on this component, so switching its object off ends those still waiting.
 */
#include "missions/TruckDestinationPoint.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "engine/vehicle/car_camera.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

void TruckDestinationPoint::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) != "Player") return;

    // Must come before any Follow call. Without a camera object rCam becomes null, and Follow then
    // leaves the view alone.
    rCam = camera ? camera->get_component<engine::CarCamera>() : nullptr;
    RemoveMapMarker(game_object());
    // Only the arriving vehicle is locked; the next one is released separately below.
    LockBody(ObjectOf(other));

    if (countInt == 1) {
        if (!AeroPlan) HideObject(LoadSuport);
        ReleaseBody(SecondCarPlayer);
        Follow(SecondPlayerTransform);
        if (AeroPlan) ShowObject(SecondPoint);
        start_routine(SetFalseTOCurentObj());
    } else if (countInt == 2) {
        // Level9 and L10Boo are tested independently, so both hand-overs can run on one arrival.
        if (!Level9) {
            ShowObject(objTextCounterParent);
            start_routine(Countdown(3));
        }
        if (Level9) {
            Follow(L93rdPlayer);
            ReleaseBody(TruckPlayer);
            ShowObject(TCamera);
            HideObject(OldTruc);
            HideObject(SecondCarPlayer);
            HideObject(Playrer1stCar);
            start_routine(TempCameraOn());
            ShowObject(TruckPlayer);
            ShowObject(destinationObj);
        }
        // With Level9 off, the countdown has also started: it shows 3, then 2 at 1 s, and ends
        // when the object goes at 1.5 s, before CompleteLevel.
        if (L10Boo) {
            HideObject(VehCAm);
            ShowObject(AeroCam);
            ShowObject(AeroplanController);
            start_routine(DelyObject());
        }
    }
}

void TruckDestinationPoint::Follow(const engine::Ref<engine::GameObject>& target) {
    if (engine::CarCamera* cam = rCam.get()) cam->target = target;
}

engine::Routine TruckDestinationPoint::Countdown(int seconds) {
    // Each number stays for one second, so 3 completes the level 3 s after arrival. A missing
    // label does not stop the count.
    for (int count = seconds; count > 0; --count) {
        if (engine::Text* label = Counter.get()) label->text = std::to_string(count);
        co_await engine::wait_seconds(1.0);
    }
    CompleteLevel();
}

engine::Routine TruckDestinationPoint::SetFalseTOCurentObj() {
    co_await engine::wait_seconds(2.0);
    game_object().set_active(false);
}

engine::Routine TruckDestinationPoint::TempCameraOn() {
    // Shorter than the 1.5 s of DelyObject, so TCamera is hidden before the destination goes even
    // when both routines run.
    co_await engine::wait_seconds(1.0);
    HideObject(TCamera);
}

engine::Routine TruckDestinationPoint::DelyObject() {
    co_await engine::wait_seconds(1.5);
    game_object().set_active(false);
}

SKYRUN_COMPONENT(TruckDestinationPoint) {
    t.field("countInt", &TruckDestinationPoint::countInt);
    t.field("Counter", &TruckDestinationPoint::Counter);
    t.field("AeroPlan", &TruckDestinationPoint::AeroPlan);
    t.field("Level9", &TruckDestinationPoint::Level9);
    t.field("L10Boo", &TruckDestinationPoint::L10Boo);
    t.field("objTextCounterParent", &TruckDestinationPoint::objTextCounterParent);
    t.field("SecondCarPlayer", &TruckDestinationPoint::SecondCarPlayer);
    t.field("camera", &TruckDestinationPoint::camera);
    t.field("LoadSuport", &TruckDestinationPoint::LoadSuport);
    t.field("SecondPoint", &TruckDestinationPoint::SecondPoint);
    t.field("TCamera", &TruckDestinationPoint::TCamera);
    t.field("TruckPlayer", &TruckDestinationPoint::TruckPlayer);
    t.field("destinationObj", &TruckDestinationPoint::destinationObj);
    t.field("OldTruc", &TruckDestinationPoint::OldTruc);
    t.field("Playrer1stCar", &TruckDestinationPoint::Playrer1stCar);
    t.field("VehCAm", &TruckDestinationPoint::VehCAm);
    t.field("AeroplanController", &TruckDestinationPoint::AeroplanController);
    t.field("AeroCam", &TruckDestinationPoint::AeroCam);
    t.field("SecondPlayerTransform", &TruckDestinationPoint::SecondPlayerTransform);
    t.field("L93rdPlayer", &TruckDestinationPoint::L93rdPlayer);
}
