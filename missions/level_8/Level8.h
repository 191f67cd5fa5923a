// Level_8::Level8: set-up of level 8. Starts the 200 s countdown one second in and
// opens the route at its first checkpoint: the second one and the landing goal wait.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace Level_8 {

class Level8 : public engine::Component {
public:
    static engine::Ref<Level8> instance;
    engine::Ref<engine::GameObject> Checkpoint1;
    engine::Ref<engine::GameObject> Checkpoint2;
    engine::Ref<engine::GameObject> finishingPoint;

    void LateStart();

    void on_create() override;
    void on_start() override;
};

}  // namespace Level_8
