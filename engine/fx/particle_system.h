// ParticleSystem: a CPU particle emitter (sprays, smoke, sparks) the renderer draws.
//
//   emission_enabled() / set_emission_enabled(b)   new particles on or off; the live ones
//                                                  run out their lives either way
//   rate                                           particles per second while emitting
//   play() / stop() / is_playing()                 a stopped system emits nothing; with
//                                                  play_on_awake it plays from its start
//   emit(n)                                        n particles at once (also when stopped)
//   particles()                                    the live particles, world space
//
// Particles leave the object's position within a cone of `spread_angle` degrees about its
// forward at `start_speed`, fall with `gravity` (units/s², down) and die after
// `start_lifetime` seconds. Advanced once a frame in scaled game time; deterministic for a
// given `seed`.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

struct Particle {
    vec3 position{0.0f};
    vec3 velocity{0.0f};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    vec4 color{1, 1, 1, 1};
};

class ParticleSystem : public Component {
public:
    bool play_on_awake = true;
    float rate = 10;
    float start_lifetime = 1;
    float start_speed = 5;
    float start_size = 0.5f;
    vec4 start_color{1, 1, 1, 1};
    float gravity = 0;
    float spread_angle = 25;
    int max_particles = 500;
    uint32_t seed = 1;

    bool emission_enabled() const { return emission_enabled_; }
    void set_emission_enabled(bool on);

    void play();
    void stop(bool clear_particles = false);
    bool is_playing() const { return playing_; }
    void emit(int count);
    void clear();

    const std::vector<Particle>& particles() const { return particles_; }
    size_t particle_count() const { return particles_.size(); }

    void on_create() override;
    void on_start() override;
    void on_frame() override;

private:
    void spawn();

    bool emission_enabled_ = true;
    bool playing_ = false;
    bool told_ = false;      // play() or stop() called: play_on_awake no longer decides
    double emit_carry_ = 0;  // fractional particles owed from earlier frames
    std::vector<Particle> particles_;
    std::minstd_rand rng_;
};

}  // namespace engine
