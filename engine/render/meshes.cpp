/*
 * Builds the geometry of the 3D shapes in code, on two levels. The lower one makes meshes of
 * roughly unit size for a handful of primitives, with fewer segments on the round ones when low
 * detail is asked for. The upper one describes named shapes as lists of posed, coloured primitives
 * and holds no vertices itself, so a caller looks up a shape's parts by name and gets the mesh for
 * each part's primitive separately. Forward is +z and up is +y. Vehicles on wheels, people, trees
 * and buildings stand on y = 0, while aircraft, the diver and the balloon have their origin inside
 * the body.
 */
#include "engine/render/meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::render {

namespace {

// Appends a flat quad as the triangles a-b-c and a-c-d. The corners must run counter-clockwise as
// seen from the side `n` points to, as nothing here checks the winding against the normal. Indices
// start from the current vertex count, so quads can be added to a mesh that already holds
// something.
void add_quad(MeshData& m, vec3 a, vec3 b, vec3 c, vec3 d, vec3 n) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n});
    m.vertices.push_back({b, n});
    m.vertices.push_back({c, n});
    m.vertices.push_back({d, n});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Unit cube centred on the origin. Faces share no corners, which gives 24 vertices rather than 8:
// each corner needs three different normals for the edges to shade hard.
MeshData box() {
    MeshData m;
    const float h = 0.5f;
    // Each face: corners counter-clockwise seen from outside.
    add_quad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    add_quad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    add_quad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    add_quad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    add_quad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    add_quad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

// Unit square in the xz plane, wound and lit for the upper side only.
MeshData plane() {
    MeshData m;
    const float h = 0.5f;
    add_quad(m, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0});
    return m;
}

// A surface of revolution about y from a profile of (radius, height, normal r, normal y).
struct ProfilePoint {
    // The normal need not have unit length; lathe normalises it after turning it about the axis.
    float r, y, nr, ny;
};

// Sweeps the profile around y, one ring of vertices per point, and joins neighbouring rings with
// quads. The points must go from bottom to top, or the triangles face inwards. It appends to `m`
// and leaves both ends open, so a shape needs caps from disc or a profile that closes on the axis.
void lathe(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (size_t i = 0; i < profile.size(); ++i) {
        // One vertex more than there are segments: the last repeats the first position, so the
        // quads need no wrap-around index.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            const ProfilePoint& p = profile[i];
            // The tiny offset keeps normalize from dividing by zero should a profile point come
            // with a zero normal.
            m.vertices.push_back({{p.r * c, p.y, p.r * sn}, glm::normalize(vec3{p.nr * c, p.ny, p.nr * sn} + vec3(1e-9f))});
        }
    }
    // The ring stride must match the inclusive loop above: 14 segments make 15 vertices a ring, so
    // the vertex above index 3 is index 18.
    const auto ring = static_cast<uint32_t>(segments + 1);
    for (uint32_t i = 0; i + 1 < profile.size(); ++i)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t a = base + i * ring + s, b = a + 1, c = a + ring, d = c + 1;
            // Profile runs upwards; this order faces outwards.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
}

// A flat cap as a fan around a centre vertex. It has rim vertices of its own, with a vertical
// normal, so the edge against a lathed side stays sharp. The angles run from +x towards +z, which
// is clockwise seen from above, hence the swapped order for a cap that faces up.
void disc(MeshData& m, float y, float r, bool up, int segments) {
    const auto centre = static_cast<uint32_t>(m.vertices.size());
    const vec3 n{0, up ? 1.0f : -1.0f, 0};
    m.vertices.push_back({{0, y, 0}, n});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{r * std::cos(a), y, r * std::sin(a)}, n});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        const uint32_t a = centre + 1 + s, b = a + 1;
        if (up) m.indices.insert(m.indices.end(), {centre, b, a});
        else m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

// Diameter 1. The profile climbs from pole to pole in equal angles, and on a unit circle the
// normal is the direction itself, so the same cosine and sine serve both. Low detail gives 5 bands
// of 8 quads, or 80 triangles; full detail 9 bands of 14, or 252.
MeshData sphere(bool low) {
    MeshData m;
    std::vector<ProfilePoint> prof;
    const int rings = low ? 5 : 9;
    for (int i = 0; i <= rings; ++i) {
        const float t = -kPi / 2 + kPi * static_cast<float>(i) / rings;
        prof.push_back({0.5f * std::cos(t), 0.5f * std::sin(t), std::cos(t), std::sin(t)});
    }
    lathe(m, prof, low ? 8 : 14);
    return m;
}

