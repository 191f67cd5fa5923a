// Canvas: the root of a screen of UI, drawn over the 3D view.
//
//   enabled() / set_enabled()    the component's own flag: a disabled canvas draws nothing
//   sorting_order                higher orders draw later, on top
//   reference_size               the resolution its rect transforms are authored against
//   canvases_in_draw_order()     what the renderer draws, bottom first
//   enclosing_canvas(go)         the nearest canvas on an object or above it
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

class Canvas : public Component {
public:
    int sorting_order = 0;
    vec2 reference_size{1280, 720};
};

// Enabled canvases of objects active in the hierarchy, in ascending sorting order; canvases
// with equal orders keep scene order. Walks every component of the loaded scenes.
std::vector<Canvas*> canvases_in_draw_order();

// The canvas on `go` or its nearest ancestor that has one (enabled or not); null if none.
Canvas* enclosing_canvas(const GameObject& go);

}  // namespace engine
