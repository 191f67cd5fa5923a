// DestinationEndPOint: a destination for the object tagged "Player".
//   vehicle mode (IsPlan false): the vehicle freezes where it stands, the panel counts
//     3, 2, 1 a second apart and the level completes 3 s after arrival;
//   plane mode (IsPlan true): the player and the camera give way to an end animation and
//     the level completes 1.5 s after arrival.
// Either way the destination's own mini-map marker goes at once. A second entry repeats
// the steps.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
}

class DestinationEndPOint : public engine::Component {
public:
    engine::Ref<engine::Text> Counter;           // the countdown digits (vehicle mode)
    engine::Ref<engine::GameObject> CounterImage;  // shown when the countdown starts
    bool IsPlan = false;
    engine::Ref<engine::GameObject> Camera;     // hidden on arrival (plane mode)
    engine::Ref<engine::GameObject> Player;     // hidden on arrival (plane mode)
    engine::Ref<engine::GameObject> animation;  // shown on arrival (plane mode)

    // Shows seconds, seconds-1, ... 1 a second apart, then completes; the label keeps "1".
    engine::Routine Countdown(int seconds);
    engine::Routine CountdownForPlan();

    void on_trigger_enter(engine::Collider& other) override;
};
