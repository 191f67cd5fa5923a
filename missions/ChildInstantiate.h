// ChildInstantiate: brings a level's citizens in one by one, activating the children of
// `Parent` in order with InstantiateWait seconds of game time between them. The child
// count is taken once at start.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class ChildInstantiate : public engine::Component {
public:
    engine::Ref<engine::GameObject> Parent;  // whose children are the citizens
    int NoOfChilds = 0;                      // set at start
    float InstantiateWait = 0;               // seconds between two activations

    engine::Routine ActivateCitizens(int noOfBikes);

    void on_start() override;
};
