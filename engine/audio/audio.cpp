/*
 * Keeps each source's playing state and position, and mirrors them to the attached backend if
 * there is one. Starting or resuming a source puts it on AudioSystem's list; once a frame the late
 * phase moves its position on, brings the output in line and drops it from the list when it no
 * longer plays. State changes come first and sync_output follows, comparing the new state with
 * what the backend was last told and sending only the difference. Clip lengths, shared by the
 * whole process, decide when a one-shot ends and where a loop wraps.
 */
#include "engine/audio/audio.h"

#include <cmath>
#include <map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_math.h"

namespace engine {

SKYRUN_COMPONENT(AudioSource) {
    t.field("clip", &AudioSource::clip);
    // Goes through set_volume rather than straight into the field, so a scene value of 1.5 is
    // stored as 1.
    t.field_fn("volume", [](AudioSource& s, const json& v, LoadContext& ctx) {
        float vol = 1;
        Codec<float>::read(v, vol, ctx);
        s.set_volume(vol);
    });
    t.field("loop", &AudioSource::loop);
    t.field("play_on_awake", &AudioSource::play_on_awake);
    t.field("mute", &AudioSource::mute);
    t.field("pitch", &AudioSource::pitch);
}

SKYRUN_COMPONENT(AudioListener) {}

// --- clip lengths ---------------------------------------------------------------------------

namespace {

// A local static exists from its first use, whatever the start-up order, and std::less<> allows
// lookup by string_view without building a string.
std::map<std::string, AudioClipInfo, std::less<>>& clips() {
    static std::map<std::string, AudioClipInfo, std::less<>> table;
    return table;
}

AudioBackend* g_backend = nullptr;

}  // namespace

void register_clip(const std::string& name, double seconds) {
    // Written as a negated test so that NaN becomes 0 too.
    if (!(seconds > 0)) seconds = 0;
    clips()[name] = AudioClipInfo{name, seconds};
}

// The pointer leads into the map: it survives further registrations, which assign in place, but
// not clear_clips().
const AudioClipInfo* find_clip(std::string_view name) {
    auto it = clips().find(name);
    return it == clips().end() ? nullptr : &it->second;
}

void clear_clips() { clips().clear(); }

void set_audio_backend(AudioBackend* backend) { g_backend = backend; }
AudioBackend* audio_backend() { return g_backend; }

// --- the engine side: advances playing sources once a frame ---------------------------------

class AudioSystem : public Subsystem {
public:
    void add(AudioSource& s) {
        // A source listed twice would advance twice a frame, so a repeated play() must not add it
        // again.
        if (s.listed_) return;
        s.listed_ = true;
        playing_.emplace_back(&s);
    }

