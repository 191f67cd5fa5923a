/*
 * Drives an engine loop's pitch and volume from a car's speed. Each frame it finds the source and
 * the car, stops the sound if the car is off or locked, and otherwise blends between the idle and
 * top values and starts the loop if it is not yet playing. It keeps no state of its own between
 * frames.
 */
#include "engine/vehicle/vehicle_engine_sound.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/car_controller.h"

namespace engine {

SKYRUN_COMPONENT(VehicleEngineSound) {
    t.field("engine_sound", &VehicleEngineSound::engine_sound);
    t.field("idle_pitch", &VehicleEngineSound::idle_pitch);
    t.field("top_pitch", &VehicleEngineSound::top_pitch);
    t.field("idle_volume", &VehicleEngineSound::idle_volume);
    t.field("top_volume", &VehicleEngineSound::top_volume);
    t.field("top_speed", &VehicleEngineSound::top_speed);
    t.field("quiet_when_locked", &VehicleEngineSound::quiet_when_locked);
}

AudioSource* VehicleEngineSound::source() const {
    if (AudioSource* s = engine_sound.get()) return s;
    return get_component<AudioSource>();
}

void VehicleEngineSound::on_frame() {
    AudioSource* s = source();
    if (!s) return;
    const CarController* car = get_component<CarController>();
    const Rigidbody* body = car ? car->body() : nullptr;
    const bool locked = body && body->constraints() == RigidbodyConstraints::FreezeAll;
    // A car no one drives (its controller off, or parked under the lock) makes no noise.
    if (!car || !car->is_active_and_enabled() || (quiet_when_locked && locked)) {
        if (s->is_playing() || s->is_paused()) s->stop();
        return;
    }
    const float top = top_speed > 0 ? top_speed : car->top_speed;
    // With the car's top speed of 40, reversing at 20 gives 0.5, so the default pitch is 1.4 and
    // the volume 0.5. Faster than top speed stays at the top values, and a top speed of zero holds
    // the idle ones.
    const float t = top > 0 ? clamp01(std::abs(car->speed()) / top) : 0.0f;
    s->pitch = lerp(idle_pitch, top_pitch, t);
    s->set_volume(lerp(idle_volume, top_volume, t));
    if (!s->is_playing() && !s->clip.empty() && s->is_active_and_enabled()) {
        s->loop = true;
        s->play();
    }
}

void VehicleEngineSound::on_disable() {
    if (AudioSource* s = source()) s->stop();
}

}  // namespace engine
