#include "engine/render/scene_renderer.h"

#include "engine/look/ghost_look.h"

#include <string>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/fx/camera.h"
#include "engine/fx/particle_system.h"
#include "engine/look/environment.h"
#include "engine/look/mesh_renderer.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/gl.h"
#include "engine/render/meshes.h"
#include "engine/render/picture_hash.h"

namespace engine::render {

namespace {

// What both mesh programs read: a mesh's vertices and, per instance, its model matrix and
// colour (the layout the instance buffer is made with).
const char* kInstancedInputs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_m0;
layout(location = 3) in vec4 i_m1;
layout(location = 4) in vec4 i_m2;
layout(location = 5) in vec4 i_m3;
layout(location = 6) in vec4 i_color;  // alpha below 0: unlit (its size is the real alpha)
uniform mat4 u_view_proj;
)";

// Near curved parts large on screen: light and fog per pixel. The software renderer shades vertices
// on one thread and pixels on all of them, so this vertex stage does as little as it can.
const std::string kMeshVS = std::string(kInstancedInputs) + R"(out vec3 v_world;
out vec3 v_normal;
flat out vec4 v_color;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = mat3(m) * a_normal;
    v_color = i_color;
    gl_Position = u_view_proj * w;
}
)";

const char* kMeshFS = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
flat in vec4 v_color;
uniform vec3 u_camera;
uniform vec3 u_to_light;
uniform vec3 u_light;
uniform vec3 u_ambient;
uniform vec3 u_fog;
uniform vec2 u_fog_range;
out vec4 o_color;
void main() {
    vec3 to_eye = u_camera - v_world;
    float dist = length(to_eye);
    vec3 lit = v_color.rgb;
    if (v_color.a >= 0.0) {
        vec3 n = normalize(v_normal);
        // Two-sided: a plane seen from below is lit as from above.
        float facing = dot(n, to_eye) / dist;
        if (facing < 0.0) { n = -n; facing = -facing; }
        float d = max(dot(n, u_to_light), 0.0);
        float rim = 1.0 - facing;
        lit = v_color.rgb * (u_ambient * (0.8 + 0.2 * n.y) + u_light * d) + vec3(rim * rim * rim * 0.12);
    }
    float f = clamp((dist - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
    o_color = vec4(mix(lit, u_fog, f), abs(v_color.a));
}
)";

// Lit and fogged per vertex: for tiles of large flat parts and for parts small on screen,
// where the pixels only take the colour the vertices worked out.
const std::string kVertexLitVS = std::string(kInstancedInputs) + R"(uniform vec3 u_camera;
uniform vec3 u_to_light;
uniform vec3 u_light;
uniform vec3 u_ambient;
uniform vec3 u_fog;
uniform vec2 u_fog_range;
out vec4 v_color;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    vec3 to_eye = u_camera - w.xyz;
    float dist = max(length(to_eye), 1e-4);
    vec3 lit = i_color.rgb;
    if (i_color.a >= 0.0) {
        vec3 n = normalize(mat3(m) * a_normal);
        float facing = dot(n, to_eye) / dist;
        if (facing < 0.0) { n = -n; facing = -facing; }
        float d = max(dot(n, u_to_light), 0.0);
        float rim = 1.0 - facing;
        lit = i_color.rgb * (u_ambient * (0.8 + 0.2 * n.y) + u_light * d) + vec3(rim * rim * rim * 0.12);
    }
    float f = clamp((dist - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
    v_color = vec4(mix(lit, u_fog, f), abs(i_color.a));
    gl_Position = u_view_proj * w;
}
)";

const char* kVertexLitFS = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// The sky: a dome about the camera, its colour worked out at the vertices (its rings are
// spaced so the gradient's curve survives being drawn in straight pieces), then the sun's
// glow and disc added over it from rings about the sun. Both sit at the far plane and are
// drawn after the solid things, so they only shade what those left open.
const char* kSkyVS = R"(#version 330 core
layout(location = 0) in vec3 a_dir;     // the dome's own; about +z for the sun's rings
layout(location = 1) in float a_glow;   // the sun's light added at this vertex
uniform mat4 u_rot_view_proj;            // view and projection without the camera's place
uniform mat3 u_basis;                    // the rings' +z to the sun, identity for the dome
uniform float u_sun;                     // 0 for the dome, 1 for the sun's rings
uniform vec3 u_sky;
uniform vec3 u_horizon;
uniform vec3 u_light;
out vec3 v_color;
void main() {
    vec3 dir = u_basis * a_dir;
    vec3 dome = mix(u_horizon, u_sky, sqrt(clamp(dir.y, 0.0, 1.0)));
    v_color = mix(dome, u_light * a_glow, u_sun);
    gl_Position = (u_rot_view_proj * vec4(dir, 1.0)).xyww;
}
)";

