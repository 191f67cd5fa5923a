// PlayerCollider: fails the level when the player's vehicle runs into this object.
//
//   crashSpeed   m/s; 0: any touch fails. Otherwise only a hit that closes on this object at
//                least this fast along the contact's normal; a slower or glancing touch
//                leaves the vehicle to bounce off, as off any wall
//   cause        what the game-over panel says ("Crashed" unless the scene names another)
#pragma once

#include <string>

#include "engine/core/component.h"
#include "progress/GameManager.h"

class PlayerCollider : public engine::Component {
public:
    float crashSpeed = 0;
    std::string cause = LossCause::Crashed;

    void on_collision_begin(engine::Collision& collision) override;
};
