/*
 * Turns its object from two input axes each frame, then applies a force scaled by the slider to
 * the rigid body.
 */
#include "vehicles/PlaneController.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/slider.h"

SKYRUN_COMPONENT(PlaneController) {
    t.field("slider", &PlaneController::slider);
    t.field("rb", &PlaneController::rb);
    t.field("speed", &PlaneController::speed);
}

void PlaneController::on_start() { trans = &transform(); }

// The vertical axis turns the object about its own x axis and the horizontal one, with its sign
// reversed, about its own z axis. The turn happens even when the body or slider is unset; only the
// push needs both.
void PlaneController::on_frame() {
    const engine::Input& input = engine::engine().input();
    // Per frame on purpose, as the scenes were tuned.
    transform().rotate(engine::vec3(input.axis("Vertical"), 0, -input.axis("Horizontal")), engine::Space::Self);
    if (rb && slider) rb->add_force(transform().local_position() * slider->value(), engine::ForceMode::Force);
}
