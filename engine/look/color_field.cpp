/*
 * Turns a JSON array of three or four numbers into a colour, with a field error for anything else.
 */
#include "engine/look/color_field.h"

namespace engine {

void read_color(const json& v, vec4& out) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
        throw_field_error("expected a colour [r, g, b] or [r, g, b, a], found " + json_type_name(v));
    vec4 c{0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) throw_field_error("expected numbers in the colour");
        c[static_cast<int>(i)] = v[i].get<float>();
    }
    // Assigned last, so a bad entry leaves the caller's colour as it was.
    out = c;
}

}  // namespace engine
