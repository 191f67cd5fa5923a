// Level_2::Parking: the landing zone of level 2. The arriving aeroplane gives way to a
// still end view, scores 10, and the level completes 4 s of game time later. Every
// qualifying entry starts one more end sequence; the controller completes only once.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace Level_2 {

class Parking : public engine::Component {
public:
    static constexpr double kEndWait = 4.0;  // seconds from landing to completion

    engine::Ref<engine::GameObject> StilCameraDisplay;  // the still end view
    engine::Ref<engine::GameObject> Aircraft;           // the flying aeroplane
    engine::Ref<engine::GameObject> mainCamera;         // the chase camera
    std::string othertag = "Plane";  // tag of the object the goal waits for

    engine::Routine ShowEnd();

    void on_start() override;
    void on_trigger_enter(engine::Collider& other) override;
};

}  // namespace Level_2
