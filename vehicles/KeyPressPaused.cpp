/*
 * Polls four configurable keys each frame and writes the engine's global time scale; a frame in
 * which none of them goes down leaves the scale as it was.
 */
#include "vehicles/KeyPressPaused.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"


SKYRUN_COMPONENT(KeyPressPaused) {
    t.field("motionSlow0", &KeyPressPaused::motionSlow0);
    t.field("motionSlow1", &KeyPressPaused::motionSlow1);
    t.field("motionMedium", &KeyPressPaused::motionMedium);
    t.field("motionFast", &KeyPressPaused::motionFast);
}

void KeyPressPaused::on_frame() {
    const engine::Input& input = engine::engine().input();
    // The chain gives earlier keys priority: with motionSlow0 and motionFast down in the same
    // frame, the scale becomes 0, not 1.
    if (input.key_down(motionSlow0))
        engine::set_time_scale(0);
    else if (input.key_down(motionSlow1))
        engine::set_time_scale(0.05);
    else if (input.key_down(motionMedium))
        engine::set_time_scale(0.3);
    else if (input.key_down(motionFast))
        engine::set_time_scale(1);
}
