// FrontEndMusic: the menu music, one unbroken loop across the front-end screens.
//
// Put one on a root object of its own in each front-end scene. The first one to exist keeps
// its object through scene loads (engine keep_alive); a copy that comes later (the next
// screen's, or the menu's own again after a level) removes its object as it is created, so
// there is only ever one. Going from screen to screen the music plays on, from where it is.
//
//   clip          the loop; a clip named "music..." plays at the music volume
//   volume        0..1
//   scenes        where it plays, starting if it is silent (["Consent", "Splash", "MainMenu"])
//   carry_scenes  where it goes on if it is playing but does not start (["LoadingScene"]:
//                 the way into a level, also straight from a level on Restart or Next)
//   fade_in       seconds from silence to full volume when it starts (0: at once)
//   fade_out      seconds to silence in any other scene ("GamePlay"); then it stops, and
//                 starts from the top on the next listed scene
//
// Fades run in real frame time, as the sound does, so a stopped game clock does not hold them.
// The sound is an AudioSource on the same object (one is added when there is none).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class AudioSource;

class FrontEndMusic : public Component {
public:
    AudioClip clip;
    float volume = 1;
    std::vector<std::string> scenes;
    std::vector<std::string> carry_scenes;
    float fade_in = 0;
    float fade_out = 1;

    // How far the fade has come (0 silent .. 1 full volume).
    float level() const { return level_; }
    AudioSource* source() const { return source_.get(); }

    void on_create() override;
    void on_frame() override;
    void on_disable() override;

private:
    Ref<AudioSource> source_;
    float level_ = 0;
};

}  // namespace engine
