/*
 * Fades a looping skid sound in and out with the way a car is driven. Each frame slides() judges
 * the car's speed and inputs, the fade level steps towards 1 or 0, and the source's volume, start
 * and stop follow from that level. Disabling the component skips the fade and stops the sound at
 * once.
 */
#include "engine/vehicle/tyre_skid_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/vehicle/car_controller.h"

namespace engine {

SKYRUN_COMPONENT(TyreSkidSound) {
    t.field("skid_sound", &TyreSkidSound::skid_sound);
    t.field("min_speed", &TyreSkidSound::min_speed);
    t.field("turn_speed", &TyreSkidSound::turn_speed);
    t.field("brake_threshold", &TyreSkidSound::brake_threshold);
    t.field("steer_threshold", &TyreSkidSound::steer_threshold);
    t.field("volume", &TyreSkidSound::volume);
    t.field("fade_in", &TyreSkidSound::fade_in);
    t.field("fade_out", &TyreSkidSound::fade_out);
}

AudioSource* TyreSkidSound::source() const {
    if (AudioSource* s = skid_sound.get()) return s;
    const auto sources = game_object().get_components<AudioSource>();
    return sources.size() > 1 ? sources[1] : nullptr;
}

// Steering and throttle are the driver's inputs, not wheel slip. Rolling back at 6 with throttle
// 0.8 gives 0.8 against the motion, which passes the default limits of 5 and 0.7.
bool TyreSkidSound::slides(const CarController& car) const {
    const float v = car.speed();
    const float fast = std::abs(v);
    // Braking is the pedal against the way the car rolls.
    const float against = v >= 0 ? -car.throttle() : car.throttle();
    if (fast >= min_speed && against >= brake_threshold) return true;
    if (fast >= min_speed && car.handbrake()) return true;
    return fast >= turn_speed && std::abs(car.steering()) >= steer_threshold;
}

void TyreSkidSound::on_frame() {
    AudioSource* s = source();
    const CarController* car = get_component<CarController>();
    skidding_ = car && car->is_active_and_enabled() && slides(*car);
    const float dt = static_cast<float>(engine::time().unscaled_delta);
    if (skidding_)
        level_ = fade_in > 0 ? std::min(1.0f, level_ + dt / fade_in) : 1.0f;
    else
        level_ = fade_out > 0 ? std::max(0.0f, level_ - dt / fade_out) : 0.0f;
    if (!s) return;
    if (level_ <= 0) {
        if (s->is_playing() || s->is_paused()) s->stop();
        return;
    }
    s->set_volume(volume * level_);
    // Play is called only on a source that is not playing, so the loop is not restarted each
    // frame.
    if (!s->is_playing() && !s->clip.empty() && s->is_active_and_enabled()) {
        s->loop = true;
        s->play();
    }
}

void TyreSkidSound::on_disable() {
    skidding_ = false;
    level_ = 0;
    if (AudioSource* s = source()) s->stop();
}

}  // namespace engine
