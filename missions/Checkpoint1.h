// Checkpoint1: a checkpoint on the aeroplane's route that opens the landing goal
// (`finishingpoint`, hidden at start). Passing it takes its own mini-map marker off at
// once and shows its message for 8 s. Every qualifying entry repeats the steps.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class Checkpoint1 : public engine::Component {
public:
    engine::Ref<engine::GameObject> finishingpoint;  // the level's landing goal
    engine::Ref<engine::GameObject> checkpoint1Text;  // message shown for 8 s when passed
    std::string othertag = "Plane";  // tag of the object it lets through

    engine::Routine Checkpoint1Display();

    void on_start() override;
    void on_trigger_enter(engine::Collider& other) override;
};
