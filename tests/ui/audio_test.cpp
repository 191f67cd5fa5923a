/*
 * Checks the playing state, clock and volume of audio sources, and the calls a sound output
 * receives from them. The fixture registers two clip lengths, 0.5 s for "click" and 1 s for
 * "engine", and the tests step frames of 1/60 s, so expected positions follow from frame counts.
 * Clips and the backend are set through free functions rather than on the engine object, so the
 * fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// Records what a sound output would have been asked to do.
class RecordingBackend : public AudioBackend {
public:
    std::vector<std::string> calls;
    void play(const AudioSource& s, double from) override {
        // Positions are recorded in rounded hundredths of a second, so 0.5333 becomes 53 and calls
        // compare as exact strings.
        calls.push_back("play " + s.clip.name + " " + std::to_string(static_cast<int>(from * 100 + 0.5)));
    }
    void stop(const AudioSource& s) override { calls.push_back("stop " + s.clip.name); }
    void set_volume(const AudioSource& s, float v) override {
        calls.push_back("volume " + s.clip.name + " " + std::to_string(static_cast<int>(v * 100 + 0.5f)));
    }
};

class AudioTest : public EngineTest {
protected:
    AudioTest() {
        clear_clips();
        register_clip("click", 0.5);
        register_clip("engine", 1.0);
    }
    ~AudioTest() override {
        // A backend local to a test body is already gone here, so it is detached before the base
        // destructor takes the engine down.
        set_audio_backend(nullptr);
        clear_clips();
    }
    AudioSource& source(const std::string& clip) {
        // The object name matters: the disabled-source test expects "Speaker" in the logged
        // message.
        auto& s = scene().create_object("Speaker").add_component<AudioSource>();
        s.clip.name = clip;
        return s;
    }
};

TEST_F(AudioTest, OneShotStopsAfterItsClipLength) {
    AudioSource& s = source("click");
    s.play();
    EXPECT_TRUE(s.is_playing());
    EXPECT_TRUE(s.audible());
    // 15 frames are 0.25 s. After 14 more the clock is at 29/60, just short of 0.5 s, and the
    // single frame after that ends the clip and rewinds it.
    frames(15);
    EXPECT_NEAR(s.time(), 0.25, 1e-9);
    frames(14);
    EXPECT_TRUE(s.is_playing());
    frame();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(s.time(), 0);
}

TEST_F(AudioTest, ClipOfUnknownLengthPlaysUntilStopped) {
    AudioSource& s = source("music_not_registered");
    s.play();
    // A clip without a registered length has no end to reach, so only stop() finishes it.
    run(100);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 100, 1e-6);
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(s.time(), 0);
}

TEST_F(AudioTest, LoopingClipWrapsAndPitchSetsTheRate) {
    AudioSource& s = source("engine");
    s.loop = true;
    s.play();
    // 90 frames are 1.5 s, which wraps to 0.5 in the 1 s clip. At pitch 2, 12 frames add 0.4 s,
    // and 6 more add 0.2 s, taking 0.9 past the end to 0.1.
    frames(90);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.5, 1e-6);
    s.pitch = 2;
    frames(12);
    EXPECT_NEAR(s.time(), 0.9, 1e-6);
    frames(6);
    EXPECT_NEAR(s.time(), 0.1, 1e-6);
}

TEST_F(AudioTest, PauseHoldsUnpauseGoesOnPlayStartsOver) {
    AudioSource& s = source("engine");
    s.play();
    frames(30);
    s.pause();
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(s.is_paused());
    // Two seconds, longer than the clip, so a clock that kept running would show.
    frames(120);
    EXPECT_NEAR(s.time(), 0.5, 1e-9);
    s.unpause();
    frames(6);
    EXPECT_NEAR(s.time(), 0.6, 1e-9);
    s.pause();
    // play() on a paused source starts from 0, where unpause() would have gone on from 0.6.
    s.play();
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(s.time(), 0);
}

TEST_F(AudioTest, TimeScaleZeroDoesNotHoldSounds) {
    AudioSource& s = source("click");
    set_time_scale(0);
    s.play();
    // One frame more than the clip's 30: the sound ends although game time stands still.
    frames(31);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioTest, GlobalPauseKeepsStateButSilences) {
    AudioSource& s = source("engine");
    s.play();
    frames(12);
    set_audio_paused(true);
    // Long enough to end this non-looping clip if its clock ran. Under the global pause
    // is_playing() stays true while audible() turns false.
    frames(120);
    EXPECT_TRUE(s.is_playing());
    EXPECT_FALSE(s.audible());
    EXPECT_EQ(s.effective_volume(), 0);
    EXPECT_NEAR(s.time(), 0.2, 1e-9);
    set_audio_paused(false);
    EXPECT_TRUE(s.audible());
    frames(6);
    EXPECT_NEAR(s.time(), 0.3, 1e-9);
}

TEST_F(AudioTest, AudibleNeedsSoundAndVolume) {
    AudioSource& s = source("engine");
    s.loop = true;
    EXPECT_FALSE(s.audible());
    s.play();
    s.mute = true;
    EXPECT_FALSE(s.audible());
    s.mute = false;
    // set_volume() clamps to the range 0 to 1, so -3 becomes 0 and 7 becomes 1.
    s.set_volume(-3);
    EXPECT_EQ(s.volume, 0);
    EXPECT_FALSE(s.audible());
    s.set_volume(7);
    EXPECT_EQ(s.volume, 1);
    EXPECT_TRUE(s.audible());
}

TEST_F(AudioTest, PlayOnAwakeFollowsActivation) {
    // "theme" has no registered length, so nothing here ends by itself. The volume of 3 checks
    // that loaded fields are clamped too.
    add_scene_json("S", R"({"objects": [
        {"name": "Music", "components": [{"type": "AudioSource",
            "fields": {"clip": "theme", "loop": true, "play_on_awake": true, "volume": 3, "pitch": 1.5}}]},
        {"name": "Quiet", "components": [{"type": "AudioSource", "fields": {"clip": "theme"}}]},
        {"name": "Later", "active": false, "components": [{"type": "AudioSource",
            "fields": {"clip": "theme", "play_on_awake": true}}]},
        {"name": "Ears", "components": [{"type": "AudioListener"}]}]})");
    load("S");
    AudioSource& music = *obj("Music").get_component<AudioSource>();
    AudioSource& later = *obj("Later").get_component<AudioSource>();
    EXPECT_TRUE(music.is_playing());
    EXPECT_EQ(music.volume, 1);
    EXPECT_FLOAT_EQ(music.pitch, 1.5f);
    EXPECT_FALSE(obj("Quiet").get_component<AudioSource>()->is_playing());
    EXPECT_FALSE(later.is_playing());
    EXPECT_EQ(active_audio_listener(), obj("Ears").get_component<AudioListener>());
    obj("Later").set_active(true);
    EXPECT_TRUE(later.is_playing());
    frames(30);
    // Deactivation stops and rewinds the source rather than pausing it.
    obj("Later").set_active(false);
    EXPECT_FALSE(later.is_playing());
    EXPECT_EQ(later.time(), 0);
    music.set_enabled(false);
    EXPECT_FALSE(music.is_playing());
    // Enabling counts as waking, so play_on_awake starts the music again.
    music.set_enabled(true);
    EXPECT_TRUE(music.is_playing());
}

TEST_F(AudioTest, PlayOnADisabledSourceSaysSoAndDoesNothing) {
    AudioSource& s = source("click");
    s.set_enabled(false);
    s.play();
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(logged("audio: cannot play a disabled audio source on \"Speaker\""));
    // Drops the message about the disabled source, so the empty-log check below concerns only the
    // source without a clip.
    clear_log();
    AudioSource& none = source("");
    none.play();
    EXPECT_FALSE(none.is_playing());
    EXPECT_TRUE(log_texts().empty()) << "no clip is quietly nothing";
}

TEST_F(AudioTest, BackendHearsPlayStopVolumeAndPause) {
    RecordingBackend out;
    set_audio_backend(&out);
    AudioSource& s = source("engine");
    s.loop = true;
    s.set_volume(0.5f);
    s.play();
    EXPECT_EQ(out.calls, (std::vector<std::string>{"play engine 0", "volume engine 50"}));
    out.calls.clear();
    frames(30);
    // Steady playback sends nothing: volume is reported on change, not per frame.
    EXPECT_TRUE(out.calls.empty());
    s.mute = true;
    frame();
    set_audio_paused(true);
    frame();
    set_audio_paused(false);
    frame();
    // The mute frame brings the clock to 31/60, the paused frame holds it, and the resuming frame
    // moves it to 32/60 = 0.533, hence 53. The source is still muted, so its volume is sent as 0.
    EXPECT_EQ(out.calls, (std::vector<std::string>{"volume engine 0", "stop engine", "play engine 53", "volume engine 0"}));
    out.calls.clear();
    // No frame passes between these calls, so unpausing resumes at 53 again. play() on a sounding
    // source first stops it, then starts at 0, and destroying the object sends the last stop.
    s.pause();
    s.unpause();
    s.play();
    destroy(s.game_object());
    frame();
    EXPECT_EQ(out.calls, (std::vector<std::string>{"stop engine", "play engine 53", "volume engine 0", "stop engine",
                                                   "play engine 0", "volume engine 0", "stop engine"}));
}

}  // namespace
