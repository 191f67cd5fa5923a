/*
 * Keeps a playback clock for one clip and derives the position in the clip from it. Playing resets
 * the clock, each frame advances it by scaled time and speed, and the wrap mode is applied only
 * when the position is read. Lengths are looked up by name on each use, so a clip registered after
 * it began playing still gets its end.
 */
#include "engine/fx/animation.h"

#include <cmath>
#include <map>

#include "engine/core/engine.h"

namespace engine {

SKYRUN_COMPONENT(Animation) {
    t.field("clip", &Animation::clip);
    t.field("wrap_mode", &Animation::wrap_mode);
    t.field("play_automatically", &Animation::play_automatically);
    t.field("speed", &Animation::speed);
}

namespace {

std::map<std::string, AnimationClipInfo, std::less<>>& clips() {
    static std::map<std::string, AnimationClipInfo, std::less<>> table;
    return table;
}

}  // namespace

void register_animation_clip(const std::string& name, double seconds) {
    // Written as a negated test so that NaN also becomes 0.
    if (!(seconds > 0)) seconds = 0;
    clips()[name] = AnimationClipInfo{name, seconds};
}

// The pointer leads into a map node: later registrations leave it valid, clearing the table does
// not.
const AnimationClipInfo* find_animation_clip(std::string_view name) {
    auto it = clips().find(name);
    return it == clips().end() ? nullptr : &it->second;
}

void clear_animation_clips() { clips().clear(); }

double Animation::length() const {
    const AnimationClipInfo* info = find_animation_clip(clip.name);
    return info ? info->seconds : 0.0;
}

void Animation::play() {
    if (clip.empty()) return;
    playing_ = true;
    elapsed_ = 0;
    ++play_count_;
}

void Animation::play(const AnimationClip& c) {
    clip = c;
    play();
}

void Animation::stop() {
    playing_ = false;
    elapsed_ = 0;
}

double Animation::time() const {
    const double len = length();
    if (len <= 0) return elapsed_;
    switch (wrap_mode) {
        case WrapMode::Loop:
            return std::fmod(elapsed_, len);
        case WrapMode::PingPong: {
            // For a 2 s clip, 3 s elapsed reads as 4 - 3 = 1 s, on the way back.
            const double t = std::fmod(elapsed_, 2 * len);
            return t <= len ? t : 2 * len - t;
        }
        case WrapMode::ClampForever:
            return elapsed_ < len ? elapsed_ : len;
        default:
            return elapsed_;
    }
}

void Animation::on_start() {
    if (play_automatically) play();
}

void Animation::on_frame() {
    if (!playing_) return;
    elapsed_ += engine::time().delta * speed;
    // A negative speed runs the clock back to the start and holds it there.
    if (elapsed_ < 0) elapsed_ = 0;
    const double len = length();
    if (len <= 0) return;
    if ((wrap_mode == WrapMode::Once || wrap_mode == WrapMode::Default) && elapsed_ >= len) stop();
}

}  // namespace engine
