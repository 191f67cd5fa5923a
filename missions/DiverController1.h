// DiverController1: the diver of the ring level. The stick pushes it about in the water
// plane; each ring it passes counts one; touching a balloon fails the level and the diver
// is removed half a second later.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
class Rigidbody;
}  // namespace engine

class DiverController1 : public engine::Component {
public:
    engine::Ref<engine::Text> RingCounter;
    engine::Ref<engine::Rigidbody> rb;  // the diver's own body, taken at start
    int RingCount = 0;
    float speed = 0;  // force per unit of stick input
    engine::Ref<engine::GameObject> AUDIOLISTENER;  // spare listener for when the diver is gone

    // Writes RingCount to RingCounter.
    void SetRingCount();
    engine::Routine RemoveMe();

    void on_start() override;
    void on_frame() override;
    void on_trigger_enter(engine::Collider& other) override;
};
