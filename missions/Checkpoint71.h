// Checkpoint71: level 7's first checkpoint; hands over to the second one. Passing it
// takes its own mini-map marker off at once and shows its message for 8 s (the message
// needs this object to stay active that long). Every qualifying entry repeats the steps.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class Checkpoint71 : public engine::Component {
public:
    engine::Ref<engine::GameObject> Checkpoint1;  // the route's first checkpoint
    engine::Ref<engine::GameObject> Checkpoint2;  // the route's second checkpoint
    std::string othertag = "Plane";  // tag of the object it lets through
    engine::Ref<engine::GameObject> checkpoint1Text;  // message shown for 8 s when passed

    engine::Routine Checkpoint1Display();

    void on_trigger_enter(engine::Collider& other) override;
};
