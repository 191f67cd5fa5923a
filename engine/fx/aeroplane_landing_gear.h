// AeroplaneLandingGear: the gear comes up once the aeroplane climbs above an altitude and
// goes down again below it.
//
//   gear               the gear part; shown while down, hidden while up, unless it
//                      carries an Animation, which then plays raise_clip / lower_clip
//   raise_altitude     height above the ground (the flight model's altitude)
//   gear_down()        the current state; down at start
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class AeroplaneLandingGear : public Component {
public:
    Ref<GameObject> gear;
    float raise_altitude = 40;
    AnimationClip raise_clip;
    AnimationClip lower_clip;

    bool gear_down() const { return down_; }

    void on_frame() override;

private:
    void set_down(bool down);
    bool down_ = true;
};

}  // namespace engine
