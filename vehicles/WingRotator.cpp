/*
 * Turns the object about the rotationAngle axis at a rate that does not depend on the step length.
 */
#include "vehicles/WingRotator.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"

SKYRUN_COMPONENT(WingRotator) {
    t.field("rotationAngle", &WingRotator::rotationAngle);
    t.field("rotationSpeed", &WingRotator::rotationSpeed);
}

void WingRotator::on_physics_step() {
    // At 360 degrees per second, a 0.02 second step turns it 7.2 degrees.
    transform().rotate(rotationAngle, rotationSpeed * static_cast<float>(engine::time().delta),
                       engine::Space::Self);
}
