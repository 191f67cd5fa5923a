/*
 * Plays the clip from its start at each enable, on a source that on_create has settled beforehand.
 */
#include "engine/audio/shown_sound.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"

namespace engine {

SKYRUN_COMPONENT(ShownSound) {
    t.field("clip", &ShownSound::clip);
    t.field("volume", &ShownSound::volume);
    t.field("source", &ShownSound::source);
}

void ShownSound::on_create() {
    if (!source) source = &game_object().add_component<AudioSource>();
}

void ShownSound::on_enable() {
    AudioSource* s = source.get();
    // An empty clip is neither played nor counted.
    if (!s || clip.empty()) return;
    play_once(*s, clip, volume);
    ++plays_;
}

}  // namespace engine
