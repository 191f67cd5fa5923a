// Image: a sprite, optionally drawn only in part (a gauge, a loading bar).
//
//   sprite, color                       what the renderer draws
//   filled                              draw only the fill_amount share of it
//   fill_amount() / set_fill_amount()   0..1; the setter keeps it in range, so adding
//                                       steps to a full bar leaves it at exactly 1
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class Image : public Component {
public:
    Sprite sprite;
    vec4 color{1, 1, 1, 1};
    bool filled = false;

    float fill_amount() const { return fill_amount_; }
    void set_fill_amount(float amount);

private:
    float fill_amount_ = 1;
};

}  // namespace engine