const char* kSkyFS = R"(#version 330 core
in vec3 v_color;
out vec4 o_color;
void main() { o_color = vec4(v_color, 1.0); }
)";

const char* kParticleVS = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_pos_size;
layout(location = 2) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
    vec3 w = i_pos_size.xyz + (u_right * a_corner.x + u_up * a_corner.y) * i_pos_size.w * 0.5;
    v_uv = a_corner;
    v_color = i_color;
    v_world = w;
    gl_Position = u_view_proj * vec4(w, 1.0);
}
)";

const char* kParticleFS = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
uniform vec3 u_camera;
uniform vec3 u_fog;
uniform vec2 u_fog_range;
out vec4 o_color;
void main() {
    float r = length(v_uv);
    if (r > 1.0) discard;
    float a = v_color.a * (1.0 - smoothstep(0.45, 1.0, r));
    float dist = length(v_world - u_camera);
    float f = clamp((dist - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
    o_color = vec4(mix(v_color.rgb, u_fog, f), a);
}
)";

struct Instance {
    float m[16];
    float color[4];  // alpha negated for unlit parts
};
static_assert(sizeof(Instance) == 20 * sizeof(float));

struct GpuMesh {
    GlVertexArray vao;
    GlBuffer vbo, ibo;
    GLsizei index_count = 0;
    bool two_sided = false;
};

// Each primitive in two forms: full, and with fewer segments for far away.
constexpr size_t kMeshCount = static_cast<size_t>(Primitive::Count) * 2;
size_t mesh_index(Primitive p, bool low) { return static_cast<size_t>(p) * 2 + (low ? 1 : 0); }

// Which program lights a part.
enum Shading : size_t { kPerPixel = 0, kPerVertex = 1, kShadingCount = 2 };

struct Transparent {
    size_t mesh;
    Shading shading;
    Instance inst;
    float dist;
};

vec3 rgb(const vec4& c) { return vec3(c); }

// A flat part is cut into tiles no wider than this share of their distance from the camera,
// so light and fog worked out at the tiles' corners read as they would per pixel.
constexpr float kTileShare = 0.6f;
constexpr float kMinTile = 3.0f;  // metres
constexpr int kMaxTileDepth = 16;
// Shapes smaller on screen than this (radius in pixels) take the coarse meshes and are lit
// per vertex: at that size both look the same.
constexpr float kSmallPixels = 80;

// Plane tiles sorted by their plane's distance from the camera (to the centimetre, so the
// tiles of one plane share it), then by their own.
void plane_order(std::vector<Instance>& batch, vec3 cam, std::vector<std::pair<std::pair<std::int64_t, float>, Instance>>& keys) {
    keys.clear();
    keys.reserve(batch.size());
    for (const Instance& in : batch) {
        const vec3 normal{in.m[4], in.m[5], in.m[6]}, at{in.m[12], in.m[13], in.m[14]};
        const float len = glm::length(normal);
        const float gap = len > 0 ? std::abs(glm::dot(normal, cam - at)) / len : 0.0f;
        keys.push_back({{std::llround(static_cast<double>(gap) * 100.0), glm::dot(at - cam, at - cam)}, in});
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keys.size(); ++i) batch[i] = keys[i].second;
}

struct SkyMesh {
    GlVertexArray vao;
    GlBuffer vbo, ibo;
    GLsizei dome_count = 0, sun_first = 0, sun_count = 0;
};

struct SkyVertex {
    vec3 dir;
    float glow;
};

// Rings of a dome (latitude by the gradient's sqrt spacing) and rings about the sun.
void make_sky(std::vector<SkyVertex>& v, std::vector<uint32_t>& idx, GLsizei& dome_count, GLsizei& sun_first,
              GLsizei& sun_count) {
    auto rings = [&](const std::vector<std::pair<float, float>>& ring, int segments, bool about_z) {
        // ring: (angle from the axis in radians, glow)
        const auto base = static_cast<uint32_t>(v.size());
        for (const auto& [theta, glow] : ring)
            for (int k = 0; k <= segments; ++k) {
                const float phi = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
                const float r = std::sin(theta), a = std::cos(theta);
                const vec3 d = about_z ? vec3(r * std::cos(phi), r * std::sin(phi), a) : vec3(r * std::cos(phi), a, r * std::sin(phi));
                v.push_back({d, glow});
            }
        const auto row = static_cast<uint32_t>(segments + 1);
        for (uint32_t i = 0; i + 1 < ring.size(); ++i)
            for (uint32_t k = 0; k < static_cast<uint32_t>(segments); ++k) {
                const uint32_t a = base + i * row + k, b = a + 1, c = a + row, d = c + 1;
                idx.insert(idx.end(), {a, c, b, b, c, d});
            }
    };
    // The dome from the zenith down to the horizon: sqrt(height) in equal steps. Below the
    // horizon the sky is the horizon's colour, which the frame is cleared to: no dome there,
    // so the pixels under the horizon are not rasterised a second time.
    std::vector<std::pair<float, float>> dome;
    for (int k = 10; k >= 0; --k) {
        const float y = static_cast<float>(k * k) / 100.0f;
        dome.push_back({std::acos(y), 0.0f});
    }
    rings(dome, 32, false);
    dome_count = static_cast<GLsizei>(idx.size());
    sun_first = dome_count;
    // The glow falls off as cos^16 of the angle from the sun, to nothing by 37 degrees; the
    // disc is 1.8 degrees across its radius, with a hard edge.
    std::vector<std::pair<float, float>> sun;
    auto glow_at = [](float theta) {
        const float c = std::cos(theta);
        return c > 0.8f ? std::pow(c, 16.0f) * 0.15f : 0.0f;
    };
    const float disc = std::acos(0.9995f);
    sun.push_back({0.0f, glow_at(0) + 1.2f});
    sun.push_back({disc * 0.995f, glow_at(disc) + 1.2f});
    sun.push_back({disc * 1.005f, glow_at(disc)});
    for (float deg : {4.0f, 7.0f, 10.0f, 13.0f, 16.0f, 20.0f, 24.0f, 29.0f, 33.0f, 36.87f}) {
        const float t = deg * kDeg2Rad;
        sun.push_back({t, glow_at(t)});
    }
    sun.back().second = 0.0f;
    rings(sun, 40, true);
    sun_count = static_cast<GLsizei>(idx.size()) - sun_first;
}

}  // namespace

