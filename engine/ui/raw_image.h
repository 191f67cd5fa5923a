// RawImage: a texture made at run time (a downloaded picture), tinted by `color`.
//
//   texture     shared, read-only; null draws nothing. Set from code only.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/texture.h"

namespace engine {

class RawImage : public Component {
public:
    std::shared_ptr<const Texture> texture;
    vec4 color{1, 1, 1, 1};
};

}  // namespace engine
