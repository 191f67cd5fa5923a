/*
 * Turns the object each frame about whichever of its local axes are flagged, by turnSpeed times
 * direction.
 */
#include "vehicles/WheelMover.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"

SKYRUN_COMPONENT(WheelMover) {
    t.field("turnSpeed", &WheelMover::turnSpeed);
    t.field("X", &WheelMover::X);
    t.field("Y", &WheelMover::Y);
    t.field("Z", &WheelMover::Z);
    t.field("direction", &WheelMover::direction);
}

void WheelMover::on_frame() {
    // Per frame on purpose: the spin is decoration and follows the frame rate.
    const float amount = turnSpeed * direction;
    engine::Transform& tr = transform();
    // The flags are independent, and the turns apply in the order x, y, z, each about the axes as
    // the previous turn left them. A direction of -1 reverses them all.
    if (X) tr.rotate(engine::kRight, amount, engine::Space::Self);
    if (Y) tr.rotate(engine::kUp, amount, engine::Space::Self);
    if (Z) tr.rotate(engine::kForward, amount, engine::Space::Self);
}