struct SceneRenderer::Impl {
    GlProgram mesh_prog[kShadingCount], sky_prog, particle_prog;
    std::array<GpuMesh, kMeshCount> meshes;
    GlBuffer instance_buf;
    SkyMesh sky;
    GlVertexArray particle_vao;
    GlBuffer particle_quad, particle_buf;
    std::array<std::array<std::vector<Instance>, kMeshCount>, kShadingCount> batches;
    std::vector<Transparent> transparent;
    std::vector<Instance> run;  // see-through neighbours drawn in one call
    std::vector<std::pair<std::pair<std::int64_t, float>, Instance>> plane_keys;  // see plane_order
    std::vector<float> particle_data;
    std::vector<MeshRenderer*> renderers;
    std::vector<ParticleSystem*> particles;
    SceneStats stats;

    // Uniform locations, per mesh program.
    struct MeshUniforms {
        GLint view_proj = -1, camera = -1, to_light = -1, light = -1, ambient = -1, fog = -1, fog_range = -1;
    } mu[kShadingCount];
    GLint s_rot_view_proj = -1, s_basis = -1, s_sun = -1, s_sky = -1, s_horizon = -1, s_light = -1;
    GLint p_view_proj = -1, p_right = -1, p_up = -1, p_camera = -1, p_fog = -1, p_fog_range = -1;

    // This frame's view, for culling and tiling.
    vec4 planes[6];
    vec3 cam_pos{0};
    float fog_end = 0;

    // What prepare() worked out for issue().
    int width = 0, height = 0;
    bool no_camera = true;
    glm::mat4 view{1}, proj{1}, view_proj{1}, cam_world{1};
    vec4 sky_color{0}, fog{0};
    float fog_start = 0;
    vec3 to_light{0, 1, 0}, light_color{1}, ambient{0};
    std::uint64_t picture = 0;

    bool visible(const vec3& c, float radius) const {
        for (const vec4& p : planes)
            if (glm::dot(vec3(p), c) + p.w < -radius) return false;
        return glm::length(c - cam_pos) - radius < fog_end;
    }

