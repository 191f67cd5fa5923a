// MeshRenderer: what an object looks like in the 3D view.
//
//   shape      a built-in shape or model, by name (mesh_shape_names() lists them); a scene
//              naming any other is refused
//   color      [r, g, b(, a)]; alpha below 1 draws it see-through (water, glass)
//   size       scale on top of the object's own, in its own axes
//   offset     where the shape sits relative to the object, in its own axes (before the
//              object's scale, after its rotation)
//   unlit      drawn in its own colour with no light or fog (lamps, glowing gates)
//
// Shapes, at size [1, 1, 1] (x right, y up, z forward):
//   box        unit cube, centred                   plane     unit square in x-z, facing up
//   sphere     diameter 1                           cylinder  diameter 1, height 1, along y
//   capsule    diameter 1, height 2, along y        cone      base diameter 1, height 1, tip up
//   torus      a ring facing forward (fly through along z): the tube's centre line has
//              diameter 1, the tube is 0.16 thick
//   wheel      a tyre and hub of diameter 1, 0.4 wide, turning about x. On an object with a
//              WheelCollider it is drawn where the wheel is (suspension, steer and spin),
//              at the collider's radius.
// Models (parts in fixed colours, the main body in `color`), real-world sized in metres:
//   aeroplane  8 long, 10 wingspan, nose along +z      helicopter  11 long, rotor 10 across
//   car        4.2 long, 1.8 wide, 1.5 high            car_body    the car without wheels
//   truck      8 long, 2.5 wide, 3.6 high              truck_body  the truck without wheels
//   yacht      14 long, 4 wide, mast 12 high           diver       1.8 long, swimming along +z
//   person     1.8 tall, facing +z                     tree        6 tall
// Props, sized by `size` from a unit base:
//   building   unit cube standing on its base (origin at the bottom centre) with windows
//   rock       a lumpy stone of about unit size       balloon     sphere of diameter 1 with a string
//   runway     unit square in x-z with centre-line and edge markings (scale it to 30 x 600)
//   checkpoint a gate: two posts and a beam, 1 wide and 1 high, origin at the ground centre
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class MeshRenderer : public Component {
public:
    std::string shape = "box";
    vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    vec3 size{1.0f};
    vec3 offset{0.0f};
    bool unlit = false;

    // Object-to-world matrix of the shape: the object's transform, then offset, then size.
    glm::mat4 model_matrix() const;
};

// Every shape name a MeshRenderer accepts, in the order above.
const std::vector<std::string_view>& mesh_shape_names();
bool is_mesh_shape(std::string_view name);

}  // namespace engine
