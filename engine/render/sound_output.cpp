/*
 * Plays sources by mixing their clips into 16-bit stereo inside SDL's audio callback. load_clips
 * fills the clip table, play ties a source to a clip through a voice, the callback moves that
 * voice along, and it leaves through stop or by running off the end of a clip that does not loop.
 * Voices, volumes and samples are shared with the audio thread, so they change under SDL's audio
 * lock once the device runs, while files are read outside it to keep the mix from waiting. Voices
 * hold plain pointers, so a source has to be stopped before it is destroyed.
 */
#include "engine/render/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "engine/core/log.h"

namespace engine::render {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 2;

// A WAV file as 16-bit samples at the mix rate, in its own channel count (one or two).
bool read_clip(const std::string& path, std::vector<int16_t>& samples, int& channels, std::string& error) {
    SDL_AudioSpec wav{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &buf, &len)) {
        error = SDL_GetError();
        return false;
    }
    // Mono stays mono; anything with two or more channels is converted to two.
    channels = wav.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS,
                                        static_cast<Uint8>(channels), kRate);
    if (built < 0) {
        error = SDL_GetError();
        SDL_FreeWAV(buf);
        return false;
    }
    // Zero means the file already has the wanted format, rate and channels, so its bytes are
    // copied as they stand.
    if (built == 0) {
        samples.assign(reinterpret_cast<const int16_t*>(buf), reinterpret_cast<const int16_t*>(buf) + len / sizeof(int16_t));
        SDL_FreeWAV(buf);
        return true;
    }
    // SDL converts in place and the data may grow, so the buffer is len_mult times the input.
    // 8-bit mono at 22050 Hz, for one, needs four times its bytes: twice for the width and twice
    // for the rate. len_cvt then tells how much of it is filled.
    std::vector<Uint8> work(static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult));
    std::copy(buf, buf + len, work.begin());
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        return false;
    }
    const auto* first = reinterpret_cast<const int16_t*>(work.data());
    samples.assign(first, first + static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
    return true;
}
}  // namespace

// The callback gets a plain pointer to this as its user data, so it must stay at one address until
// the device is closed.
struct SoundOutput::Impl {
    struct Clip {
        // Kept as the file has it (our sounds are mono): converting every clip to the
        // device's stereo would hold each sample twice for nothing, as the mix spreads it.
        std::vector<int16_t> samples;  // interleaved when stereo
        int channels = 1;
        // Stays set while a music clip's samples are let go, so a nonzero value alone does not
        // mean there are samples to read.
        size_t frames = 0;
        bool music = false;
        // Music is read again when it is played and let go when nothing plays it: a screen
        // holds its own tune, not every screen's.
        std::string path;
    };
    struct Voice {
        const AudioSource* source = nullptr;
        const Clip* clip = nullptr;
        double position = 0;  // in frames, fractional
        double rate = 1;
        float volume = 1;
        bool loop = false;
    };

    // Map nodes do not move when others are added, so the clip pointers held by voices stay good.
    std::map<std::string, Clip, std::less<>> clips;
    std::vector<Voice> voices;       // guarded by the audio lock
    AudioSettings volumes;           // guarded by the audio lock
    std::set<std::string> missing;   // clip names already reported
    bool opened = false;