// Diameter 1 and height 1, centred on the origin. The side and both caps take the same segment
// count so that their rims meet without gaps.
MeshData cylinder(bool low) {
    MeshData m;
    const int seg = low ? 7 : 14;
    lathe(m, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, seg);
    disc(m, 0.5f, 0.5f, true, seg);
    disc(m, -0.5f, 0.5f, false, seg);
    return m;
}

// Radius 0.5 and 2 units tall, from y = -1 to 1, unlike the cylinder's height of 1. A part's y
// scale is therefore half its length: the aeroplane's 4.0 makes a fuselage 8 long.
MeshData capsule(bool low) {
    MeshData m;
    std::vector<ProfilePoint> prof;
    const int cap = low ? 2 : 4;
    for (int i = 0; i <= cap; ++i) {
        const float t = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / cap;
        prof.push_back({0.5f * std::cos(t), -0.5f + 0.5f * std::sin(t), std::cos(t), std::sin(t)});
    }
    // Starts at the equator again, one unit above the last point of the lower cap. Both points
    // have a level normal, so the band that lathe puts between them is the straight side.
    for (int i = 0; i <= cap; ++i) {
        const float t = (kPi / 2) * static_cast<float>(i) / cap;
        prof.push_back({0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t), std::cos(t), std::sin(t)});
    }
    lathe(m, prof, low ? 7 : 12);
    return m;
}

// The base is on y = 0 and the tip at y = 1, so a part's position places the middle of the base,
// not the middle of the cone.
MeshData cone(bool low) {
    MeshData m;
    // Side normals lean up by the slope (radius 0.5 over height 1).
    const float nr = 1, ny = 0.5f;
    const int seg = low ? 6 : 12;
    lathe(m, {{0.5f, 0, nr, ny}, {0.0005f, 1, nr, ny}}, seg);
    disc(m, 0, 0.5f, false, seg);
    return m;
}

