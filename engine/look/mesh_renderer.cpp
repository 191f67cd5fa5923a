/*
 * Reads a mesh's look from scene data and places it in the world. The list in mesh_shape_names()
 * serves both the check at load and the error text, so a shape missing from it is refused in
 * scenes.
 */
#include "engine/look/mesh_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/look/color_field.h"

namespace engine {

SKYRUN_COMPONENT(MeshRenderer) {
    t.field_fn("shape", [](MeshRenderer& m, const json& v, LoadContext& ctx) {
        std::string s;
        Codec<std::string>::read(v, s, ctx);
        if (!is_mesh_shape(s)) {
            std::string names;
            for (auto n : mesh_shape_names()) names += (names.empty() ? "" : ", ") + std::string(n);
            throw_field_error("unknown shape \"" + s + "\" (one of: " + names + ")");
        }
        m.shape = std::move(s);
    });
    t.field_fn("color", color_field(&MeshRenderer::color));
    t.field("size", &MeshRenderer::size);
    t.field("offset", &MeshRenderer::offset);
    t.field("unlit", &MeshRenderer::unlit);
}

const std::vector<std::string_view>& mesh_shape_names() {
    // Built on the first call; the views point at string literals, so they stay valid for the
    // whole run.
    static const std::vector<std::string_view> names = {
        "box",        "plane",      "sphere",   "cylinder",  "capsule", "cone",   "torus",
        "wheel",      "aeroplane",  "helicopter", "car",     "car_body", "truck", "truck_body",
        "yacht",      "diver",      "person",   "tree",      "building", "rock",  "balloon",
        "runway",     "checkpoint",
    };
    return names;
}

bool is_mesh_shape(std::string_view name) {
    for (auto n : mesh_shape_names())
        if (n == name) return true;
    return false;
}

glm::mat4 MeshRenderer::model_matrix() const {
    // Each step multiplies on the right, so a vertex meets them in reverse: size, then offset,
    // then the object's transform. With size 2 and offset 1, a point at 0.5 goes to 2 in the
    // object's space.
    glm::mat4 m = transform().local_to_world();
    m = glm::translate(m, offset);
    return glm::scale(m, size);
}

}  // namespace engine
