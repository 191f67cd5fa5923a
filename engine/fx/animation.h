// Animation: a simple player of one named clip at a time.
//
//   clip / set_clip(c), wrap_mode    what plays and what happens at its end
//   play() / play(clip)              from the start of the clip (also when already playing)
//   stop()                           back to the start, not playing
//   is_playing(), time()             state; time() is seconds into the clip
//   register_animation_clip(n, s)    clip lengths, so a clip knows where it ends
//
// Time is scaled game time, advanced once a frame. A clip whose length is unknown plays
// until stopped, whatever the wrap mode.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

enum class WrapMode {
    Default,       // as Once
    Once,          // stops at the end and rewinds
    Loop,          // starts over at the end
    PingPong,      // runs back and forth
    ClampForever,  // holds the last pose, still playing
};

struct AnimationClipInfo {
    std::string name;
    double seconds = 0;
};

// Process-wide table of clip lengths. A negative length is stored as 0 (unknown).
void register_animation_clip(const std::string& name, double seconds);
const AnimationClipInfo* find_animation_clip(std::string_view name);
void clear_animation_clips();

class Animation : public Component {
public:
    using WrapMode = ::engine::WrapMode;  // also reachable as Animation::WrapMode

    AnimationClip clip;
    WrapMode wrap_mode = WrapMode::Default;
    bool play_automatically = true;  // play `clip` when the component starts
    float speed = 1;

    void set_clip(const AnimationClip& c) { clip = c; }
    void play();
    void play(const AnimationClip& c);
    void stop();

    bool is_playing() const { return playing_; }
    // Seconds into the clip: wrapped for Loop, folded for PingPong, held for ClampForever.
    double time() const;
    // Seconds since the last play() (not wrapped).
    double elapsed() const { return elapsed_; }
    // How many times play() has started a clip (the renderer restarts its blend on change).
    long long play_count() const { return play_count_; }
    // The clip's registered length, or 0 when unknown.
    double length() const;

    void on_start() override;
    void on_frame() override;

private:
    bool playing_ = false;
    double elapsed_ = 0;
    long long play_count_ = 0;
};

}  // namespace engine

SKYRUN_ENUM(engine::WrapMode, {"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 3}, {"ClampForever", 4})