// A ring in the xy plane with its axis along z. The tube's centre line has radius 0.5 and the tube
// 0.08, so the outside measures 1.16 across.
MeshData torus(bool low) {
    MeshData m;
    const int major = low ? 14 : 28, minor = low ? 5 : 8;
    const float R = 0.5f, r = 0.08f;
    for (int i = 0; i <= major; ++i) {
        const float u = 2 * kPi * static_cast<float>(i) / major;
        const vec3 centre{R * std::cos(u), R * std::sin(u), 0};
        const vec3 out{std::cos(u), std::sin(u), 0};
        for (int j = 0; j <= minor; ++j) {
            const float v = 2 * kPi * static_cast<float>(j) / minor;
            const vec3 n = out * std::cos(v) + vec3{0, 0, 1} * std::sin(v);
            m.vertices.push_back({centre + n * r, n});
        }
    }
    // Both loops above repeat their first position at the end, as lathe does. No base offset is
    // needed, because the mesh starts empty.
    const uint32_t ring = minor + 1;
    for (uint32_t i = 0; i < static_cast<uint32_t>(major); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(minor); ++j) {
            const uint32_t a = i * ring + j, b = a + 1, c = a + ring, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

// --- shapes as parts ---------------------------------------------------------------------------

glm::mat4 pose(vec3 at, vec3 scale, vec3 euler = vec3(0)) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    m *= glm::mat4_cast(euler_to_quat(euler));
    return glm::scale(m, scale);
}

// `tinted` and `unlit` are only recorded in the part here; nothing in the pose or the mesh depends
// on them.
ShapePart part(Primitive p, vec3 at, vec3 scale, vec3 euler, vec4 color, bool tinted, bool unlit = false) {
    return ShapePart{p, pose(at, scale, euler), color, tinted, unlit};
}

const vec4 kWhite{1, 1, 1, 1};
const vec4 kGlass{0.12f, 0.2f, 0.3f, 1};
const vec4 kTyre{0.08f, 0.08f, 0.09f, 1};
const vec4 kHub{0.62f, 0.64f, 0.68f, 1};
const vec4 kDark{0.18f, 0.19f, 0.21f, 1};
const vec4 kSkin{0.93f, 0.75f, 0.6f, 1};

// Lying along z: primitives that run along y, turned nose-up by a pitch of 90 degrees.
const vec3 kAlongZ{90, 0, 0};
// Axle along x.
const vec3 kAlongX{0, 0, 90};

// The cylinder's y axis becomes the axle, so `width` goes into the y scale. The hub is 4% wider
// than the tyre and so shows on both sides: at a width of 0.3 it stands out by 0.006 each way.
void add_wheel(std::vector<ShapePart>& v, vec3 at, float diameter, float width) {
    v.push_back(part(Primitive::Cylinder, at, {diameter, width, diameter}, kAlongX, kTyre, false));
    v.push_back(part(Primitive::Cylinder, at, {diameter * 0.55f, width * 1.04f, diameter * 0.55f}, kAlongX, kHub, false));
}

// The fuselage runs from z = -4 to 4 and the wings span 10 along x. The red marks are slightly
// thicker than the surface they cover, 0.18 against 0.16 on the wings, because faces in one plane
// would flicker. The main wheels reach down to y = -1.2 and the tail wheel to -0.7.
std::vector<ShapePart> aeroplane() {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Capsule, {0, 0, 0}, {1.2f, 4.0f, 1.2f}, kAlongZ, kWhite, true));
    v.push_back(part(Primitive::Box, {0, -0.15f, 0.6f}, {10, 0.16f, 1.7f}, {}, {0.92f, 0.92f, 0.92f, 1}, true));
    v.push_back(part(Primitive::Box, {0, 0.2f, -3.4f}, {3.6f, 0.12f, 0.9f}, {}, {0.92f, 0.92f, 0.92f, 1}, true));
    v.push_back(part(Primitive::Box, {0, 0.95f, -3.45f}, {0.12f, 1.5f, 1.0f}, {}, {0.85f, 0.85f, 0.85f, 1}, true));
    v.push_back(part(Primitive::Sphere, {0, 0.45f, 1.4f}, {0.8f, 0.7f, 1.6f}, {}, kGlass, false));
    v.push_back(part(Primitive::Cone, {0, 0, 3.95f}, {0.5f, 0.5f, 0.5f}, kAlongZ, kDark, false));
    v.push_back(part(Primitive::Box, {0, 0, 4.25f}, {0.16f, 2.6f, 0.06f}, {}, kDark, false));
    // Wing tips and tail stripes.
    v.push_back(part(Primitive::Box, {4.8f, -0.15f, 0.6f}, {0.4f, 0.18f, 1.72f}, {}, {0.85f, 0.15f, 0.12f, 1}, false));
    v.push_back(part(Primitive::Box, {-4.8f, -0.15f, 0.6f}, {0.4f, 0.18f, 1.72f}, {}, {0.85f, 0.15f, 0.12f, 1}, false));
    v.push_back(part(Primitive::Box, {0, 1.45f, -3.5f}, {0.14f, 0.4f, 0.9f}, {}, {0.85f, 0.15f, 0.12f, 1}, false));
    add_wheel(v, {1.0f, -0.95f, 1.0f}, 0.5f, 0.2f);
    add_wheel(v, {-1.0f, -0.95f, 1.0f}, 0.5f, 0.2f);
    add_wheel(v, {0, -0.55f, -3.0f}, 0.3f, 0.12f);
    v.push_back(part(Primitive::Box, {1.0f, -0.6f, 1.0f}, {0.08f, 0.6f, 0.08f}, {}, kDark, false));
    v.push_back(part(Primitive::Box, {-1.0f, -0.6f, 1.0f}, {0.08f, 0.6f, 0.08f}, {}, kDark, false));
    return v;
}

