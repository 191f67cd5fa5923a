// Loadlevel1: a button script that loads the scene at build index 1.
#pragma once

#include "engine/core/component.h"

class Loadlevel1 : public engine::Component {
public:
    void LoadLevel();
};
