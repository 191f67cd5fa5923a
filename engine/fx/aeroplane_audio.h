// AeroplaneAudio: the engine sound follows the throttle.
//
//   engine_sound            the looping engine source (the AudioSource on this object
//                           when left empty); started when the effect starts
//   min_pitch, max_pitch    playback rate at idle and at full throttle
//   min_volume, max_volume  loudness at idle and at full throttle
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class AudioSource;

class AeroplaneAudio : public Component {
public:
    Ref<AudioSource> engine_sound;
    float min_pitch = 0.4f;
    float max_pitch = 2.0f;
    float min_volume = 0.3f;
    float max_volume = 1.0f;

    void on_start() override;
    void on_frame() override;

private:
    AudioSource* source() const;
};

}  // namespace engine
