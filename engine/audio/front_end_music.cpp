/*
 * Each frame compares the active scene's name with two lists and starts, holds or fades one
 * looping source to match. on_create must run first: it either discards this copy in favour of one
 * already kept, or settles the source that on_frame drives. The fade level is kept apart from the
 * volume setting, and their product is what the source gets.
 */
#include "engine/audio/front_end_music.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

SKYRUN_COMPONENT(FrontEndMusic) {
    t.field("clip", &FrontEndMusic::clip);
    t.field("volume", &FrontEndMusic::volume);
    t.field("scenes", &FrontEndMusic::scenes);
    t.field("carry_scenes", &FrontEndMusic::carry_scenes);
    t.field("fade_in", &FrontEndMusic::fade_in);
    t.field("fade_out", &FrontEndMusic::fade_out);
}

namespace {

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The copy already kept through loads, if any (besides `self`).
FrontEndMusic* kept_music(const FrontEndMusic* self) {
    // A copy already marked destroyed does not count, so it cannot make a new one give way.
    for (const auto& root : engine().keep_alive_scene().roots())
        for (FrontEndMusic* m : root->get_components_in_children<FrontEndMusic>(true))
            if (m != self && !m->is_destroyed() && !m->game_object().is_destroyed()) return m;
    return nullptr;
}

}  // namespace

void FrontEndMusic::on_create() {
    // Returns before source_ is set, so on_frame and on_disable find no source and do nothing on a
    // discarded copy.
    if (kept_music(this)) {
        destroy(game_object());
        return;
    }
    if (game_object().parent()) {
        // Keeping a child would keep its whole root (a canvas, say): this copy stays behind.
        log_error("FrontEndMusic: \"" + game_object().path() +
                  "\" is not a root object, so the music stops when its scene is left");
    } else {
        keep_alive(game_object());
    }
    source_ = get_component<AudioSource>();
    if (!source_) source_ = &game_object().add_component<AudioSource>();
}

void FrontEndMusic::on_frame() {
    AudioSource* s = source_.get();
    if (!s) return;
    const std::string& here = engine().active_scene().name();
    const bool wanted = listed(scenes, here) || (listed(carry_scenes, here) && s->is_playing());
    const float dt = static_cast<float>(time().unscaled_delta);
    if (wanted) {
        if (!s->is_playing()) {
            level_ = 0;
            s->clip = clip;
            s->loop = true;
            // Starting at 0 keeps the first moment from sounding at full volume before the fade
            // has begun.
            s->set_volume(fade_in > 0 ? 0.0f : volume);
            s->play();
            if (!s->is_playing()) return;  // no clip
        }
        // With fade_in at 2 s, a frame of 1/60 s adds 1/120. Music caught halfway through fading
        // out climbs again from that level, without a restart.
        level_ = fade_in > 0 ? std::min(1.0f, level_ + dt / fade_in) : 1.0f;
    } else {
        if (!s->is_playing()) return;
        level_ = fade_out > 0 ? std::max(0.0f, level_ - dt / fade_out) : 0.0f;
        if (level_ <= 0) {
            s->stop();
            return;
        }
    }
    s->set_volume(volume * level_);
}

void FrontEndMusic::on_disable() {
    level_ = 0;
    if (AudioSource* s = source_.get()) s->stop();
}

}  // namespace engine
