// Level_4::Parking: the landing zone of level 4, on the yacht. The arriving aeroplane and
// its chase camera give way to the aeroplane standing on the yacht and the yacht's
// camera; it scores 10, and the level completes 3 s of game time later.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace Level_4 {

class Parking : public engine::Component {
public:
    static constexpr double kEndWait = 3.0;  // seconds from landing to completion

    engine::Ref<engine::GameObject> PlayerPlane;   // the flying aeroplane
    engine::Ref<engine::GameObject> YachtPlane;    // the aeroplane standing on the yacht
    engine::Ref<engine::GameObject> PlayerCamera;  // the chase camera
    engine::Ref<engine::GameObject> YachtCamera;   // the yacht view's camera
    std::string othertag = "Plane";

    engine::Routine Showplane();

    void on_start() override;
    void on_trigger_enter(engine::Collider& other) override;
};

}  // namespace Level_4
