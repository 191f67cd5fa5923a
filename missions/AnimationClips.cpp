// The animation clips the game's scenes name, with their lengths: the celebrating diver's
// wave at the goal, and the walking friend's idle and walk cycles in the city.
#include "engine/fx/animation.h"

namespace {

const bool kClipsRegistered = [] {
    engine::register_animation_clip("DiverWave", 2.4);
    engine::register_animation_clip("Idle", 2.0);
    engine::register_animation_clip("Walk", 1.0);
    return true;
}();

}  // namespace
