// TruckDestinationPoint: a destination of a delivery run, where the "Player" vehicle
// hands over to the next one. Every arrival takes the destination's mini-map marker off
// and locks the arriving vehicle's body where it stands; then, by `countInt`:
//   1  first hand-over: the second car is released and followed by the vehicle camera;
//      `AeroPlan` keeps `LoadSuport` and shows `SecondPoint`; the destination goes 2 s later;
//   2  second hand-over: unless `Level9`, the panel counts 3-2-1 and the level completes;
//      `Level9` hands over to the truck; `L10Boo` switches to the aeroplane and the
//      destination goes 1.5 s later (ending a countdown still running on it).
// A missing object, vehicle camera or rigid body skips that step.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
class CarCamera;
}  // namespace engine

class TruckDestinationPoint : public engine::Component {
public:
    int countInt = 0;  // 1: first hand-over, 2: second; anything else: common steps only
    engine::Ref<engine::Text> Counter;
    bool AeroPlan = false;
    bool Level9 = false;
    bool L10Boo = false;
    engine::Ref<engine::GameObject> objTextCounterParent;
    engine::Ref<engine::GameObject> SecondCarPlayer;
    engine::Ref<engine::GameObject> camera;  // carries the vehicle camera
    engine::Ref<engine::GameObject> LoadSuport;
    engine::Ref<engine::GameObject> SecondPoint;
    engine::Ref<engine::GameObject> TCamera;
    engine::Ref<engine::GameObject> TruckPlayer;
    engine::Ref<engine::GameObject> destinationObj;
    engine::Ref<engine::GameObject> OldTruc;
    engine::Ref<engine::GameObject> Playrer1stCar;
    engine::Ref<engine::GameObject> VehCAm;
    engine::Ref<engine::GameObject> AeroplanController;
    engine::Ref<engine::GameObject> AeroCam;
    engine::Ref<engine::GameObject> SecondPlayerTransform;  // followed after the first hand-over
    engine::Ref<engine::GameObject> L93rdPlayer;            // followed when the truck takes over
    engine::Ref<engine::CarCamera> rCam;                    // looked up on `camera` at every arrival

    engine::Routine Countdown(int seconds);
    engine::Routine SetFalseTOCurentObj();
    engine::Routine TempCameraOn();
    engine::Routine DelyObject();

    void on_trigger_enter(engine::Collider& other) override;

private:
    void Follow(const engine::Ref<engine::GameObject>& target);
};