    void bind_instance_attribs(size_t byte_offset) {
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        for (int i = 0; i < 5; ++i) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(byte_offset + sizeof(float) * 4 * i));
            glVertexAttribDivisor(2 + i, 1);
        }
    }

    void add_instance(size_t mesh, Shading shading, const glm::mat4& m, const vec4& color, bool unlit) {
        Instance in;
        std::copy_n(glm::value_ptr(m), 16, in.m);
        std::copy_n(glm::value_ptr(color), 4, in.color);
        // A fully clear unlit part keeps its sign through a hair of alpha.
        if (unlit) in.color[3] = -std::max(in.color[3], 1e-4f);
        if (color.w < 0.999f) {
            transparent.push_back({mesh, shading, in, glm::length(vec3(m[3]) - cam_pos)});
        } else {
            batches[shading][mesh].push_back(in);
        }
    }

    // A flat part (a plane, or a box much thinner than it is wide) in tiles over its x-z
    // square, smaller near the camera; tiles out of view are left out.
    void add_tiles(Primitive prim, const glm::mat4& m, const vec4& color, bool unlit, vec2 lo, vec2 hi, int depth) {
        const vec2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
        const vec3 centre = vec3(m * vec4(c.x, 0, c.y, 1));
        const vec3 hx = vec3(m[0]) * half.x, hz = vec3(m[2]) * half.y, hy = vec3(m[1]) * (prim == Primitive::Box ? 0.5f : 0.0f);
        const float radius = glm::length(glm::abs(hx) + glm::abs(hy) + glm::abs(hz));
        if (!visible(centre, radius)) return;
        const float near = std::max(glm::length(centre - cam_pos) - radius, 0.0f);
        const float limit = std::max(kMinTile, kTileShare * near);
        const bool split_x = depth < kMaxTileDepth && 2 * glm::length(hx) > limit;
        const bool split_z = depth < kMaxTileDepth && 2 * glm::length(hz) > limit;
        if (!split_x && !split_z) {
            // A hair larger than its share: where a large tile meets two smaller ones, no
            // pixel falls through the seam.
            glm::mat4 t = glm::translate(m, vec3(c.x, 0, c.y));
            t = glm::scale(t, vec3((hi.x - lo.x) * 1.002f, 1, (hi.y - lo.y) * 1.002f));
            add_instance(mesh_index(prim, false), kPerVertex, t, color, unlit);
            return;
        }
        const float xs[3] = {lo.x, split_x ? c.x : hi.x, hi.x};
        const float zs[3] = {lo.y, split_z ? c.y : hi.y, hi.y};
        for (int i = 0; i < (split_x ? 2 : 1); ++i)
            for (int j = 0; j < (split_z ? 2 : 1); ++j)
                add_tiles(prim, m, color, unlit, {xs[i], zs[j]}, {split_x ? xs[i + 1] : hi.x, split_z ? zs[j + 1] : hi.y},
                          depth + 1);
    }

    void use_mesh_program(Shading sh) { glUseProgram(mesh_prog[sh].get()); }

    // The programs are built when first drawn with, not before the first frame: a screen
    // with no 3D view (the first ones) never waits for them. A program that will not build
    // is said once, and what needs it is not drawn.
    enum class Built { NotYet, Yes, Failed };
    Built meshes_built = Built::NotYet, particles_built = Built::NotYet;

    static GLint loc(const GlProgram& p, const char* n) { return glGetUniformLocation(p.get(), n); }

    bool mesh_programs() {
        if (meshes_built == Built::NotYet) {
            std::string error;
            mesh_prog[kPerPixel] = build_program(kMeshVS.c_str(), kMeshFS, error);
            if (mesh_prog[kPerPixel]) mesh_prog[kPerVertex] = build_program(kVertexLitVS.c_str(), kVertexLitFS, error);
            if (mesh_prog[kPerVertex]) sky_prog = build_program(kSkyVS, kSkyFS, error);
            meshes_built = sky_prog ? Built::Yes : Built::Failed;
            if (meshes_built == Built::Failed) {
                log_error("render: cannot build the 3D view's shaders (" + error + "); the view stays blank");
                return false;
            }
            for (size_t i = 0; i < kShadingCount; ++i) {
                const GlProgram& p = mesh_prog[i];
                mu[i] = {loc(p, "u_view_proj"), loc(p, "u_camera"), loc(p, "u_to_light"), loc(p, "u_light"),
                         loc(p, "u_ambient"), loc(p, "u_fog"), loc(p, "u_fog_range")};
            }
            s_rot_view_proj = loc(sky_prog, "u_rot_view_proj");
            s_basis = loc(sky_prog, "u_basis");
            s_sun = loc(sky_prog, "u_sun");
            s_sky = loc(sky_prog, "u_sky");
            s_horizon = loc(sky_prog, "u_horizon");
            s_light = loc(sky_prog, "u_light");
        }
        return meshes_built == Built::Yes;
    }

    bool particle_program() {
        if (particles_built == Built::NotYet) {
            std::string error;
            particle_prog = build_program(kParticleVS, kParticleFS, error);
            particles_built = particle_prog ? Built::Yes : Built::Failed;
            if (!particle_prog) {
                log_error("render: cannot build the particles' shaders (" + error + "); particles are not drawn");
                return false;
            }
            p_view_proj = loc(particle_prog, "u_view_proj");
            p_right = loc(particle_prog, "u_right");
            p_up = loc(particle_prog, "u_up");
            p_camera = loc(particle_prog, "u_camera");
            p_fog = loc(particle_prog, "u_fog");
            p_fog_range = loc(particle_prog, "u_fog_range");
        }
        return particles_built == Built::Yes;
    }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

const SceneStats& SceneRenderer::stats() const { return impl_->stats; }

