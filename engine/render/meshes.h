// The renderer's geometry: a few primitive meshes made in code, and every MeshRenderer shape
// as a list of primitive parts (a box is one part; a car is a body, a cabin, windows and
// four wheels). Plain data, no GL.
//
//   make_primitive(p, low) vertices (position, normal) and triangles; front faces wind
//                         counter-clockwise seen from outside, by the usual right-hand rule
//   shape_parts(name)     the parts of a shape, or null for an unknown name
//   shape_radius(parts)   how far from its origin the shape reaches, at size [1, 1, 1]
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine::render {

enum class Primitive { Box, Plane, Sphere, Cylinder, Capsule, Cone, Torus, Count };

struct MeshVertex {
    vec3 position;
    vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

// `low_detail`: fewer segments, for things far away (boxes and planes have one form).
MeshData make_primitive(Primitive p, bool low_detail = false);

struct ShapePart {
    Primitive primitive = Primitive::Box;
    glm::mat4 local{1.0f};
    vec4 color{1, 1, 1, 1};  // multiplied by the renderer's colour when `tinted`
    bool tinted = true;
    bool unlit = false;
};

const std::vector<ShapePart>* shape_parts(std::string_view shape);
// A sphere about the shape's origin that holds all its parts (for culling).
float shape_radius(const std::vector<ShapePart>& parts);

}  // namespace engine::render
