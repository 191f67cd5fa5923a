/*
 * Raises or lowers the gear as the flight model's altitude crosses one threshold, acting only on a
 * change of state so that a clip starts once per crossing.
 */
#include "engine/fx/aeroplane_landing_gear.h"

#include "engine/core/game_object.h"
#include "engine/fx/aeroplane_flight.h"
#include "engine/fx/animation.h"

namespace engine {

SKYRUN_COMPONENT(AeroplaneLandingGear) {
    t.field("gear", &AeroplaneLandingGear::gear);
    t.field("raise_altitude", &AeroplaneLandingGear::raise_altitude);
    t.field("raise_clip", &AeroplaneLandingGear::raise_clip);
    t.field("lower_clip", &AeroplaneLandingGear::lower_clip);
}

void AeroplaneLandingGear::on_frame() {
    const AeroplaneFlight* flight = find_aeroplane_flight(game_object());
    if (!flight) return;
    const float alt = flight->altitude();
    // Both tests are strict, so at exactly raise_altitude the current state holds.
    if (down_ && alt > raise_altitude)
        set_down(false);
    else if (!down_ && alt < raise_altitude)
        set_down(true);
}

void AeroplaneLandingGear::set_down(bool down) {
    down_ = down;
    GameObject* part = gear.get();
    if (!part) return;
    Animation* anim = part->get_component<Animation>();
    const AnimationClip& clip = down ? lower_clip : raise_clip;
    if (anim && !clip.empty()) {
        // An earlier change without a clip may have hidden the part, so it is shown before the
        // clip plays.
        part->set_active(true);
        // Once would rewind at the end; this holds the final pose.
        anim->wrap_mode = WrapMode::ClampForever;
        anim->play(clip);
    } else {
        part->set_active(down);
    }
}

}  // namespace engine
