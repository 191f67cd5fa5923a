/*
 * Turns held keys into a list of PressedKeyCode values for the subscriber in KeyPressed, and
 * handles the music key separately.
 */
#include "vehicles/ControlPanel.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"


SKYRUN_COMPONENT(ControlPanel) {
    t.field("MusicSound", &ControlPanel::MusicSound);
    t.field("SpeedUp", &ControlPanel::SpeedUp);
    t.field("SpeedDown", &ControlPanel::SpeedDown);
    t.field("Forward", &ControlPanel::Forward);
    t.field("Back", &ControlPanel::Back);
    t.field("Left", &ControlPanel::Left);
    t.field("Right", &ControlPanel::Right);
    t.field("TurnLeft", &ControlPanel::TurnLeft);
    t.field("TurnRight", &ControlPanel::TurnRight);
    t.field("MusicOffOn", &ControlPanel::MusicOffOn);
}

void ControlPanel::on_create() {
    // The position in this list is cast to a PressedKeyCode while polling, so the order must match
    // that enum. The keys are copied here, so a later change to one of these fields has no effect
    // on polling.
    keyCodes = {SpeedUp, SpeedDown, Forward, Back, Left, Right, TurnLeft, TurnRight};
}

void ControlPanel::on_physics_step() {
    engine::Input& input = engine::engine().input();
    std::vector<PressedKeyCode> pressed;
    for (size_t i = 0; i < keyCodes.size(); ++i)
        if (input.button(engine::key_name(keyCodes[i]))) pressed.push_back(static_cast<PressedKeyCode>(i));
    // An empty list is passed on too, which tells the subscriber that the last key was let go.
    if (KeyPressed) KeyPressed(pressed);

    // The music key only ever turns the music back on.
    engine::AudioSource* music = MusicSound.get();
    if (music && input.key(MusicOffOn) && music->volume != 1.0f) {
        music->set_volume(1);
        music->play();
    }
}
