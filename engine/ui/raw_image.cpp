/*
 * Registers the component with its tint as the one scene field.
 */
#include "engine/ui/raw_image.h"

#include "engine/core/registry.h"

namespace engine {

SKYRUN_COMPONENT(RawImage) { t.field("color", &RawImage::color); }

}  // namespace engine