namespace {

// Planes, and boxes at least twenty times wider (both ways) than thick and larger than a
// tile: the ground, water, roads, runways and their markings.
bool is_flat(Primitive prim, const glm::mat4& m) {
    if (prim == Primitive::Plane) return true;
    if (prim != Primitive::Box) return false;
    const float ex = glm::length(vec3(m[0])), ey = glm::length(vec3(m[1])), ez = glm::length(vec3(m[2]));
    return ey * 20 < std::min(ex, ez) && std::max(ex, ez) > 4 * kMinTile;
}

}  // namespace

bool SceneRenderer::init(std::string& error) {
    (void)error;
    Impl& s = *impl_;
    s.instance_buf = make_buffer();
    for (size_t i = 0; i < s.meshes.size(); ++i) {
        const auto prim = static_cast<Primitive>(i / 2);
        const MeshData data = make_primitive(prim, i % 2 == 1);
        GpuMesh& g = s.meshes[i];
        g.vao = make_vertex_array();
        g.vbo = make_buffer();
        g.ibo = make_buffer();
        g.index_count = static_cast<GLsizei>(data.indices.size());
        g.two_sided = prim == Primitive::Plane;
        glBindVertexArray(g.vao.get());
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(sizeof(vec3)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo.get());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
    }

    {
        std::vector<SkyVertex> v;
        std::vector<uint32_t> idx;
        make_sky(v, idx, s.sky.dome_count, s.sky.sun_first, s.sky.sun_count);
        s.sky.vao = make_vertex_array();
        s.sky.vbo = make_buffer();
        s.sky.ibo = make_buffer();
        glBindVertexArray(s.sky.vao.get());
        glBindBuffer(GL_ARRAY_BUFFER, s.sky.vbo.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(SkyVertex)), v.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SkyVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(SkyVertex), reinterpret_cast<const void*>(sizeof(vec3)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.sky.ibo.get());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    }

    s.particle_vao = make_vertex_array();
    s.particle_quad = make_buffer();
    s.particle_buf = make_buffer();
    glBindVertexArray(s.particle_vao.get());
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, s.particle_quad.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, s.particle_buf.get());
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::draw(int width, int height) {
    prepare(width, height);
    issue();
}

