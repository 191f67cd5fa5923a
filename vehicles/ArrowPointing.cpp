#include "vehicles/ArrowPointing.h"

#include "engine/core/registry.h"

SKYRUN_COMPONENT(ArrowPointing) { t.field("Destination", &ArrowPointing::Destination); }

void ArrowPointing::on_frame() {
    engine::GameObject* dest = Destination.get();
    if (!dest) return;
    engine::Transform& tr = transform();
    const engine::vec3 own = tr.position();
    const engine::vec3 goal = dest->transform().position();
    if (glm::length(goal - own) >= 100.0f) return;
    engine::vec3 d = goal - own;
    d.y = 0;
    // Straight above or below gives no heading to turn to; hold the current one.
    if (glm::length(d) < 1e-6f) return;
    tr.set_rotation(engine::slerp(tr.rotation(), engine::look_rotation(d, engine::kUp), 0.3f));
}
