// StillViewParking: the landing zone that seven levels share (each level's Parking differs
// only in its end wait). The arriving aeroplane and its chase camera give way to a still end
// view, the score rises by 10, and the level completes after the end wait in game time.
// Every qualifying entry starts one more end sequence; the controller completes only once.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class StillViewParking : public engine::Component {
public:
    std::string othertag = "Plane";                     // tag of the object the goal waits for
    engine::Ref<engine::GameObject> StilCameraDisplay;  // the still end view
    engine::Ref<engine::GameObject> Aircraft;           // the flying aeroplane
    engine::Ref<engine::GameObject> mainCamera;         // the chase camera

    engine::Routine ShowEnd();

    void on_start() override;
    void on_trigger_enter(engine::Collider& other) override;

protected:
    explicit StillViewParking(double end_wait) : end_wait_(end_wait) {}

private:
    double end_wait_;
};
