// ControlPanel: polls the helicopter's flight keys every physics step, hands the held ones
// to a subscriber (none in the game), and restarts the level music on the music key.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/input/input.h"
#include "vehicles/PressedKeyCode.h"

namespace engine {
class AudioSource;
}

class ControlPanel : public engine::Component {
public:
    engine::Ref<engine::AudioSource> MusicSound;

    // Single subscriber slot; called every physics step with the held flight keys.
    std::function<void(const std::vector<PressedKeyCode>&)> KeyPressed;

    void on_create() override;
    void on_physics_step() override;

    // Keys, editable in the scene.
    engine::KeyCode SpeedUp = engine::KeyCode::Space;
    engine::KeyCode SpeedDown = engine::KeyCode::C;
    engine::KeyCode Forward = engine::KeyCode::W;
    engine::KeyCode Back = engine::KeyCode::S;
    engine::KeyCode Left = engine::KeyCode::A;
    engine::KeyCode Right = engine::KeyCode::D;
    engine::KeyCode TurnLeft = engine::KeyCode::Q;
    engine::KeyCode TurnRight = engine::KeyCode::E;
    engine::KeyCode MusicOffOn = engine::KeyCode::M;

    // The eight flight keys in PressedKeyCode order, built when the object is created.
    const std::vector<engine::KeyCode>& KeyCodes() const { return keyCodes; }

private:
    std::vector<engine::KeyCode> keyCodes;
};
