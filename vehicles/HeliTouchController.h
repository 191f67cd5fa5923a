// HeliTouchController: turns the on-screen stick and buttons into the eight input flags
// the helicopter's flight model reads.
//
//   stick (every physics step)   forward / backward / leanleft / leanright
//   buttons (bound in the scene) moveup / movedown / left / right
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Rigidbody;
}

class HeliTouchController : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> HelicopterModel;

    // Input flags; set by the stick and the buttons, not scene data.
    bool moveup = false;
    bool movedown = false;
    bool left = false;
    bool right = false;
    bool forward = false;
    bool backward = false;
    bool leanleft = false;
    bool leanright = false;

    // Button handlers (press and release of the on-screen buttons).
    void UpPressed();
    void UpPressedUp();
    void DownPressed();
    void DownPressedUp();
    void RightPressed();
    void RightPressedUp();
    void LeftPressed();
    void LeftPressedUp();

    // Maps the stick's two axes to the four stick flags.
    void ObjectMovement(float horizontal, float vertical);

    void on_physics_step() override;

private:
    float moveX = 0;
    float moveY = 0;
};
