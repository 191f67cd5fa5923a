/*
 * Steers a camera so that its target stays in view. Enabling it arms a snap and, if the target is
 * hidden, builds a copy that is framed in its place from then on. Each late frame works out a
 * wanted position and rotation, then covers part of the way to both, or all of it when snapping.
 */
#include "engine/fx/frame_target.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/look/mesh_renderer.h"

namespace engine {

SKYRUN_COMPONENT(FrameTarget) {
    t.field("target", &FrameTarget::target);
    t.field("max_distance", &FrameTarget::max_distance);
    t.field("height", &FrameTarget::height);
    t.field("smooth", &FrameTarget::smooth);
}

void FrameTarget::on_enable() {
    snap_ = true;
    GameObject* t = target.get();
    if (t && !t->active_in_hierarchy() && !stand_in_) make_stand_in(*t);
}

namespace {
// Every renderer gets an object of its own directly under `parent`, however deep its source sat,
// so world position and rotation are what keep the parts in place.
void copy_shapes(const GameObject& from, Scene& scene, GameObject* parent) {
    for (const MeshRenderer* m : from.get_components<MeshRenderer>()) {
        GameObject& part = scene.create_object(from.name, parent);
        part.transform().set_position(from.transform().position());
        part.transform().set_rotation(from.transform().rotation());
        part.transform().set_local_scale(from.transform().local_scale());
        MeshRenderer& r = part.add_component<MeshRenderer>();
        r.shape = m->shape;
        r.color = m->color;
        r.size = m->size;
        r.offset = m->offset;
        r.unlit = m->unlit;
    }
    // Tests each child's own flag, because under a hidden root active_in_hierarchy() would reject
    // them all.
    for (auto& c : from.children())
        if (c->active_self()) copy_shapes(*c, scene, parent);
}
}  // namespace

void FrameTarget::make_stand_in(GameObject& hidden) {
    Scene* scene = game_object().scene();
    if (!scene) return;
    // Made a sibling of the camera, not a child, so that it stays put while the camera moves.
    GameObject& root = scene->create_object(hidden.name + " (parked)", game_object().parent());
    root.transform().set_position(hidden.transform().position());
    root.transform().set_rotation(hidden.transform().rotation());
    copy_shapes(hidden, *scene, &root);
    stand_in_ = &root;
}

void FrameTarget::on_late_frame() {
    GameObject* t = stand_in_ ? stand_in_.get() : target.get();
    if (!t) return;
    Transform& me = transform();
    const vec3 aim = t->transform().position();
    vec3 pos = me.position();
    if (max_distance > 0) {
        const vec3 flat{aim.x - pos.x, 0, aim.z - pos.z};
        const float d = std::sqrt(flat.x * flat.x + flat.z * flat.z);
        // With the camera at x 0, the target at x 200 and max_distance 50, the wanted x is 200 -
        // 200 / 200 * 50 = 150. Here d exceeds a positive limit, so it is never zero.
        if (d > max_distance) pos = {aim.x - flat.x / d * max_distance, aim.y + height, aim.z - flat.z / d * max_distance};
    }
    const vec3 to = aim - pos;
    // Too close to give a direction, and normalizing would yield NaN. Leaving here also keeps a
    // pending snap armed for a later frame.
    if (!(glm::length(to) > 1e-3f)) return;
    const quat look = look_rotation(glm::normalize(to));
    // Unscaled time: the end view runs after the level has frozen the game.
    const float k = snap_ || !(smooth > 0) ? 1.0f : 1.0f - std::exp(-static_cast<float>(time().unscaled_delta) / smooth);
    snap_ = false;
    // With smooth at 0.4, every 0.4 s closes about 63% of the gap to a still target, whatever the
    // frame rate.
    me.set_position(me.position() + (pos - me.position()) * k);
    me.set_rotation(glm::slerp(me.rotation(), look, k));
}

}  // namespace engine
