// LoadingScene: the screen between the menus and play. Undoes a paused time scale, shows
// the activity indicator and loads "GamePlay" at once.
#pragma once

#include "engine/core/component.h"

class LoadingScene : public engine::Component {
public:
    void LateStart();  // does nothing; called 1 s after the start

    void on_start() override;
};
