// Level_1::Level1: set-up of level 1. Starts the 200 s countdown one second in, shows the
// flight instructions in a timed sequence and watches the on-screen throttle.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Scrollbar;
}

namespace Level_1 {

class Level1 : public engine::Component {
public:
    static engine::Ref<Level1> instance;
    engine::Ref<engine::GameObject> ThrottleUpInstruction;
    engine::Ref<engine::GameObject> ThrottleDownInstruction;
    engine::Ref<engine::GameObject> JoystickUpInstruction;
    int instCount = 0;  // frames seen with the throttle below 0.5; the watch stops above 1
    engine::Ref<engine::Scrollbar> abc;  // the on-screen throttle, 0..1

    void LateStart();
    engine::Routine InstructionsGenerate();

    void on_create() override;
    void on_start() override;
    void on_frame() override;
};

}  // namespace Level_1
