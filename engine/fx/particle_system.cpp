/*
 * Simulates particles on the CPU: each frame moves and ages the live ones, drops the expired, then
 * spawns what the rate owes. Both the rate and direct bursts go through spawn(), which enforces
 * the cap and draws from one seeded generator. Playing and emission are separate gates on the rate
 * alone; live particles keep moving when either is closed.
 */
#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

SKYRUN_COMPONENT(ParticleSystem) {
    t.field("play_on_awake", &ParticleSystem::play_on_awake);
    // Read through the setter so that loading follows the same carry rule as a call from code.
    t.field_fn("emission_enabled", [](ParticleSystem& p, const json& v, LoadContext& ctx) {
        bool on = true;
        Codec<bool>::read(v, on, ctx);
        p.set_emission_enabled(on);
    });
    t.field("rate", &ParticleSystem::rate);
    t.field("start_lifetime", &ParticleSystem::start_lifetime);
    t.field("start_speed", &ParticleSystem::start_speed);
    t.field("start_size", &ParticleSystem::start_size);
    t.field("start_color", &ParticleSystem::start_color);
    t.field("gravity", &ParticleSystem::gravity);
    t.field("spread_angle", &ParticleSystem::spread_angle);
    t.field("max_particles", &ParticleSystem::max_particles);
    t.field("seed", &ParticleSystem::seed);
}

void ParticleSystem::set_emission_enabled(bool on) {
    // A fresh start of emission does not release a burst of what was owed before.
    if (on && !emission_enabled_) emit_carry_ = 0;
    emission_enabled_ = on;
}

// The generator is seeded only here, so changing `seed` later does not alter the sequence.
void ParticleSystem::on_create() { rng_.seed(seed); }

// At start rather than creation, so a system set up in code after it was added still obeys.
void ParticleSystem::on_start() {
    if (play_on_awake && !told_) play();
}

void ParticleSystem::play() {
    // Calling this while already playing keeps the owed fraction, so repeated calls do not hold
    // emission back.
    if (!playing_) emit_carry_ = 0;
    playing_ = true;
    told_ = true;
}

void ParticleSystem::stop(bool clear_particles) {
    playing_ = false;
    told_ = true;
    if (clear_particles) clear();
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) spawn();
}

void ParticleSystem::spawn() {
    // At the cap a request is dropped, not queued, and no random numbers are drawn for it.
    if (static_cast<int>(particles_.size()) >= max_particles) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Uniform over the cone's cap: cos of the angle off forward from cos(spread) to 1.
    const float spread = std::clamp(spread_angle, 0.0f, 180.0f) * kDeg2Rad;
    const float cos_off = 1.0f - unit(rng_) * (1.0f - std::cos(spread));
    // Rounding could push the difference just below zero, and its root would be NaN.
    const float sin_off = std::sqrt(std::max(0.0f, 1.0f - cos_off * cos_off));
    const float around = unit(rng_) * 2.0f * kPi;
    const vec3 local_dir{sin_off * std::cos(around), sin_off * std::sin(around), cos_off};

    Particle p;
    p.position = transform().position();
    p.velocity = transform().rotation() * local_dir * start_speed;
    p.lifetime = start_lifetime;
    p.size = start_size;
    p.color = start_color;
    particles_.push_back(p);
}

void ParticleSystem::on_frame() {
    const float dt = static_cast<float>(engine::time().delta);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before emission so that their places under max_particles are free this
    // frame. New ones first move on the next frame.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_ || !emission_enabled_ || rate <= 0) return;
    emit_carry_ += static_cast<double>(rate) * dt;
    // At rate 10, a 0.25 s frame owes 2.5 particles: 2 spawn now and 0.5 is carried over. Without
    // the carry, a rate below the frame rate would emit nothing.
    const int due = static_cast<int>(emit_carry_);
    emit_carry_ -= due;
    emit(due);
}

}  // namespace engine
