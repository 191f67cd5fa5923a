// HeliTouchController: turns the on-screen stick and buttons, and the flight keys, into the
// eight input flags the helicopter's flight model reads.
//
//   stick (every physics step)   forward / backward / leanleft / leanright
//   buttons (bound in the scene) moveup / movedown / left / right
//   flight keys                  the control panel's keys (`keys`, else the ControlPanel on
//                                the same object) report to KeysPressed: Space / C hold the
//                                UP / DOWN buttons, Q / E the turn buttons, W / S / A / D the
//                                stick's forward, back and full lean. A button held on screen
//                                and its key together are simply both held.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "vehicles/PressedKeyCode.h"

class ControlPanel;

namespace engine {
class Rigidbody;
}

class HeliTouchController : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> HelicopterModel;
    engine::Ref<ControlPanel> keys;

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

    // The control panel's subscriber: the flight keys held this physics step.
    void KeysPressed(const std::vector<PressedKeyCode>& held);

    void on_start() override;
    void on_physics_step() override;

private:
    bool key(PressedKeyCode k) const { return keys_held_ & (1u << static_cast<unsigned>(k)); }
    void combine();
    float moveX = 0;
    float moveY = 0;
    // What the on-screen buttons hold, and what the keys hold, apart.
    bool touch_up_ = false, touch_down_ = false, touch_left_ = false, touch_right_ = false;
    unsigned keys_held_ = 0;
};
