// What the renderer draws as the ghost this frame: the meshes of `vehicle` (an object path)
// moved to the ghost's pose, see-through at `alpha`, with `label` beside them. Set by the game
// after each frame; an empty vehicle or zero alpha draws nothing.
#pragma once

#include <string>

#include "engine/core/math.h"

namespace engine {

struct GhostLook {
    std::string vehicle;
    vec3 position{0.0f};
    quat rotation{1, 0, 0, 0};
    float alpha = 0;
    std::string label;  // "Best 1:02.4"
};

GhostLook& ghost_look();

}  // namespace engine