std::uint64_t SceneRenderer::prepare(int width, int height) {
    Impl& s = *impl_;
    s.stats = {};
    s.width = width;
    s.height = height;
    Camera* cam = Camera::main();
    s.no_camera = !cam || width <= 0 || height <= 0;
    PictureHash hash;
    hash.mix(static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
    if (s.no_camera) {
        hash.mix(0);
        return s.picture = hash.h;
    }
    s.stats.had_camera = true;

    // One walk over the scene picks up everything drawn and the environment.
    Environment* env = nullptr;
    s.renderers.clear();
    s.particles.clear();
    for (Component* c : engine().scene_components()) {
        if (c->is_destroyed() || !c->enabled() || !c->game_object().active_in_hierarchy()) continue;
        if (auto* m = dynamic_cast<MeshRenderer*>(c)) s.renderers.push_back(m);
        else if (auto* p = dynamic_cast<ParticleSystem*>(c)) s.particles.push_back(p);
        else if (auto* e = dynamic_cast<Environment*>(c); e && !env) env = e;
    }
    const Environment defaults;
    vec4 sky = env ? env->sky_color : cam->clear_color;
    vec4 fog = env ? env->fog_color : glm::mix(cam->clear_color, vec4(1), 0.35f);
    float fog_start = env ? env->fog_start : cam->far_clip * 0.5f;
    float fog_end = env ? env->fog_end : cam->far_clip;
    const Environment& lighting = env ? *env : defaults;
    vec3 to_light = -lighting.light_direction;
    to_light = glm::length(to_light) > 1e-6f ? glm::normalize(to_light) : vec3(0, 1, 0);

    // Game axes to OpenGL's: flip z after the view.
    const glm::mat4 flip = glm::scale(glm::mat4(1.0f), vec3(1, 1, -1));
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::mat4 view = flip * cam->view_matrix();
    const glm::mat4 proj = cam->projection_matrix(aspect);
    const glm::mat4 view_proj = proj * view;
    const vec3 cam_pos = cam->transform().position();
    s.cam_pos = cam_pos;
    s.fog_end = fog_end;
    s.view = view;
    s.proj = proj;
    s.view_proj = view_proj;
    s.cam_world = glm::inverse(cam->view_matrix());
    s.sky_color = sky;
    s.fog = fog;
    s.fog_start = fog_start;
    s.to_light = to_light;
    s.light_color = rgb(lighting.light_color);
    s.ambient = rgb(lighting.ambient);

    // Gather instances.
    for (auto& per_shading : s.batches)
        for (auto& b : per_shading) b.clear();
    s.transparent.clear();
    // Frustum planes (Gribb-Hartmann) for culling whole shapes by a bounding sphere; what lies
    // wholly beyond the fog's end is the fog's colour anyway.
    {
        const glm::mat4 t = glm::transpose(view_proj);
        s.planes[0] = t[3] + t[0];
        s.planes[1] = t[3] - t[0];
        s.planes[2] = t[3] + t[1];
        s.planes[3] = t[3] - t[1];
        s.planes[4] = t[3] + t[2];
        s.planes[5] = t[3] - t[2];
        for (vec4& p : s.planes) p /= glm::length(vec3(p));
    }
    const float px_per_unit = 0.5f * static_cast<float>(height) / std::tan(0.5f * cam->field_of_view * kDeg2Rad);
    auto base_of = [](MeshRenderer* r) {
        glm::mat4 base;
        if (auto* wheel = r->get_component<WheelCollider>()) {
            vec3 p;
            quat q;
            wheel->world_pose(p, q);
            base = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q);
            if (r->shape == "wheel") base = glm::scale(base, vec3(wheel->radius * 2));
            base = glm::scale(glm::translate(base, r->offset), r->size);
        } else {
            base = r->model_matrix();
        }
        return base;
    };
    for (MeshRenderer* r : s.renderers) {
        const std::vector<ShapePart>* parts = shape_parts(r->shape);
        if (!parts) continue;
        const glm::mat4 base = base_of(r);
        const float scale = std::max({glm::length(vec3(base[0])), glm::length(vec3(base[1])), glm::length(vec3(base[2]))});
        const float radius = shape_radius(*parts) * scale;
        if (!s.visible(vec3(base[3]), radius)) {
            ++s.stats.culled;
            continue;
        }
        // Small on screen: the coarse meshes, lit per vertex, look the same and cost far less.
        const float dist = std::max(glm::length(vec3(base[3]) - cam_pos), 0.001f);
        const bool small = radius * px_per_unit / dist < kSmallPixels;
        for (const ShapePart& part : *parts) {
            const vec4 color = part.tinted ? part.color * r->color : part.color;
            const bool unlit = part.unlit || r->unlit;
            const glm::mat4 m = base * part.local;
            // A box's faces are flat: its light is the same at every corner of a face, so only
            // the rim and the fog are left to the corners, and they read the same.
            const Shading shading = small || part.primitive == Primitive::Box ? kPerVertex : kPerPixel;
            if (is_flat(part.primitive, m)) s.add_tiles(part.primitive, m, color, unlit, vec2(-0.5f), vec2(0.5f), 0);
            else s.add_instance(mesh_index(part.primitive, small), shading, m, color, unlit);
        }
    }

    // The ghost: the followed vehicle's own parts once more, moved from where the vehicle is
    // to where the ghost's track says, see-through, so they go with the see-through things.
    const GhostLook& ghost = ghost_look();
    if (ghost.alpha > 0.01f && !ghost.vehicle.empty())
        if (GameObject* v = engine().find_object(ghost.vehicle)) {
            const glm::mat4 to_ghost = glm::translate(glm::mat4(1.0f), ghost.position) * glm::mat4_cast(ghost.rotation) *
                                       glm::inverse(glm::translate(glm::mat4(1.0f), v->transform().position()) *
                                                    glm::mat4_cast(v->transform().rotation()));
            for (MeshRenderer* r : s.renderers) {
                const GameObject* o = &r->game_object();
                while (o && o != v) o = o->parent();
                const std::vector<ShapePart>* parts = o ? shape_parts(r->shape) : nullptr;
                if (!parts) continue;
                const glm::mat4 base = to_ghost * base_of(r);
                for (const ShapePart& part : *parts) {
                    vec4 color = part.tinted ? part.color * r->color : part.color;
                    color.w *= ghost.alpha;
                    s.add_instance(mesh_index(part.primitive, false), kPerVertex, base * part.local, color,
                                   part.unlit || r->unlit);
                }
            }
        }

    // Particles: soft round sprites facing the camera, fading out over their lives.
    s.particle_data.clear();
    for (ParticleSystem* p : s.particles)
        for (const Particle& pt : p->particles()) {
            const float life = pt.lifetime > 0 ? std::clamp(pt.age / pt.lifetime, 0.0f, 1.0f) : 1.0f;
            const float fade = 1.0f - life;
            s.particle_data.insert(s.particle_data.end(),
                                   {pt.position.x, pt.position.y, pt.position.z, pt.size * (0.6f + 0.8f * life),
                                    pt.color.x, pt.color.y, pt.color.z, pt.color.w * fade});
        }

    // Everything the picture depends on: the view, the light and fog, each part, each particle.
    hash.add(glm::value_ptr(view_proj), sizeof(glm::mat4));
    hash.add(glm::value_ptr(s.cam_world), sizeof(glm::mat4));
    const float env_values[] = {sky.x, sky.y, sky.z, fog.x, fog.y, fog.z, fog_start, fog_end, to_light.x, to_light.y,
                                to_light.z, s.light_color.x, s.light_color.y, s.light_color.z, s.ambient.x, s.ambient.y,
                                s.ambient.z};
    hash.add(env_values, sizeof env_values);
    for (auto& per_shading : s.batches)
        for (auto& b : per_shading) {
            hash.mix(b.size());
            if (!b.empty()) hash.add(b.data(), b.size() * sizeof(Instance));
        }
    for (const Transparent& t : s.transparent) {
        hash.mix(t.mesh << 8 | t.shading);
        hash.add(&t.inst, sizeof(Instance));
    }
    hash.mix(s.particle_data.size());
    if (!s.particle_data.empty()) hash.add(s.particle_data.data(), s.particle_data.size() * sizeof(float));
    return s.picture = hash.h;
}

