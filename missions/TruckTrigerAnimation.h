// TruckTrigerAnimation: a trigger volume of the truck levels, marked front or back.
// A front volume logs while the "Player" vehicle stays in it and, when the vehicle leaves,
// logs again and clears GameManager's goal flag `t0`. A back volume does nothing.
//
//   whileFunc()   a 3-2-1 on `Counter`, a second apart; the label keeps "1" (bindable)
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "missions/TriggerType.h"

namespace engine {
class Text;
}

class TruckTrigerAnimation : public engine::Component {
public:
    TriggerType triggerType = TriggerType::Front;
    engine::Ref<engine::Text> Counter;

    void whileFunc();
    engine::Routine CountThreeTwoOne();

    void on_trigger_stay(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
};
