// WaterSplashEnableDisable: runs the two spray emitters while the aeroplane skims water.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class ParticleSystem;
}

class WaterSplashEnableDisable : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> ps1;
    engine::Ref<engine::ParticleSystem> ps2;

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

private:
    void SetEmission(const engine::Ref<engine::ParticleSystem>& ps, bool on);
    engine::Ref<engine::ParticleSystem> em;  // the emitter last switched
};
