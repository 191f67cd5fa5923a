// What the aeroplane effects read from a flight model: the game's aeroplane implements
// this beside its Component base, and the effects find it on their own object or the
// nearest ancestor that has one.
//
//   throttle() 0..1, engine_power(), max_engine_power(), roll/pitch/yaw_input() -1..1
//   (auto-levelled inputs may go beyond), altitude() above the ground, air_brakes()
#pragma once

#include "engine/core/game_object.h"

namespace engine {

class AeroplaneFlight {
public:
    virtual ~AeroplaneFlight() = default;
    virtual float throttle() const = 0;
    virtual float engine_power() const = 0;
    virtual float max_engine_power() const = 0;
    virtual float roll_input() const = 0;
    virtual float pitch_input() const = 0;
    virtual float yaw_input() const = 0;
    virtual float altitude() const = 0;
    virtual float forward_speed() const = 0;
    virtual bool air_brakes() const = 0;
};

// The flight model on `go` or its nearest ancestor, or null.
inline AeroplaneFlight* find_aeroplane_flight(const GameObject& go) {
    for (const GameObject* g = &go; g; g = g->parent())
        if (auto* f = g->get_component<AeroplaneFlight>()) return f;
    return nullptr;
}

}  // namespace engine
