// Sound through SDL's audio device, behind the engine's AudioBackend hook.
//
// SDL opens the device in our format (converting to the device's own) and reads the WAV
// clips; the voices are mixed here, in the device's callback, so a source's pitch can
// change while it plays (the aeroplane's engine follows the throttle).
//
//   SoundOutput::open(dir, settings)   null, with a log line, when there is no sound
//                                      device: the game then plays silently
//   load_clips(dir)                    every *.wav in dir, by file stem ("theme.wav" is
//                                      clip "theme"); registers each clip's length. Music
//                                      is read again when played and let go when stopped
//   clip_bytes()                       the samples held now, of every clip
//   update()                           once a frame: picks up pitch and loop changes
//   set_volumes(settings)              master, music and effects (music: clips named
//                                      "theme..." or "music..."; every other clip is an effect)
// Main thread only, apart from the mixing itself.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/platform/settings.h"

namespace engine::render {

class SoundOutput : public AudioBackend {
public:
    static std::unique_ptr<SoundOutput> open(const AudioSettings& volumes);
    ~SoundOutput() override;

    int load_clips(const std::string& dir);
    void update();
    void set_volumes(const AudioSettings& volumes);
    int voices() const;
    std::size_t clip_bytes() const;

    void play(const AudioSource& source, double from_seconds) override;
    void stop(const AudioSource& source) override;
    void set_volume(const AudioSource& source, float volume) override;

    static bool is_music_clip(const std::string& name);

    struct Impl;

private:
    SoundOutput();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
