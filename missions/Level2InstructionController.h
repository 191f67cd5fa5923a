// Level2InstructionController: hides one instruction panel 10 s of game time after start.
// The panel is visible from the scene; this only takes it away.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class Level2InstructionController : public engine::Component {
public:
    engine::Ref<engine::GameObject> Instruction;

    engine::Routine Instr();

    void on_start() override;
};
