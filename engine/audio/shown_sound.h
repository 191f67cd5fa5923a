// ShownSound: a one-shot each time its object is shown (becomes active), e.g. the
// level-complete and game-over stings on the end panels, or the hand-over cue on a vehicle
// that appears when control passes to it.
//
//   clip     the sound ("level_complete", "game_over", "handover", ...)
//   volume   0..1
//   source   the source to play on; empty: one of its own, added when it is created
//
// Being active when its scene (or its level) starts counts as being shown, and so does
// switching the component itself back on. Hiding the object cuts the sound short, as it
// does for any source on it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class AudioSource;

class ShownSound : public Component {
public:
    AudioClip clip;
    float volume = 1;
    Ref<AudioSource> source;

    // Sounds made so far (one per showing).
    int plays() const { return plays_; }

    void on_create() override;
    void on_enable() override;

private:
    int plays_ = 0;
};

}  // namespace engine
