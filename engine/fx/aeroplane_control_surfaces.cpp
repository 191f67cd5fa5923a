/*
 * Turns each listed part about its own axis in step with the flight model's inputs. Starting
 * records the rest rotations; each frame then eases a stored angle toward its target and rebuilds
 * the rotation from rest and angle, so no error builds up in the transform. Surfaces, rest
 * rotations and angles are matched by index, so removing or reordering surfaces while running
 * would pair parts with the wrong rest pose.
 */
#include "engine/fx/aeroplane_control_surfaces.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/fx/aeroplane_flight.h"

namespace engine {

SKYRUN_COMPONENT(AeroplaneControlSurfaces) {
    t.field("surfaces", &AeroplaneControlSurfaces::surfaces);
    t.field("smoothing", &AeroplaneControlSurfaces::smoothing);
}

void AeroplaneControlSurfaces::on_start() {
    rest_.clear();
    angles_.assign(surfaces.size(), 0.0f);
    for (const ControlSurface& s : surfaces)
        rest_.push_back(s.part ? s.part->transform().local_rotation() : quat(1, 0, 0, 0));
}

void AeroplaneControlSurfaces::on_frame() {
    const AeroplaneFlight* flight = find_aeroplane_flight(game_object());
    if (!flight) return;
    // Surfaces added after start begin from their pose now.
    while (rest_.size() < surfaces.size()) {
        const ControlSurface& s = surfaces[rest_.size()];
        rest_.push_back(s.part ? s.part->transform().local_rotation() : quat(1, 0, 0, 0));
    }
    angles_.resize(surfaces.size(), 0.0f);
    // Capped at 1 so that a long frame lands on the target instead of overshooting. With smoothing
    // 5, a 0.02 s frame closes a tenth of the gap.
    const float share = clamp01(smoothing * static_cast<float>(time().delta));
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const ControlSurface& s = surfaces[i];
        float input = 0;
        switch (s.type) {
            case ControlSurfaceType::Aileron: input = flight->roll_input(); break;
            case ControlSurfaceType::Elevator: input = flight->pitch_input(); break;
            case ControlSurfaceType::Rudder: input = flight->yaw_input(); break;
        }
        // Auto-levelled inputs can exceed full deflection; the part cannot.
        const float target = s.amount * std::clamp(input, -1.0f, 1.0f);
        angles_[i] = lerp(angles_[i], target, share);
        if (GameObject* part = s.part.get())
            part->transform().set_local_rotation(rest_[i] * angle_axis(angles_[i], s.axis));
    }
}

}  // namespace engine