// The tail boom covers z = -5.7 to -0.7 and so runs 0.3 into the body, which ends at z = -1. The
// two rotor bars are fixed parts of the shape: one is long in x, the other in z, and the same 20
// degree yaw on both keeps them at right angles.
std::vector<ShapePart> helicopter() {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Sphere, {0, 0, 1}, {2.4f, 2.3f, 4.0f}, {}, kWhite, true));
    v.push_back(part(Primitive::Sphere, {0, 0.35f, 2.2f}, {1.9f, 1.4f, 1.8f}, {}, kGlass, false));
    v.push_back(part(Primitive::Cylinder, {0, 0.35f, -3.2f}, {0.45f, 5.0f, 0.45f}, kAlongZ, kWhite, true));
    v.push_back(part(Primitive::Box, {0, 1.0f, -5.6f}, {0.12f, 1.5f, 0.9f}, {}, kWhite, true));
    v.push_back(part(Primitive::Box, {0.3f, 1.0f, -5.7f}, {0.05f, 1.8f, 0.18f}, {}, kDark, false));
    v.push_back(part(Primitive::Cylinder, {0, 1.45f, 0.8f}, {0.3f, 0.6f, 0.3f}, {}, kDark, false));
    v.push_back(part(Primitive::Box, {0, 1.78f, 0.8f}, {10, 0.05f, 0.35f}, {0, 20, 0}, kDark, false));
    v.push_back(part(Primitive::Box, {0, 1.78f, 0.8f}, {0.35f, 0.05f, 10}, {0, 20, 0}, kDark, false));
    for (float x : {-0.95f, 0.95f}) {
        v.push_back(part(Primitive::Box, {x, -1.55f, 0.9f}, {0.12f, 0.12f, 3.8f}, {}, kDark, false));
        v.push_back(part(Primitive::Box, {x, -1.2f, 0.2f}, {0.1f, 0.7f, 0.1f}, {}, kDark, false));
        v.push_back(part(Primitive::Box, {x, -1.2f, 1.8f}, {0.1f, 0.7f, 0.1f}, {}, kDark, false));
    }
    return v;
}

std::vector<ShapePart> car(bool wheels) {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Box, {0, 0.6f, 0}, {1.8f, 0.6f, 4.2f}, {}, kWhite, true));
    v.push_back(part(Primitive::Box, {0, 1.15f, -0.25f}, {1.6f, 0.55f, 2.2f}, {}, {0.93f, 0.93f, 0.93f, 1}, true));
    // One glass box stands for all the windows: 0.02 wider than the cabin on each side, but lower
    // than it, so the cabin shows above as a roof and below as a sill.
    v.push_back(part(Primitive::Box, {0, 1.17f, -0.25f}, {1.64f, 0.36f, 2.24f}, {}, kGlass, false));
    v.push_back(part(Primitive::Box, {0.6f, 0.65f, 2.1f}, {0.35f, 0.14f, 0.04f}, {}, {1, 0.95f, 0.7f, 1}, false, true));
    v.push_back(part(Primitive::Box, {-0.6f, 0.65f, 2.1f}, {0.35f, 0.14f, 0.04f}, {}, {1, 0.95f, 0.7f, 1}, false, true));
    v.push_back(part(Primitive::Box, {0.6f, 0.7f, -2.1f}, {0.3f, 0.12f, 0.04f}, {}, {0.9f, 0.1f, 0.08f, 1}, false, true));
    v.push_back(part(Primitive::Box, {-0.6f, 0.7f, -2.1f}, {0.3f, 0.12f, 0.04f}, {}, {0.9f, 0.1f, 0.08f, 1}, false, true));
    if (wheels)
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.35f, 1.35f}) add_wheel(v, {x, 0.35f, z}, 0.7f, 0.3f);
    return v;
}

// Only the cab takes the tint; chassis and cargo box keep their colours. The cargo box ends at z =
// 1.85 and the cab begins at 1.9, which leaves a narrow gap between them.
std::vector<ShapePart> truck(bool wheels) {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Box, {0, 0.75f, 0}, {2.2f, 0.4f, 7.8f}, {}, kDark, false));
    v.push_back(part(Primitive::Box, {0, 1.75f, 2.9f}, {2.4f, 2.2f, 2.0f}, {}, kWhite, true));
    v.push_back(part(Primitive::Box, {0, 2.3f, 2.9f}, {2.44f, 0.8f, 2.04f}, {}, kGlass, false));
    v.push_back(part(Primitive::Box, {0, 2.25f, -0.95f}, {2.5f, 2.7f, 5.6f}, {}, {0.9f, 0.9f, 0.88f, 1}, false));
    v.push_back(part(Primitive::Box, {0.8f, 1.0f, 3.92f}, {0.4f, 0.2f, 0.04f}, {}, {1, 0.95f, 0.7f, 1}, false, true));
    v.push_back(part(Primitive::Box, {-0.8f, 1.0f, 3.92f}, {0.4f, 0.2f, 0.04f}, {}, {1, 0.95f, 0.7f, 1}, false, true));
    if (wheels)
        for (float x : {-1.1f, 1.1f})
            for (float z : {2.6f, -1.6f, -2.8f}) add_wheel(v, {x, 0.5f, z}, 1.0f, 0.4f);
    return v;
}

