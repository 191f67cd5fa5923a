/*
 * Binds an image's scene fields, with fill_amount passing through the clamping setter.
 */
#include "engine/ui/image.h"

#include "engine/ui/ui_math.h"

namespace engine {

SKYRUN_COMPONENT(Image) {
    t.field("sprite", &Image::sprite);
    t.field("color", &Image::color);
    t.field("filled", &Image::filled);
    t.field_fn("fill_amount", [](Image& img, const json& v, LoadContext& ctx) {
        float a = 1;
        Codec<float>::read(v, a, ctx);
        img.set_fill_amount(a);
    });
}

// Clamps on each write, so 0.9 plus a step of 0.25 is stored as 1.
void Image::set_fill_amount(float amount) { fill_amount_ = clamp_to_range(amount, 0, 1); }

}  // namespace engine
