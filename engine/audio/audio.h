// Sound as data: sources play clips, a listener hears them. A backend attached by the
// window runtime (SDL's audio device) makes the actual noise; headless, nothing does, and the
// playing state below is all there is.
//
//   register_clip(name, seconds)   clip lengths, so a one-shot source knows when it ends
//   AudioSource                    play / pause / unpause / stop, is_playing, time, audible
//   AudioListener                  marks the hearing point (a camera, the diver)
//   set_audio_backend(b)           the process-wide sound output; null (the default) is silence
//
// Playback position moves with real frame time (unscaled_delta) times pitch, so a time
// scale of 0 does not cut sounds short, while the global audio pause
// (engine().audio_paused()) holds every source where it is: sources keep their state,
// report audible() == false, and go on from the same place when the pause lifts.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

// --- clip lengths -------------------------------------------------------------------------

struct AudioClipInfo {
    std::string name;
    double seconds = 0;
};

// Process-wide table of clip lengths (the sound loader, or tests, fill it). Registering a
// name again replaces its length; a negative length is stored as 0.
void register_clip(const std::string& name, double seconds);
// The registered clip, or null when its length is unknown (then it plays until stopped).
const AudioClipInfo* find_clip(std::string_view name);
void clear_clips();

// --- output -------------------------------------------------------------------------------

class AudioSource;

// What a sound output implements. All calls come on the main thread, from AudioSource
// calls or from the engine's late phase; a source is named by its address and is told
// stop() before it goes away.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Start (or restart) `source`'s clip at `from_seconds`; read clip, loop and pitch
    // from the source. Also sent when a pause (its own or the global one) lifts.
    virtual void play(const AudioSource& source, double from_seconds) = 0;
    // Silence `source`: stopped, paused, globally paused, disabled or destroyed.
    virtual void stop(const AudioSource& source) = 0;
    // Loudness 0..1 of a sounding source (volume, mute); sent after play and on change.
    virtual void set_volume(const AudioSource& source, float volume) = 0;
};

// Attach before sources play; a backend replaced later is no longer called for sounds it
// started. The engine does not own it.
void set_audio_backend(AudioBackend* backend);
AudioBackend* audio_backend();

// --- components ---------------------------------------------------------------------------

class AudioSource : public Component {
public:
    AudioClip clip;
    float volume = 1;          // 0..1 (set_volume clamps; the output clamps too)
    bool loop = false;
    bool play_on_awake = false;
    bool mute = false;
    float pitch = 1;           // rate of playback; 0 or below holds the position

    void set_volume(float v);

    // From the start, also when already playing or paused. Does nothing without a clip;
    // on a disabled source or an inactive object it logs and does nothing.
    void play();
    // Back to the start, silent.
    void stop();
    // Holds the position; unpause() goes on from there, play() starts over.
    void pause();
    void unpause();

    bool is_playing() const { return state_ == State::Playing; }
    bool is_paused() const { return state_ == State::Paused; }
    // Seconds into the clip (wrapped for a looping clip of known length); 0 when stopped.
    double time() const { return position_; }
    // Playing, not muted, volume above 0, and the game's audio not paused.
    bool audible() const;
    // What the output is told: volume when audible, else 0.
    float effective_volume() const;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };

    void halt(State to);
    void sync_output();   // bring the backend in line with the state
    void advance(double dt);

    State state_ = State::Stopped;
    double position_ = 0;
    long long started_frame_ = -1;    // the frame play() ran in: no time passes in it
    bool listed_ = false;             // in the engine's list of sources to advance
    AudioBackend* sounding_on_ = nullptr;
    float sent_volume_ = -1;
};

// Where sounds are heard from. No fields; a scene normally has one enabled.
class AudioListener : public Component {};

// `clip` once from the start on `source` at `volume` (a chime, a sting): the source is set
// to it and made not to loop.
void play_once(AudioSource& source, const AudioClip& clip, float volume);

// The first enabled listener of an active object in the loaded scenes, or null.
AudioListener* active_audio_listener();

}  // namespace engine
