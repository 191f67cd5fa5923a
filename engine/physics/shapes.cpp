// The shapes room of the physics world: Bullet shapes built from colliders at their current
// size and scale (rebuilt when a value in their ShapeKey changes), and where they sit.
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine::physics_detail {

namespace {

vec3 abs3(const vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float max3(const vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

}  // namespace

// The scale is taken with its sign, so a mirrored object gets a different key from an unmirrored
// one.
ShapeKey make_key(const Collider& c) { return make_key(c, c.transform().lossy_scale()); }

// Slots 0 to 2 hold the world scale, 3 to 5 the centre, 6 to 8 the sizes particular to the kind,
// and 11 the trigger flag. A value that build_shape reads but that is not stored here cannot make
// two keys differ, so a new size field needs a slot too.
ShapeKey make_key(const Collider& c, const vec3& s) {
    ShapeKey k;
    k.v[0] = s.x, k.v[1] = s.y, k.v[2] = s.z;
    k.v[3] = c.center.x, k.v[4] = c.center.y, k.v[5] = c.center.z;
    k.v[11] = c.is_trigger ? 1.0f : 0.0f;
    switch (c.kind()) {
        case ColliderKind::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            k.v[6] = b.size.x, k.v[7] = b.size.y, k.v[8] = b.size.z;
            break;
        }
        case ColliderKind::Sphere: k.v[6] = static_cast<const SphereCollider&>(c).radius; break;
        case ColliderKind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            k.v[6] = cap.radius, k.v[7] = cap.height, k.v[8] = float(cap.direction);
            break;
        }
        case ColliderKind::Character: {
            auto& cc = static_cast<const CharacterController&>(c);
            k.v[6] = cc.radius, k.v[7] = cc.height;
            break;
        }
        case ColliderKind::Plane:
        case ColliderKind::Mesh: break;
    }
    return k;
}

// One flag covers every message: after the first problem, a different one on the same record stays
// silent as well.
void warn_once(ColliderRec& r, const std::string& text) {
    if (r.warned) return;
    r.warned = true;
    log_error("physics: " + text);
}

namespace {

// Takes the triangles from a named unit shape or from the collider's own arrays. The checks all
// come before any Bullet object is made, so a false return leaves r.shape and r.mesh empty, as
// build_shape had reset them.
bool build_mesh(ColliderRec& r, const MeshCollider& m, const vec3& s) {
    std::vector<vec3> verts;
    std::vector<int> idx;
    if (m.shape == "box") {
        // The three low bits of i choose the side on x, y and z: i = 5 (binary 101) is the corner
        // (0.5, -0.5, 0.5).
        for (int i = 0; i < 8; ++i)
            verts.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
        // Two triangles for each of the six faces, wound so that their right-hand normals point
        // outwards.
        idx = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    } else if (m.shape == "plane") {
        verts = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
        idx = {0, 2, 1, 1, 2, 3};
    } else if (!m.shape.empty()) {
        warn_once(r, "mesh collider on '" + m.game_object().path() + "' names an unknown shape \"" + m.shape +
                         "\" (box or plane); it is ignored");
        return false;
    } else {
        verts = m.vertices;
        idx = m.indices;
    }
    // The loop below reads three indices at a time, so a list of 7 would be read past its end.
    if (idx.empty() || idx.size() % 3 != 0) {
        warn_once(r, "mesh collider on '" + m.game_object().path() +
                         "' needs indices in threes; it is ignored");
        return false;
    }
    for (int i : idx)
        if (i < 0 || size_t(i) >= verts.size()) {
            warn_once(r, "mesh collider on '" + m.game_object().path() + "' has an index out of range (" +
                             std::to_string(i) + "); it is ignored");
            return false;
        }
    auto mesh = std::make_unique<btTriangleMesh>();
    const vec3 off = m.center;
    // The centre is added before scaling, and the scale keeps its sign: x = 0.5 with centre 1 and
    // scale 2 lands at 3, and a negative scale mirrors the mesh.
    for (size_t i = 0; i < idx.size(); i += 3)
        mesh->addTriangle(to_bt((verts[idx[i]] + off) * s), to_bt((verts[idx[i + 1]] + off) * s),
                          to_bt((verts[idx[i + 2]] + off) * s));
    // The Bullet shape only points at the triangle data, so r.mesh must live at least as long as
    // r.shape.
    r.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    r.mesh = std::move(mesh);
    return true;
}

}  // namespace

// Builds r.shape at the collider's current size and scale; false when it cannot be built.
bool build_shape(ColliderRec& r) {
    Collider& c = *r.comp;
    // Stored before the attempt, so after a failure the key still describes the values that
    // failed.
    r.key = make_key(c);
    // The shape goes first because a mesh shape refers to the triangles in r.mesh.
    r.shape.reset();
    r.mesh.reset();
    const vec3 raw = c.transform().lossy_scale();
    const vec3 s = abs3(raw);
    switch (c.kind()) {
        case ColliderKind::Box: {
            // Bullet wants half extents: size 2 at scale 3 gives 3. The floor keeps a box with a
            // zero side from being completely flat.
            vec3 half = abs3(static_cast<BoxCollider&>(c).size) * s * 0.5f;
            half = glm::max(half, vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(to_bt(half));
            // The margin shrinks with the thinnest side so that it never swallows a thin box: a
            // half extent of 0.05 gives 0.01, and from 0.2 upwards it stays at 0.04.
            box->setMargin(std::min(0.04f, 0.2f * std::min(half.x, std::min(half.y, half.z))));
            r.shape = std::move(box);
            break;
        }
        case ColliderKind::Sphere:
            // A sphere cannot become an ellipsoid, so the largest axis scale wins: radius 0.5 at
            // scale (1, 2, 1) gives 1.
            r.shape = std::make_unique<btSphereShape>(
                std::max(1e-4f, std::fabs(static_cast<SphereCollider&>(c).radius) * max3(s)));
            break;
        case ColliderKind::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            // The clamp also keeps s[d] below within the three components.
            const int d = std::clamp(cap.direction, 0, 2);
            const float other = d == 0 ? std::max(s.y, s.z) : d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            const float rad = std::max(1e-4f, std::fabs(cap.radius) * other);
            // Bullet's capsule height leaves out the two round ends: height 2 with radius 0.5
            // gives 1. A height shorter than the two ends gives 0, which is a plain sphere.
            const float cyl = std::max(0.0f, std::fabs(cap.height) * s[d] - 2 * rad);
            if (d == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(rad, cyl);
            else if (d == 2)
                r.shape = std::make_unique<btCapsuleShapeZ>(rad, cyl);
            else
                r.shape = std::make_unique<btCapsuleShape>(rad, cyl);
            break;
        }
        // An endless plane through the local origin facing +y; only its pose places it, and scale
        // does not resize it.
        case ColliderKind::Plane: r.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0); break;
        case ColliderKind::Mesh:
            // Receives the signed scale, unlike the other kinds, which use absolute values.
            if (!build_mesh(r, static_cast<MeshCollider&>(c), raw)) return false;
            break;
        case ColliderKind::Character: {
            auto& cc = static_cast<CharacterController&>(c);
            const float rad = std::max(1e-3f, std::fabs(cc.radius) * std::max(s.x, s.z));
            const float cyl = std::max(0.0f, std::fabs(cc.height) * s.y - 2 * rad);
            r.shape = std::make_unique<btCapsuleShape>(rad, cyl);
            break;
        }
    }
    return true;
}

// World pose of a collider's shape (statics, characters): object pose, centre offset.
btTransform collider_pose(const Collider& c) {
    const Transform& t = c.transform();
    const vec3 off = c.center * t.lossy_scale();
    if (c.kind() == ColliderKind::Mesh) return pose(t.position(), t.rotation());  // centre is baked in
    // A character's capsule stays upright whatever way its object turns, so its centre offset is
    // not rotated either.
    if (c.kind() == ColliderKind::Character) return pose(t.position() + off, quat(1, 0, 0, 0));
    return pose(t.position() + t.rotation() * off, t.rotation());
}

// Pose relative to the body's object.
btTransform local_pose(const Collider& c, const GameObject& body_obj) {
    const Transform& ct = c.transform();
    const Transform& bt = body_obj.transform();
    const vec3 cpos = ct.position() + ct.rotation() * (c.center * ct.lossy_scale());
    const quat inv = glm::inverse(bt.rotation());
    return pose(inv * (cpos - bt.position()), glm::normalize(inv * ct.rotation()));
}

}  // namespace engine::physics_detail
