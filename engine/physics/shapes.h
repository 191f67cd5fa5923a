// Private to engine/physics: Bullet shapes built from colliders, and where they sit.
#pragma once

#include <cmath>
#include <string>

#include "engine/physics/bullet_internal.h"

namespace engine::physics_detail {

// The collider's values that its shape was built from.
ShapeKey make_key(const Collider& c);
// With the world scale known (the key's own, while the transform kept its stamp).
ShapeKey make_key(const Collider& c, const vec3& world_scale);
// Builds r.shape at the collider's current size and scale; false when it cannot be built
// (the reason is logged once per collider).
bool build_shape(ColliderRec& r);
// Logs a collider's problem the first time only.
void warn_once(ColliderRec& r, const std::string& text);

// World pose of a collider's shape (statics, characters): object pose, centre offset.
btTransform collider_pose(const Collider& c);
// Pose relative to the body's object.
btTransform local_pose(const Collider& c, const GameObject& body_obj);
// Changes when the collider moves relative to the body's object.
inline unsigned long long relative_version(const Collider& c, const GameObject& body_obj) {
    return c.transform().version() - body_obj.transform().version();
}
inline bool is_identity(const btTransform& t) {
    return t.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(t.getRotation().w()) - 1) < 1e-6f;
}

}  // namespace engine::physics_detail
