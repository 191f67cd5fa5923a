// PassengerController: a passenger stop. The aeroplane ("Plane") arriving takes the
// waiting passenger (or group) away; the stop itself stays.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class PassengerController : public engine::Component {
public:
    engine::Ref<engine::GameObject> Passenger;

    void on_trigger_enter(engine::Collider& other) override;
};
