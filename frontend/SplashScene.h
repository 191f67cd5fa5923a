// SplashScene: the splash screen; moves on to "MainMenu" after 3 s of game time.
#pragma once

#include "engine/core/component.h"

class SplashScene : public engine::Component {
public:
    void on_start() override;

private:
    engine::Routine ShowMainMenu();
};
