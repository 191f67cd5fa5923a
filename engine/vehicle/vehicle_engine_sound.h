// VehicleEngineSound: a car's or truck's engine loop follows its speed.
//
// On an object with a CarController and an AudioSource (clip "car_engine" or
// "truck_engine"). Every frame the source's pitch and volume go from their idle values to
// their top values with the car's |speed| (reversing counts as much as going forward):
//
//   engine_sound             the source (the first AudioSource on this object when empty)
//   idle_pitch, top_pitch    playback rate standing still and at top_speed (and above)
//   idle_volume, top_volume  loudness standing still and at top_speed
//   top_speed                units per second where the top values are reached; 0 (the
//                            default) takes the car's own top_speed
//   quiet_when_locked        no engine while the body is held by the rigid-body lock
//                            (FreezeAll): a car parked for a hand-over, or one that has
//                            arrived, is not the one being driven (default true)
//
// The loop (the source is made to loop) plays while the car's controller is enabled on an
// active object, and stops when the controller or this component is switched off.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class AudioSource;
class CarController;

class VehicleEngineSound : public Component {
public:
    Ref<AudioSource> engine_sound;
    float idle_pitch = 0.8f;
    float top_pitch = 2.0f;
    float idle_volume = 0.3f;
    float top_volume = 0.7f;
    float top_speed = 0;
    bool quiet_when_locked = true;

    void on_frame() override;
    void on_disable() override;

private:
    AudioSource* source() const;
};

}  // namespace engine
