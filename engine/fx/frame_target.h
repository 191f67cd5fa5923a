// FrameTarget: on a still camera (a level's end view), keeps the vehicle in the picture. Each
// late frame the camera turns to look at `target`, and when the target is farther than
// `max_distance` it slides along the line to it until it is that far, keeping `height` above
// the target, so a plane that stopped anywhere in a long landing zone is seen, not a dot.
// The landing goals hide the flying vehicle as they show the end view: when the camera comes
// on with its target hidden, it sets a stand-in where the target stood (its shapes, copied,
// beside the camera in the level) and frames that.
//
//   target          the object to frame
//   max_distance    0: the camera never moves, it only turns
//   height          metres above the target while the camera follows (max_distance > 0)
//   smooth          seconds the camera takes to settle; 0 snaps
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;

class FrameTarget : public Component {
public:
    Ref<GameObject> target;
    float max_distance = 50;
    float height = 18;
    float smooth = 0.4f;

    void on_enable() override;
    void on_late_frame() override;

    // The stand-in made for a hidden target, or null.
    GameObject* stand_in() const { return stand_in_.get(); }

private:
    void make_stand_in(GameObject& hidden);
    bool snap_ = true;
    Ref<GameObject> stand_in_;
};

}  // namespace engine
