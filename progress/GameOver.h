// GameOver: an end trigger. The object that carries it fails the level one second of game
// time after it starts.
#pragma once

#include "engine/core/component.h"

class GameOver : public engine::Component {
public:
    // Calls GameOver() of the level controller (nothing when there is none).
    void LateStart();

    void on_start() override;
};