// The parts are stacked by their numbers: the deck's top is at y = 1.7, where both the cabin and
// the mast begin, and the sail starts at the cabin roof, y = 2.7. The sail's front edge, z = 0.9,
// just meets the mast.
std::vector<ShapePart> yacht() {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Sphere, {0, 0.6f, 0}, {4.0f, 2.4f, 14.0f}, {}, kWhite, true));
    v.push_back(part(Primitive::Box, {0, 1.62f, -0.4f}, {3.0f, 0.16f, 9.5f}, {}, {0.62f, 0.46f, 0.3f, 1}, false));
    v.push_back(part(Primitive::Box, {0, 2.2f, -1.5f}, {2.2f, 1.0f, 3.6f}, {}, {0.96f, 0.96f, 0.96f, 1}, false));
    v.push_back(part(Primitive::Box, {0, 2.3f, -1.5f}, {2.24f, 0.35f, 3.64f}, {}, kGlass, false));
    v.push_back(part(Primitive::Cylinder, {0, 7.7f, 1.0f}, {0.2f, 12.0f, 0.2f}, {}, kHub, false));
    v.push_back(part(Primitive::Box, {0, 7.2f, -1.0f}, {0.05f, 9.0f, 3.8f}, {}, {0.98f, 0.98f, 0.96f, 1}, false));
    return v;
}

std::vector<ShapePart> diver() {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Capsule, {0, 0, 0}, {0.45f, 0.65f, 0.35f}, kAlongZ, kWhite, true));
    v.push_back(part(Primitive::Sphere, {0, 0.05f, 0.82f}, {0.28f, 0.28f, 0.28f}, {}, kSkin, false));
    v.push_back(part(Primitive::Box, {0, 0.09f, 0.96f}, {0.24f, 0.11f, 0.05f}, {}, kGlass, false));
    v.push_back(part(Primitive::Cylinder, {0, 0.25f, 0}, {0.24f, 0.6f, 0.24f}, kAlongZ, {0.95f, 0.8f, 0.1f, 1}, false));
    v.push_back(part(Primitive::Box, {0.12f, 0, -0.95f}, {0.22f, 0.03f, 0.4f}, {}, kTyre, false));
    v.push_back(part(Primitive::Box, {-0.12f, 0, -0.95f}, {0.22f, 0.03f, 0.4f}, {}, kTyre, false));
    return v;
}

// About 1.8 tall with the feet on y = 0. The tint colours the torso and arms, like clothing; skin
// and legs stay as they are.
std::vector<ShapePart> person() {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Cylinder, {0.1f, 0.43f, 0}, {0.16f, 0.86f, 0.16f}, {}, {0.2f, 0.25f, 0.45f, 1}, false));
    v.push_back(part(Primitive::Cylinder, {-0.1f, 0.43f, 0}, {0.16f, 0.86f, 0.16f}, {}, {0.2f, 0.25f, 0.45f, 1}, false));
    v.push_back(part(Primitive::Capsule, {0, 1.2f, 0}, {0.44f, 0.3f, 0.28f}, {}, kWhite, true));
    v.push_back(part(Primitive::Cylinder, {0.3f, 1.15f, 0}, {0.1f, 0.62f, 0.1f}, {0, 0, 8}, kWhite, true));
    v.push_back(part(Primitive::Cylinder, {-0.3f, 1.15f, 0}, {0.1f, 0.62f, 0.1f}, {0, 0, -8}, kWhite, true));
    v.push_back(part(Primitive::Sphere, {0, 1.66f, 0}, {0.25f, 0.27f, 0.25f}, {}, kSkin, false));
    return v;
}

