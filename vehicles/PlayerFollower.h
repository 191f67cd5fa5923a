// PlayerFollower: a walking character that turns to and walks after its target while the
// target is within range, until it is close; then it stands idle for good.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {
class CharacterController;
}

class PlayerFollower : public engine::Component {
public:
    float maxForwardSpeed = 6;
    float gravity = 20;
    engine::AnimationClip Idle;
    engine::AnimationClip Walk;
    engine::Ref<engine::GameObject> targetPlayer;
    int followRange = 20;

    bool IsNear() const { return isNear; }
    engine::vec3 MoveDirection() const { return moveDirection; }

    void on_start() override;
    void on_physics_step() override;

private:
    void PlayClip(const engine::AnimationClip& clip, bool loop);

    engine::Ref<engine::CharacterController> controller;
    engine::vec3 moveDirection{0.0f};
    bool isNear = false;
};