    // SDL holds the audio lock while it calls this, so no lock is taken here.
    static void mix(void* self, Uint8* stream, int len) {
        auto* s = static_cast<Impl*>(self);
        auto* out = reinterpret_cast<int16_t*>(stream);
        const int frames = len / (kChannels * static_cast<int>(sizeof(int16_t)));
        std::fill(out, out + frames * kChannels, 0);
        // Voices are summed as floats and clamped once at the end: two samples of 20000 make 40000
        // and come out as 32767 instead of wrapping. The storage is kept between calls, so it is
        // not allocated for each block.
        static thread_local std::vector<float> acc;
        acc.assign(static_cast<size_t>(frames) * kChannels, 0.0f);
        for (Voice& v : s->voices) {
            // Skipping an empty clip also keeps fmod below from dividing by zero.
            if (!v.clip || v.clip->frames == 0) continue;
            const float gain = v.volume * s->volumes.master * (v.clip->music ? s->volumes.music : s->volumes.effects);
            const double n = static_cast<double>(v.clip->frames);
            for (int i = 0; i < frames; ++i) {
                if (v.position >= n) {
                    if (!v.loop) break;
                    // Keeps the overshoot, so a loop does not drift: position 1000.5 in a clip of
                    // 1000 frames goes on at 0.5. It also brings a start several lengths past the
                    // end back into range.
                    v.position = std::fmod(v.position, n);
                }
                const auto i0 = static_cast<size_t>(v.position);
                // The last frame blends towards the first in a loop and holds its own value in a
                // one-shot, so nothing is read past the end.
                const size_t i1 = i0 + 1 < v.clip->frames ? i0 + 1 : (v.loop ? 0 : i0);
                // The share of the next frame: position 10.25 gives three quarters of frame 10 and
                // one quarter of frame 11.
                const float t = static_cast<float>(v.position - static_cast<double>(i0));
                const int16_t* samples = v.clip->samples.data();
                const int in = v.clip->channels;
                for (int c = 0; c < kChannels; ++c) {
                    // Both outputs of a mono clip read its one channel.
                    const int k = c < in ? c : in - 1;
                    const float a = samples[i0 * in + k], b = samples[i1 * in + k];
                    acc[static_cast<size_t>(i) * kChannels + c] += (a + (b - a) * t) * gain;
                }
                v.position += v.rate;
            }
        }
        for (size_t i = 0; i < acc.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768.0f, 32767.0f));
        // Finished one-shots leave the mix; their sources find out from the engine's own clock.
        std::erase_if(s->voices, [](const Voice& v) { return !v.loop && v.clip && v.position >= static_cast<double>(v.clip->frames); });
    }

    // Call with the audio lock held; the pointer is good until voices are next added or removed.
    Voice* find(const AudioSource* src) {
        for (Voice& v : voices)
            if (v.source == src) return &v;
        return nullptr;
    }
};

SoundOutput::SoundOutput() : impl_(std::make_unique<Impl>()) {}

// Searching backwards from position 0 can match at the start alone, so "theme_2" is music and
// "my_theme" is not.
bool SoundOutput::is_music_clip(const std::string& name) { return name.rfind("theme", 0) == 0 || name.rfind("music", 0) == 0; }

