// GameManager2: a button script that loads "GamePlay".
#pragma once

#include "engine/core/component.h"

class GameManager2 : public engine::Component {
public:
    void Level1();
};
