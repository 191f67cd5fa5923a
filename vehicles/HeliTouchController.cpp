#include "vehicles/HeliTouchController.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"

using engine::RigidbodyConstraints;

SKYRUN_COMPONENT(HeliTouchController) {
    t.field("HelicopterModel", &HeliTouchController::HelicopterModel);
    t.op("UpPressed", &HeliTouchController::UpPressed);
    t.op("UpPressedUp", &HeliTouchController::UpPressedUp);
    t.op("DownPressed", &HeliTouchController::DownPressed);
    t.op("DownPressedUp", &HeliTouchController::DownPressedUp);
    t.op("RightPressed", &HeliTouchController::RightPressed);
    t.op("RightPressedUp", &HeliTouchController::RightPressedUp);
    t.op("LeftPressed", &HeliTouchController::LeftPressed);
    t.op("LeftPressedUp", &HeliTouchController::LeftPressedUp);
}

// The first press of Up frees a helicopter held on its pad, for good.
void HeliTouchController::UpPressed() {
    moveup = true;
    if (HelicopterModel) HelicopterModel->set_constraints(RigidbodyConstraints::None);
}

void HeliTouchController::UpPressedUp() {
    moveup = false;
    if (HelicopterModel) HelicopterModel->set_constraints(RigidbodyConstraints::None);
}

void HeliTouchController::DownPressed() { movedown = true; }
void HeliTouchController::DownPressedUp() { movedown = false; }
void HeliTouchController::RightPressed() { right = true; }
void HeliTouchController::RightPressedUp() { right = false; }
void HeliTouchController::LeftPressed() { left = true; }
void HeliTouchController::LeftPressedUp() { left = false; }

void HeliTouchController::ObjectMovement(float horizontal, float vertical) {
    const float v = vertical, h = horizontal;
    if (v > 0 && v <= 1) {
        forward = true;
        backward = false;
        leanleft = false;
        leanright = false;
    }
    if (v >= -1 && v < 0) {
        forward = false;
        backward = true;
    }
    if (h > 0.5f && h <= 1) {
        leanleft = false;
        leanright = true;
    }
    if (h >= -1 && h < -0.5f) {
        leanleft = true;
        leanright = false;
    }
    // A stick resting exactly on either axis gives no stick input at all.
    if (h == 0 || v == 0) {
        forward = false;
        backward = false;
        leanleft = false;
        leanright = false;
    }
}

void HeliTouchController::on_physics_step() {
    const engine::Input& input = engine::engine().input();
    moveX = input.axis("Horizontal");
    moveY = input.axis("Vertical");
    ObjectMovement(moveX, moveY);
}
