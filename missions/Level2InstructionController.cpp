/*
 * Takes the instruction panel away through a routine started once at start, so the wait does not
 * hold up the frame.
 */
#include "missions/Level2InstructionController.h"

#include "engine/core/registry.h"
#include "progress/SceneSteps.h"

void Level2InstructionController::on_start() { start_routine(Instr()); }

engine::Routine Level2InstructionController::Instr() {
    co_await engine::wait_seconds(10.0);
    HideObject(Instruction);
}

SKYRUN_COMPONENT(Level2InstructionController) {
    t.field("Instruction", &Level2InstructionController::Instruction);
}