std::unique_ptr<SoundOutput> SoundOutput::open(const AudioSettings& volumes) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no sound device (" + std::string(SDL_GetError()) + "); the game plays silently");
        return nullptr;
    }
    std::unique_ptr<SoundOutput> out(new SoundOutput());
    // The device is asked for our format; SDL converts to whatever the device has. The
    // voices are mixed in its callback, on the audio thread.
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    // 1024 frames at 44100 Hz are about 23 ms, the step in which changes become audible.
    want.samples = 1024;
    want.callback = &Impl::mix;
    want.userdata = out->impl_.get();
    if (SDL_OpenAudio(&want, nullptr) != 0) {
        log("audio: no sound device (" + std::string(SDL_GetError()) + "); the game plays silently");
        // opened is still false, so the destructor will do nothing and the subsystem has to be
        // shut here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->impl_->opened = true;
    // The device opens paused, so this needs no lock as long as it comes before SDL_PauseAudio(0).
    out->impl_->volumes = volumes;
    SDL_PauseAudio(0);
    log(std::string("audio: sound on ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    return out;
}

SoundOutput::~SoundOutput() {
    if (!impl_->opened) return;
    // Closing the device ends the callback before the voices and clips it reads are destroyed.
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SoundOutput::load_clips(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int n = 0;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() != ".wav") continue;
        Impl::Clip c;
        if (std::string error; !read_clip(e.path().string(), c.samples, c.channels, error)) {
            log_error("audio: cannot read " + e.path().string() + ": " + error);
            continue;
        }
        c.frames = c.samples.size() / static_cast<size_t>(c.channels);
        const std::string name = e.path().stem().string();
        c.music = is_music_clip(name);
        const double seconds = static_cast<double>(c.frames) / kRate;
        if (c.music) {
            c.path = e.path().string();
            // Swapping with an empty vector gives the memory back, which clear() would not.
            std::vector<int16_t>().swap(c.samples);
        }
        SDL_LockAudio();
        impl_->clips[name] = std::move(c);
        SDL_UnlockAudio();
        register_clip(name, seconds);
        ++n;
    }
    if (ec) log_error("audio: cannot list " + dir + ": " + ec.message());
    return n;
}

void SoundOutput::set_volumes(const AudioSettings& volumes) {
    SDL_LockAudio();
    impl_->volumes = volumes;
    SDL_UnlockAudio();
}

int SoundOutput::voices() const {
    SDL_LockAudio();
    const int n = static_cast<int>(impl_->voices.size());
    SDL_UnlockAudio();
    return n;
}

std::size_t SoundOutput::clip_bytes() const {
    SDL_LockAudio();
    std::size_t n = 0;
    for (const auto& [name, clip] : impl_->clips) n += clip.samples.size() * sizeof(int16_t);
    SDL_UnlockAudio();
    return n;
}

void SoundOutput::play(const AudioSource& source, double from_seconds) {
    auto it = impl_->clips.find(source.clip.name);
    if (it == impl_->clips.end()) {
        // insert reports true the first time a name is added, so a missing clip is logged once and
        // not at each play.
        if (impl_->missing.insert(source.clip.name).second)
            log_error("audio: no sound clip \"" + source.clip.name + "\"; that source stays silent");
        return;
    }
    Impl::Clip& clip = it->second;
    if (clip.samples.empty() && !clip.path.empty()) {
        std::vector<int16_t> samples;
        int channels = 1;
        std::string error;
        // The mix steps by the frame count taken at loading, so a file that has since changed
        // length is refused: a shorter one would be read past its end.
        if (!read_clip(clip.path, samples, channels, error) || samples.size() != clip.frames * static_cast<size_t>(clip.channels)) {
            log_error("audio: cannot read " + clip.path + " again" + (error.empty() ? "" : ": " + error) + "; that source stays silent");
            return;
        }
        SDL_LockAudio();
        clip.samples = std::move(samples);
        SDL_UnlockAudio();
    }
    SDL_LockAudio();
    // A source has one voice at most; playing it again moves that voice to the new clip and
    // position.
    Impl::Voice* v = impl_->find(&source);
    if (!v) {
        impl_->voices.push_back({});
        v = &impl_->voices.back();
    }
    v->source = &source;
    v->clip = &it->second;
    // In clip frames, whatever the pitch: 1.5 seconds is frame 66150.
    v->position = std::max(0.0, from_seconds) * kRate;
    // A pitch of zero or below holds the voice in place, as stepping backwards would take the
    // position under zero.
    v->rate = source.pitch > 0 ? source.pitch : 0;
    v->loop = source.loop;
    v->volume = source.effective_volume();
    SDL_UnlockAudio();
}

void SoundOutput::stop(const AudioSource& source) {
    std::vector<std::vector<int16_t>> unplayed;  // freed once the mix is free to run
    SDL_LockAudio();
    std::erase_if(impl_->voices, [&](const Impl::Voice& v) { return v.source == &source; });
    // Looks at all music clips, after the voice is gone, so a tune whose voice ended by itself or
    // moved to another clip is let go here too.
    for (auto& [name, clip] : impl_->clips)
        if (!clip.path.empty() && !clip.samples.empty() &&
            std::none_of(impl_->voices.begin(), impl_->voices.end(), [&](const Impl::Voice& v) { return v.clip == &clip; }))
            unplayed.push_back(std::exchange(clip.samples, {}));
    SDL_UnlockAudio();
}

void SoundOutput::set_volume(const AudioSource& source, float volume) {
    SDL_LockAudio();
    // A one-shot that has finished has no voice left, and the call then does nothing.
    if (Impl::Voice* v = impl_->find(&source)) v->volume = std::clamp(volume, 0.0f, 1.0f);
    SDL_UnlockAudio();
}

void SoundOutput::update() {
    // Sources are told stop() before they go, so every voice's source is alive here.
    SDL_LockAudio();
    for (Impl::Voice& v : impl_->voices) {
        v.rate = v.source->pitch > 0 ? v.source->pitch : 0;
        v.loop = v.source->loop;
    }
    SDL_UnlockAudio();
}

}  // namespace engine::render
