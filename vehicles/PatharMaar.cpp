#include "vehicles/PatharMaar.h"

#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"

SKYRUN_COMPONENT(PatharMaar) { t.field("force", &PatharMaar::force); }

void PatharMaar::Push() {
    // Per frame, not per second: the rock falls faster at higher frame rates, as tuned.
    if (rb) rb->add_force(engine::vec3(0, -force, 0), engine::ForceMode::Impulse);
}

void PatharMaar::on_start() {
    rb = get_component<engine::Rigidbody>();
    Push();
}

void PatharMaar::on_frame() { Push(); }
