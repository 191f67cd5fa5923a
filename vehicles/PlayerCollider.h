// PlayerCollider: fails the level when the player's vehicle runs into this object.
#pragma once

#include "engine/core/component.h"

class PlayerCollider : public engine::Component {
public:
    void on_collision_begin(engine::Collision& collision) override;
};
