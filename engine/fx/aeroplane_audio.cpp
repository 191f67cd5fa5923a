/*
 * Starts a looping engine sound, then sets its pitch and volume from the throttle in each frame.
 */
#include "engine/fx/aeroplane_audio.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/fx/aeroplane_flight.h"

namespace engine {

SKYRUN_COMPONENT(AeroplaneAudio) {
    t.field("engine_sound", &AeroplaneAudio::engine_sound);
    t.field("min_pitch", &AeroplaneAudio::min_pitch);
    t.field("max_pitch", &AeroplaneAudio::max_pitch);
    t.field("min_volume", &AeroplaneAudio::min_volume);
    t.field("max_volume", &AeroplaneAudio::max_volume);
}

// Looked up on each call, so a changed or lost reference takes effect in the next frame.
AudioSource* AeroplaneAudio::source() const {
    if (AudioSource* s = engine_sound.get()) return s;
    return get_component<AudioSource>();
}

void AeroplaneAudio::on_start() {
    AudioSource* s = source();
    if (!s || s->clip.empty()) return;
    s->loop = true;
    // A source already playing is not restarted.
    if (!s->is_playing() && s->is_active_and_enabled()) s->play();
}

void AeroplaneAudio::on_frame() {
    AudioSource* s = source();
    const AeroplaneFlight* flight = find_aeroplane_flight(game_object());
    if (!s || !flight) return;
    // With the default ranges, throttle 0.5 gives pitch 1.2 and volume 0.65.
    const float t = clamp01(flight->throttle());
    s->pitch = lerp(min_pitch, max_pitch, t);
    s->set_volume(lerp(min_volume, max_volume, t));
}

}  // namespace engine
