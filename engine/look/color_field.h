// Colour fields in scene files: [r, g, b] or [r, g, b, a], each 0..1 (alpha 1 when left out).
#pragma once

#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

void read_color(const json& v, vec4& out);

// t.field_fn("color", color_field(&MeshRenderer::color))
template <class C>
auto color_field(vec4 C::*member) {
    return [member](C& c, const json& v, LoadContext&) { read_color(v, c.*member); };
}

}  // namespace engine
