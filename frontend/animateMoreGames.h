// animateMoreGames: slides its own element's x to 192 over 2.5 s once, when it is first shown.
#pragma once

#include "engine/core/component.h"

class animateMoreGames : public engine::Component {
public:
    void on_start() override;
};