// A cone's origin is its base, so the foliage begins at y = 2.0 and 3.4. The lower cone ends at
// 5.0, which hides the base of the upper one inside it, and the top is at 6.0.
std::vector<ShapePart> tree() {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Cylinder, {0, 1.2f, 0}, {0.4f, 2.4f, 0.4f}, {}, {0.45f, 0.3f, 0.18f, 1}, false));
    v.push_back(part(Primitive::Cone, {0, 2.0f, 0}, {3.0f, 3.0f, 3.0f}, {}, {0.2f, 0.5f, 0.22f, 1}, true));
    v.push_back(part(Primitive::Cone, {0, 3.4f, 0}, {2.2f, 2.6f, 2.2f}, {}, {0.24f, 0.56f, 0.25f, 1}, true));
    return v;
}

std::vector<ShapePart> building() {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Box, {0, 0.5f, 0}, {1, 1, 1}, {}, {0.86f, 0.84f, 0.8f, 1}, true));
    for (float y : {0.18f, 0.36f, 0.54f, 0.72f, 0.9f})
        v.push_back(part(Primitive::Box, {0, y, 0}, {1.01f, 0.07f, 1.01f}, {}, kGlass, false));
    v.push_back(part(Primitive::Box, {0, 1.0f, 0}, {1.02f, 0.02f, 1.02f}, {}, {0.4f, 0.4f, 0.42f, 1}, false));
    return v;
}

std::vector<ShapePart> rock() {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Sphere, {0, 0, 0}, {1.0f, 0.7f, 0.9f}, {10, 20, 5}, {0.55f, 0.53f, 0.5f, 1}, true));
    v.push_back(part(Primitive::Sphere, {0.28f, 0.12f, 0.2f}, {0.6f, 0.5f, 0.65f}, {-15, 50, 0}, {0.5f, 0.49f, 0.46f, 1}, true));
    v.push_back(part(Primitive::Sphere, {-0.25f, 0.05f, -0.2f}, {0.55f, 0.45f, 0.5f}, {0, -30, 12}, {0.6f, 0.58f, 0.55f, 1}, true));
    return v;
}

// The origin is the middle of the balloon. The string hangs from y = -0.65, inside the small cone,
// down to -1.85.
std::vector<ShapePart> balloon() {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Sphere, {0, 0, 0}, {1, 1.12f, 1}, {}, kWhite, true));
    v.push_back(part(Primitive::Cone, {0, -0.62f, 0}, {0.12f, 0.1f, 0.12f}, {180, 0, 0}, kWhite, true));
    v.push_back(part(Primitive::Cylinder, {0, -1.25f, 0}, {0.015f, 1.2f, 0.015f}, {}, {0.9f, 0.9f, 0.9f, 1}, false));
    return v;
}

// A strip of 1 by 1, with its markings placed as fractions of the width (x) and length (z), so
// they stretch with the instance's scale.
std::vector<ShapePart> runway() {
    std::vector<ShapePart> v;
    // Raised a little so the ground beneath never shows through.
    v.push_back(part(Primitive::Box, {0, 0.02f, 0}, {1, 0.04f, 1}, {}, {0.25f, 0.25f, 0.27f, 1}, true));
    const vec4 paint{0.95f, 0.95f, 0.92f, 1};
    for (int i = 0; i < 12; ++i) {
        // Spreads the dashes evenly with both ends included: i = 0 gives -0.42, i = 11 gives 0.42,
        // and the step is about 0.076 for a dash 0.035 long. Dividing by 12 would leave the row
        // off centre.
        const float z = -0.42f + 0.84f * static_cast<float>(i) / 11.0f;
        v.push_back(part(Primitive::Box, {0, 0.0405f, z}, {0.02f, 0.001f, 0.035f}, {}, paint, false));
    }
    v.push_back(part(Primitive::Box, {0.46f, 0.0405f, 0}, {0.012f, 0.001f, 1}, {}, paint, false));
    v.push_back(part(Primitive::Box, {-0.46f, 0.0405f, 0}, {0.012f, 0.001f, 1}, {}, paint, false));
    // A row of eight bars across each end. They cover 0.47 to 0.49 of the length, clear of the
    // last centre dash, which stops at 0.4375.
    for (float end : {-0.48f, 0.48f})
        for (int i = 0; i < 8; ++i) {
            const float x = -0.38f + 0.76f * static_cast<float>(i) / 7.0f;
            v.push_back(part(Primitive::Box, {x, 0.0405f, end}, {0.05f, 0.001f, 0.02f}, {}, paint, false));
        }
    return v;
}

