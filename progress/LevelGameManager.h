// LevelGameManager: a pause operation a button of the gameplay scene can bind.
#pragma once

#include "engine/core/component.h"

class LevelGameManager : public engine::Component {
public:
    // Global time scale 0.
    void pause();
};
