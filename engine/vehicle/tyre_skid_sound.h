// TyreSkidSound: the tyres squeal while a car slides.
//
// On an object with a CarController and two AudioSources: the first for the engine, the
// second with the skid loop (clip "tyre_skid"). The loop fades in while the car, at speed,
//   brakes hard     the pedal held against the way it rolls (throttle() at -brake_threshold
//                   or beyond going forward, +brake_threshold or beyond rolling backwards),
//                   at min_speed or more
//   uses the handbrake                                                 at min_speed or more
//   turns hard      |steering()| at steer_threshold or more,           at turn_speed or more
// and fades out otherwise (also when the car's controller is switched off); silent, it is
// stopped.
//
//   skid_sound        the skid loop's source; empty: the second AudioSource on this object
//                     (give the scene both: the sources TriggerSound and ShownSound add
//                     come after the scene's own)
//   min_speed         |speed|, units per second, for a braking or handbrake skid
//   turn_speed        |speed| for a turning skid
//   brake_threshold   0..1
//   steer_threshold   0..1
//   volume            loudness of a full skid
//   fade_in, fade_out seconds from silence to full and back (0: at once)
//
// Fades run in real frame time, as the sound itself does.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class AudioSource;
class CarController;

class TyreSkidSound : public Component {
public:
    Ref<AudioSource> skid_sound;
    float min_speed = 5;
    float turn_speed = 12;
    float brake_threshold = 0.7f;
    float steer_threshold = 0.8f;
    float volume = 0.8f;
    float fade_in = 0.08f;
    float fade_out = 0.25f;

    // Whether the car slides this frame, and how far the fade has come (0..1).
    bool skidding() const { return skidding_; }
    float level() const { return level_; }

    void on_frame() override;
    void on_disable() override;

private:
    AudioSource* source() const;
    bool slides(const CarController& car) const;

    bool skidding_ = false;
    float level_ = 0;
};

}  // namespace engine
