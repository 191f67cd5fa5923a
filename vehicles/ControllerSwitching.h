// ControllerSwitching: when the level starts, shows one control panel and hides another.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class ControllerSwitching : public engine::Component {
public:
    engine::Ref<engine::GameObject> usableControlls;
    engine::Ref<engine::GameObject> unUsableControlls;

    void on_start() override;
};