void SceneRenderer::issue() {
    Impl& s = *impl_;
    glViewport(0, 0, s.width, s.height);
    if (s.no_camera || !s.mesh_programs()) {
        glClearColor(0.06f, 0.08f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const glm::mat4& view = s.view;
    const glm::mat4& proj = s.proj;
    const glm::mat4& view_proj = s.view_proj;
    const vec3 cam_pos = s.cam_pos;
    const vec4 sky = s.sky_color, fog = s.fog;
    const float fog_start = s.fog_start, fog_end = s.fog_end;
    const vec3 to_light = s.to_light;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(fog.x, fog.y, fog.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    // Our meshes wind counter-clockwise in game axes; the z flip mirrors them.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    for (size_t i = 0; i < kShadingCount; ++i) {
        const Impl::MeshUniforms& u = s.mu[i];
        glUseProgram(s.mesh_prog[i].get());
        glUniformMatrix4fv(u.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform3fv(u.camera, 1, glm::value_ptr(cam_pos));
        glUniform3fv(u.to_light, 1, glm::value_ptr(to_light));
        glUniform3fv(u.light, 1, glm::value_ptr(s.light_color));
        glUniform3fv(u.ambient, 1, glm::value_ptr(s.ambient));
        glUniform3fv(u.fog, 1, glm::value_ptr(rgb(fog)));
        glUniform2f(u.fog_range, fog_start, fog_end);
    }

    size_t total = s.transparent.size();
    for (auto& per_shading : s.batches)
        for (auto& b : per_shading) total += b.size();
    glBindBuffer(GL_ARRAY_BUFFER, s.instance_buf.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    size_t offset = 0;
    bool culling = false;
    glDisable(GL_CULL_FACE);
    auto set_culling = [&](bool on) {
        if (on == culling) return;
        culling = on;
        if (on) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
    };
    // Per-pixel parts (near and large) first, then the rest; within each, near things first
    // and the big planes (ground, water) last, so hidden pixels are rejected by the depth
    // test before they are shaded.
    static constexpr Primitive kOrder[] = {Primitive::Box, Primitive::Sphere, Primitive::Cylinder, Primitive::Capsule,
                                           Primitive::Cone, Primitive::Torus, Primitive::Plane};
    for (size_t sh = 0; sh < kShadingCount; ++sh) {
        bool program_set = false;
        for (size_t i = 0; i < kMeshCount; ++i) {
            const Primitive prim = kOrder[i / 2];
            const size_t mesh = mesh_index(prim, i % 2 == 1);
            auto& batch = s.batches[sh][mesh];
            if (batch.empty()) continue;
            if (prim == Primitive::Plane) {
                // Planes lie in stacks (markings on a road on the ground): the layer nearest
                // the camera's own first, so the ones under it fail the depth test instead of
                // being shaded and covered; within a layer, near tiles first.
                plane_order(batch, cam_pos, s.plane_keys);
            } else {
                std::sort(batch.begin(), batch.end(), [&](const Instance& a, const Instance& b) {
                    const vec3 pa{a.m[12], a.m[13], a.m[14]}, pb{b.m[12], b.m[13], b.m[14]};
                    return glm::dot(pa - cam_pos, pa - cam_pos) < glm::dot(pb - cam_pos, pb - cam_pos);
                });
            }
            if (!program_set) {
                s.use_mesh_program(static_cast<Shading>(sh));
                program_set = true;
            }
            GpuMesh& g = s.meshes[mesh];
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset * sizeof(Instance)),
                            static_cast<GLsizeiptr>(batch.size() * sizeof(Instance)), batch.data());
            glBindVertexArray(g.vao.get());
            s.bind_instance_attribs(offset * sizeof(Instance));
            set_culling(!g.two_sided);
            glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(batch.size()));
            ++s.stats.draw_calls;
            s.stats.instances += static_cast<int>(batch.size());
            s.stats.triangles += static_cast<int>(batch.size()) * g.index_count / 3;
            offset += batch.size();
        }
    }

    // The sky where nothing solid was drawn, then the sun added over it.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    set_culling(false);
    glUseProgram(s.sky_prog.get());
    {
        glm::mat4 rot_view = view;
        rot_view[3] = glm::vec4(0, 0, 0, 1);
        const glm::mat4 rvp = proj * rot_view;
        glUniformMatrix4fv(s.s_rot_view_proj, 1, GL_FALSE, glm::value_ptr(rvp));
        glUniform3fv(s.s_sky, 1, glm::value_ptr(rgb(sky)));
        glUniform3fv(s.s_horizon, 1, glm::value_ptr(rgb(fog)));
        glUniform3fv(s.s_light, 1, glm::value_ptr(s.light_color));
        const glm::mat3 identity(1.0f);
        glUniformMatrix3fv(s.s_basis, 1, GL_FALSE, glm::value_ptr(identity));
        glUniform1f(s.s_sun, 0.0f);
        glBindVertexArray(s.sky.vao.get());
        glDrawElements(GL_TRIANGLES, s.sky.dome_count, GL_UNSIGNED_INT, nullptr);
        ++s.stats.draw_calls;
        // Rings about the sun: +z of their basis along the light.
        const vec3 z = to_light;
        const vec3 helper = std::abs(z.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0);
        const vec3 x = glm::normalize(glm::cross(helper, z));
        const vec3 y = glm::cross(z, x);
        const glm::mat3 basis(x, y, z);
        glUniformMatrix3fv(s.s_basis, 1, GL_FALSE, glm::value_ptr(basis));
        glUniform1f(s.s_sun, 1.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDrawElements(GL_TRIANGLES, s.sky.sun_count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(s.sky.sun_first) * sizeof(uint32_t)));
        ++s.stats.draw_calls;
        glDisable(GL_BLEND);
    }

    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);

    // See-through things last, farthest first, over what is solid; neighbours in that order
    // that share a mesh and a program (a water plane's tiles) go in one call.
    if (!s.transparent.empty()) {
        std::sort(s.transparent.begin(), s.transparent.end(),
                  [](const Transparent& a, const Transparent& b) { return a.dist > b.dist; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        std::vector<Instance>& run = s.run;
        int program = -1;
        for (size_t i = 0; i < s.transparent.size();) {
            const Transparent& t = s.transparent[i];
            run.clear();
            size_t j = i;
            for (; j < s.transparent.size() && s.transparent[j].mesh == t.mesh && s.transparent[j].shading == t.shading; ++j)
                run.push_back(s.transparent[j].inst);
            if (program != static_cast<int>(t.shading)) {
                s.use_mesh_program(t.shading);
                program = static_cast<int>(t.shading);
            }
            GpuMesh& g = s.meshes[t.mesh];
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset * sizeof(Instance)),
                            static_cast<GLsizeiptr>(run.size() * sizeof(Instance)), run.data());
            glBindVertexArray(g.vao.get());
            s.bind_instance_attribs(offset * sizeof(Instance));
            set_culling(!g.two_sided);
            glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(run.size()));
            ++s.stats.draw_calls;
            s.stats.instances += static_cast<int>(run.size());
            s.stats.triangles += static_cast<int>(run.size()) * g.index_count / 3;
            offset += run.size();
            i = j;
        }
        glDepthMask(GL_TRUE);
    }

    if (!s.particle_data.empty() && s.particle_program()) {
        const glm::mat4& cam_world = s.cam_world;
        const vec3 right = glm::normalize(vec3(cam_world[0]));
        const vec3 up = glm::normalize(vec3(cam_world[1]));
        glUseProgram(s.particle_prog.get());
        glUniformMatrix4fv(s.p_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform3fv(s.p_right, 1, glm::value_ptr(right));
        glUniform3fv(s.p_up, 1, glm::value_ptr(up));
        glUniform3fv(s.p_camera, 1, glm::value_ptr(cam_pos));
        glUniform3fv(s.p_fog, 1, glm::value_ptr(rgb(fog)));
        glUniform2f(s.p_fog_range, fog_start, fog_end);
        glBindVertexArray(s.particle_vao.get());
        glBindBuffer(GL_ARRAY_BUFFER, s.particle_buf.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.particle_data.size() * sizeof(float)),
                     s.particle_data.data(), GL_STREAM_DRAW);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        set_culling(false);
        const auto count = static_cast<GLsizei>(s.particle_data.size() / 8);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
        ++s.stats.draw_calls;
        s.stats.particles = count;
        glDepthMask(GL_TRUE);
    }

    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
}

}  // namespace engine::render
