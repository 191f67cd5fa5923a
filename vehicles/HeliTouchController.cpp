/*
 * Merges three input sources into the public flags: on-screen buttons, the stick and the flight
 * keys. Button events and key reports are stored apart and joined in combine(), while the stick
 * flags are worked out in each physics step with the keys laid over them. The keys arrive through
 * the KeyPressed slot of a ControlPanel, which on_start claims.
 */
#include "vehicles/HeliTouchController.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "vehicles/ControlPanel.h"

using engine::RigidbodyConstraints;

SKYRUN_COMPONENT(HeliTouchController) {
    t.field("HelicopterModel", &HeliTouchController::HelicopterModel);
    t.field("keys", &HeliTouchController::keys);
    t.op("UpPressed", &HeliTouchController::UpPressed);
    t.op("UpPressedUp", &HeliTouchController::UpPressedUp);
    t.op("DownPressed", &HeliTouchController::DownPressed);
    t.op("DownPressedUp", &HeliTouchController::DownPressedUp);
    t.op("RightPressed", &HeliTouchController::RightPressed);
    t.op("RightPressedUp", &HeliTouchController::RightPressedUp);
    t.op("LeftPressed", &HeliTouchController::LeftPressed);
    t.op("LeftPressedUp", &HeliTouchController::LeftPressedUp);
}

// Keeping touch and key state apart means releasing one source does not cancel the other: with
// both the on-screen button and the key held, letting go of the button leaves moveup true. Call
// this after any change to either state.
void HeliTouchController::combine() {
    moveup = touch_up_ || key(PressedKeyCode::SpeedUpPressed);
    movedown = touch_down_ || key(PressedKeyCode::SpeedDownPressed);
    left = touch_left_ || key(PressedKeyCode::TurnLeftPressed);
    right = touch_right_ || key(PressedKeyCode::TurnRightPressed);
}

// The first press of Up frees a helicopter held on its pad, for good.
void HeliTouchController::UpPressed() {
    touch_up_ = true;
    combine();
    if (HelicopterModel) HelicopterModel->set_constraints(RigidbodyConstraints::None);
}

void HeliTouchController::UpPressedUp() {
    touch_up_ = false;
    combine();
    if (HelicopterModel) HelicopterModel->set_constraints(RigidbodyConstraints::None);
}

void HeliTouchController::DownPressed() { touch_down_ = true, combine(); }
void HeliTouchController::DownPressedUp() { touch_down_ = false, combine(); }
void HeliTouchController::RightPressed() { touch_right_ = true, combine(); }
void HeliTouchController::RightPressedUp() { touch_right_ = false, combine(); }
void HeliTouchController::LeftPressed() { touch_left_ = true, combine(); }
void HeliTouchController::LeftPressedUp() { touch_left_ = false, combine(); }

// Packs the held keys into one bit per PressedKeyCode value, so a key with value 3 sets bit 3, or
// 8. A key missing from the list counts as released, since the mask is built from zero each time.
void HeliTouchController::KeysPressed(const std::vector<PressedKeyCode>& held) {
    unsigned now = 0;
    for (PressedKeyCode k : held) now |= 1u << static_cast<unsigned>(k);
    const unsigned up = 1u << static_cast<unsigned>(PressedKeyCode::SpeedUpPressed);
    // The lift key, like the UP button, frees the helicopter from its pad.
    if ((now & up) && !(keys_held_ & up) && HelicopterModel)
        HelicopterModel->set_constraints(RigidbodyConstraints::None);
    // Stored after the test above, which compares with the previous mask so that the constraints
    // are lifted when the key goes down and not on every step it is held.
    keys_held_ = now;
    combine();
}

void HeliTouchController::on_start() {
    ControlPanel* panel = keys ? keys.get() : get_component<ControlPanel>();
    // The slot holds one subscriber, so a panel that already has one is left alone and its keys do
    // not reach this object.
    if (!panel || panel->KeyPressed) return;
    // The callback holds a Ref and checks it on each call, because the panel may outlive this
    // component.
    panel->KeyPressed = [self = engine::Ref<HeliTouchController>(this)](const std::vector<PressedKeyCode>& held) {
        if (HeliTouchController* h = self.get()) h->KeysPressed(held);
    };
}

// A flag that no branch writes keeps its value from the step before. Forward clears both leans
// first, so (0.3, 0.6) gives forward alone, while (0.8, 0.6) gives forward and leanright because
// the lean is tested afterwards.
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
    // Has to run before the keys are applied. With the stick at rest it clears all four flags,
    // including those a key set one step earlier, so a released key stops acting.
    ObjectMovement(moveX, moveY);
    // The flight keys after the stick: a key is a stick held fully that way.
    if (key(PressedKeyCode::ForwardPressed)) forward = true, backward = false;
    // With opposite keys held together the later line wins: back over forward, and left over
    // right.
    if (key(PressedKeyCode::BackPressed)) backward = true, forward = false;
    if (key(PressedKeyCode::RightPressed)) leanright = true, leanleft = false;
    if (key(PressedKeyCode::LeftPressed)) leanleft = true, leanright = false;
}