    // After the late hooks, so a sound started anywhere in this frame counts from here.
    void late_phase() override {
        const double dt = engine().time().unscaled_delta;
        const bool paused = engine().audio_paused();
        auto list = playing_;  // a source may stop (and a script start another) meanwhile
        for (auto& r : list) {
            AudioSource* s = r.get();
            if (!s || !s->is_playing()) continue;
            // During a global pause the position holds, but the sync below still runs: that is how
            // the backend learns that the pause began or lifted, and of direct writes to volume or
            // mute.
            if (!paused) s->advance(dt);
            s->sync_output();
        }
        std::erase_if(playing_, [](const Ref<AudioSource>& r) {
            AudioSource* s = r.get();
            if (s && s->is_playing()) return false;
            // Without clearing the flag, add() would turn the source away at its next play().
            if (s) s->listed_ = false;
            return true;
        });
    }

private:
    std::vector<Ref<AudioSource>> playing_;
};

// --- AudioSource ------------------------------------------------------------------------------

void AudioSource::set_volume(float v) { volume = clamp_to_range(v, 0, 1); }

void AudioSource::play() {
    if (clip.empty()) return;
    if (!is_active_and_enabled()) {
        log("audio: cannot play a disabled audio source on \"" + game_object().path() + "\"");
        return;
    }
    state_ = State::Playing;
    position_ = 0;
    if (!Engine::exists()) return;
    started_frame_ = engine().time().frame;
    engine().subsystem<AudioSystem>().add(*this);
    // A restart: the output starts the clip over even if it was sounding.
    if (sounding_on_ && sounding_on_ == g_backend) sounding_on_->stop(*this);
    // Makes sync_output see a source that is not sounding, so it sends a fresh play from position
    // 0.
    sounding_on_ = nullptr;
    sync_output();
}

void AudioSource::stop() {
    halt(State::Stopped);
    position_ = 0;
}

void AudioSource::pause() {
    if (state_ == State::Playing) halt(State::Paused);
}

// Leaves position_ alone: a source paused at 2.5 s has the backend start it again from 2.5 s.
void AudioSource::unpause() {
    if (state_ != State::Paused) return;
    if (!is_active_and_enabled()) {
        log("audio: cannot play a disabled audio source on \"" + game_object().path() + "\"");
        return;
    }
    state_ = State::Playing;
    if (!Engine::exists()) return;
    started_frame_ = engine().time().frame;
    engine().subsystem<AudioSystem>().add(*this);
    sync_output();
}

bool AudioSource::audible() const {
    if (!is_playing() || mute || !(volume > 0)) return false;
    return !(Engine::exists() && engine().audio_paused());
}

float AudioSource::effective_volume() const { return audible() ? clamp_to_range(volume, 0, 1) : 0.0f; }

void AudioSource::on_enable() {
    if (play_on_awake) play();
}

// Switching a source off (or its object) ends its sound, as taking a speaker away would.
void AudioSource::on_disable() { stop(); }

// After on_disable this changes nothing more: sounding_on_ is already null, so no second stop
// reaches the backend.
void AudioSource::on_destroy() { stop(); }

// Does not touch position_, which is what lets pause() keep its place; stop() zeroes it
// afterwards.
void AudioSource::halt(State to) {
    state_ = to;
    sync_output();
}

void AudioSource::sync_output() {
    AudioBackend* out = g_backend;
    if (sounding_on_ && sounding_on_ != out) sounding_on_ = nullptr;  // its sounds stay with it
    const bool should_sound = is_playing() && !(Engine::exists() && engine().audio_paused());
    if (!out) return;
    if (should_sound && !sounding_on_) {
        sounding_on_ = out;
        out->play(*this, position_);
        // Lies outside 0..1, so the comparison below is sure to differ and the volume follows each
        // play.
        sent_volume_ = -1;
    } else if (!should_sound && sounding_on_) {
        sounding_on_ = nullptr;
        out->stop(*this);
        return;
    }
    if (sounding_on_) {
        // Muting sends volume 0 instead of a stop, so the clip runs on silently and comes back at
        // the right place.
        const float v = mute ? 0.0f : clamp_to_range(volume, 0, 1);
        if (v != sent_volume_) {
            sent_volume_ = v;
            out->set_volume(*this, v);
        }
    }
}

void AudioSource::advance(double dt) {
    if (started_frame_ == engine().time().frame) return;
    if (pitch > 0) position_ += dt * pitch;
    const AudioClipInfo* info = find_clip(clip.name);
    if (!info) return;
    if (loop) {
        // A 4 s loop at 4.01 s wraps to 0.01 s. A length of 0 has no valid remainder, hence the
        // branch below.
        if (info->seconds > 0) position_ = std::fmod(position_, info->seconds);
        else position_ = 0;
        return;
    }
    // Frame times summed in floating point land a hair short of the exact end.
    if (position_ + 1e-7 >= info->seconds) stop();
}

AudioListener* active_audio_listener() {
    for (AudioListener* l : find_all<AudioListener>())
        if (l->enabled()) return l;
    return nullptr;
}

// Whatever the source was playing is cut off, and the clip, loop and volume set here stay on it
// afterwards.
void play_once(AudioSource& source, const AudioClip& clip, float volume) {
    source.clip = clip;
    source.loop = false;
    source.set_volume(volume);
    source.play();
}

}  // namespace engine
