// PassengerAnimationDidplayManager: the passenger cut-scene near the start of a level.
// The aeroplane is hidden from the start; AnimationStartTime seconds in, the main camera
// gives way to the passenger scene, and WaitTimeInSeconds later the camera and the
// aeroplane come back.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class PassengerAnimationDidplayManager : public engine::Component {
public:
    engine::Ref<engine::GameObject> MainCamera;
    engine::Ref<engine::GameObject> Plane;
    engine::Ref<engine::GameObject> PassengerPack;
    int WaitTimeInSeconds = 0;   // how long the passenger scene stays
    int AnimationStartTime = 0;  // seconds from level start until it begins

    engine::Routine PassengerDisplay();

    void on_start() override;
};