// A gate one unit wide and high. The panel under the beam is 0.84 wide, exactly the space between
// the posts, and is unlit and untinted, so it keeps its white whatever the tint.
std::vector<ShapePart> checkpoint() {
    std::vector<ShapePart> v;
    v.push_back(part(Primitive::Box, {0.46f, 0.5f, 0}, {0.08f, 1, 0.08f}, {}, kWhite, true));
    v.push_back(part(Primitive::Box, {-0.46f, 0.5f, 0}, {0.08f, 1, 0.08f}, {}, kWhite, true));
    v.push_back(part(Primitive::Box, {0, 0.95f, 0}, {1, 0.1f, 0.08f}, {}, kWhite, true));
    v.push_back(part(Primitive::Box, {0, 0.8f, 0}, {0.84f, 0.14f, 0.02f}, {}, {1, 1, 1, 1}, false, true));
    return v;
}

// Has the same proportions as the truck's own wheels, diameter 1.0 and width 0.4, and is centred
// on its axle.
std::vector<ShapePart> wheel() {
    std::vector<ShapePart> v;
    add_wheel(v, {0, 0, 0}, 1.0f, 0.4f);
    return v;
}

// White with the tint on, so the part shows the plain tint colour.
std::vector<ShapePart> single(Primitive p) { return {ShapePart{p, glm::mat4(1.0f), kWhite, true, false}}; }

}  // namespace

// Makes a new mesh on each call. Box and plane ignore `low_detail`, having nothing to reduce;
// Count, or a value outside the enum, gives an empty mesh.
MeshData make_primitive(Primitive p, bool low_detail) {
    switch (p) {
        case Primitive::Box: return box();
        case Primitive::Plane: return plane();
        case Primitive::Sphere: return sphere(low_detail);
        case Primitive::Cylinder: return cylinder(low_detail);
        case Primitive::Capsule: return capsule(low_detail);
        case Primitive::Cone: return cone(low_detail);
        case Primitive::Torus: return torus(low_detail);
        case Primitive::Count: break;
    }
    return {};
}

float shape_radius(const std::vector<ShapePart>& parts) {
    float r = 0;
    for (const ShapePart& p : parts) {
        // The first three columns hold the rotation times the scale, so their lengths are the
        // scale along each axis whatever the turn. The fourth column is the part's position.
        const float scale = std::max({glm::length(vec3(p.local[0])), glm::length(vec3(p.local[1])), glm::length(vec3(p.local[2]))});
        r = std::max(r, glm::length(vec3(p.local[3])) + scale * 0.87f);
    }
    return r;
}

// Null for an unknown name, so callers must check. The table is built once, on the first call, and
// never changes afterwards; the pointer stays valid until the program ends and may be kept.
const std::vector<ShapePart>* shape_parts(std::string_view shape) {
    // std::less<> allows a lookup by string_view without making a std::string for each call.
    static const std::map<std::string, std::vector<ShapePart>, std::less<>> table = {
        {"box", single(Primitive::Box)},
        {"plane", single(Primitive::Plane)},
        {"sphere", single(Primitive::Sphere)},
        {"cylinder", single(Primitive::Cylinder)},
        {"capsule", single(Primitive::Capsule)},
        {"cone", single(Primitive::Cone)},
        {"torus", single(Primitive::Torus)},
        {"wheel", wheel()},
        {"aeroplane", aeroplane()},
        {"helicopter", helicopter()},
        {"car", car(true)},
        {"car_body", car(false)},
        {"truck", truck(true)},
        {"truck_body", truck(false)},
        {"yacht", yacht()},
        {"diver", diver()},
        {"person", person()},
        {"tree", tree()},
        {"building", building()},
        {"rock", rock()},
        {"balloon", balloon()},
        {"runway", runway()},
        {"checkpoint", checkpoint()},
    };
    auto it = table.find(shape);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace engine::render
