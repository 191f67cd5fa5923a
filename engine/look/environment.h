// Environment: the sky, the sun and the haze of a scene (one per scene; the first enabled one
// counts).
//
//   sky_color          the sky overhead; the horizon fades into fog_color
//   fog_color          what distant things fade to
//   fog_start/fog_end  distances from the camera where the fade begins and is complete
//   light_direction    the way the sunlight travels (down is [0, -1, 0]); need not be unit
//   light_color        the sunlight
//   ambient            light from everywhere (the shadowed side of things)
//
// A scene without one is drawn with these defaults and the camera's clear colour as sky.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Environment : public Component {
public:
    vec4 sky_color{0.42f, 0.63f, 0.88f, 1.0f};
    vec4 fog_color{0.74f, 0.83f, 0.92f, 1.0f};
    float fog_start = 200;
    float fog_end = 1200;
    vec3 light_direction{-0.35f, -1.0f, 0.45f};
    vec4 light_color{1.0f, 0.96f, 0.88f, 1.0f};
    vec4 ambient{0.42f, 0.46f, 0.55f, 1.0f};

    // The first enabled Environment on an active object, or null. Walks the scene.
    static Environment* active();
};

}  // namespace engine
