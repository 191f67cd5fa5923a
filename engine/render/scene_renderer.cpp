#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/fx/camera.h"
#include "engine/fx/particle_system.h"
#include "engine/graphics/environment.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/gl.h"
#include "engine/render/meshes.h"

namespace engine::render {

namespace {

// The software renderer shades vertices on one thread and pixels on all of them, so the
// vertex stage does as little as it can and light and fog are worked out per pixel.
const char* kMeshVS = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_m0;
layout(location = 3) in vec4 i_m1;
layout(location = 4) in vec4 i_m2;
layout(location = 5) in vec4 i_m3;
layout(location = 6) in vec4 i_color;  // alpha below 0: unlit (its size is the real alpha)
uniform mat4 u_view_proj;
out vec3 v_world;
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

// The view ray is linear across the screen, so the vertex stage works it out and the pixels
// only normalise it.
const char* kSkyVS = R"(#version 330 core
uniform vec3 u_forward;
uniform vec3 u_right;   // camera right times tan(half horizontal field of view)
uniform vec3 u_up;      // camera up times tan(half vertical field of view)
out vec3 v_dir;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    v_dir = u_forward + u_right * p.x + u_up * p.y;
    // At the far plane: drawn after the solid things, it only shades what they left open.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFS = R"(#version 330 core
in vec3 v_dir;
uniform vec3 u_sky;
uniform vec3 u_horizon;
uniform vec3 u_to_light;
uniform vec3 u_light;
out vec4 o_color;
void main() {
    vec3 dir = normalize(v_dir);
    vec3 c = mix(u_horizon, u_sky, sqrt(clamp(dir.y, 0.0, 1.0)));
    float sun = dot(dir, u_to_light);
    if (sun > 0.8) {
        float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
        c += u_light * (s16 * 0.15 + (sun > 0.9995 ? 1.2 : 0.0));
    }
    o_color = vec4(c, 1.0);
}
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

struct Transparent {
    size_t mesh;
    Instance inst;
    float dist;
};

vec3 rgb(const vec4& c) { return vec3(c); }

}  // namespace

struct SceneRenderer::Impl {
    GlProgram mesh_prog, sky_prog, particle_prog;
    std::array<GpuMesh, kMeshCount> meshes;
    GlBuffer instance_buf;
    GlVertexArray sky_vao;
    GlVertexArray particle_vao;
    GlBuffer particle_quad, particle_buf;
    std::array<std::vector<Instance>, kMeshCount> batches;
    std::vector<Transparent> transparent;
    std::vector<float> particle_data;
    SceneStats stats;

    // Uniform locations.
    GLint m_view_proj = -1, m_camera = -1, m_to_light = -1, m_light = -1, m_ambient = -1, m_fog = -1, m_fog_range = -1;
    GLint s_forward = -1, s_right = -1, s_up = -1, s_sky = -1, s_horizon = -1, s_to_light = -1, s_light = -1;
    GLint p_view_proj = -1, p_right = -1, p_up = -1, p_camera = -1, p_fog = -1, p_fog_range = -1;

    void bind_instance_attribs(size_t byte_offset) {
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        for (int i = 0; i < 5; ++i) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(byte_offset + sizeof(float) * 4 * i));
            glVertexAttribDivisor(2 + i, 1);
        }
    }

    void add_instance(size_t mesh, const glm::mat4& m, const vec4& color, bool unlit, const vec3& camera) {
        Instance in;
        std::copy_n(glm::value_ptr(m), 16, in.m);
        std::copy_n(glm::value_ptr(color), 4, in.color);
        // A fully clear unlit part keeps its sign through a hair of alpha.
        if (unlit) in.color[3] = -std::max(in.color[3], 1e-4f);
        if (color.w < 0.999f) {
            transparent.push_back({mesh, in, glm::length(vec3(m[3]) - camera)});
        } else {
            batches[mesh].push_back(in);
        }
    }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

const SceneStats& SceneRenderer::stats() const { return impl_->stats; }

bool SceneRenderer::init(std::string& error) {
    Impl& s = *impl_;
    s.mesh_prog = build_program(kMeshVS, kMeshFS, error);
    if (!s.mesh_prog) return false;
    s.sky_prog = build_program(kSkyVS, kSkyFS, error);
    if (!s.sky_prog) return false;
    s.particle_prog = build_program(kParticleVS, kParticleFS, error);
    if (!s.particle_prog) return false;
    auto loc = [](const GlProgram& p, const char* n) { return glGetUniformLocation(p.get(), n); };
    s.m_view_proj = loc(s.mesh_prog, "u_view_proj");
    s.m_camera = loc(s.mesh_prog, "u_camera");
    s.m_to_light = loc(s.mesh_prog, "u_to_light");
    s.m_light = loc(s.mesh_prog, "u_light");
    s.m_ambient = loc(s.mesh_prog, "u_ambient");
    s.m_fog = loc(s.mesh_prog, "u_fog");
    s.m_fog_range = loc(s.mesh_prog, "u_fog_range");
    s.s_forward = loc(s.sky_prog, "u_forward");
    s.s_right = loc(s.sky_prog, "u_right");
    s.s_up = loc(s.sky_prog, "u_up");
    s.s_sky = loc(s.sky_prog, "u_sky");
    s.s_horizon = loc(s.sky_prog, "u_horizon");
    s.s_to_light = loc(s.sky_prog, "u_to_light");
    s.s_light = loc(s.sky_prog, "u_light");
    s.p_view_proj = loc(s.particle_prog, "u_view_proj");
    s.p_right = loc(s.particle_prog, "u_right");
    s.p_up = loc(s.particle_prog, "u_up");
    s.p_camera = loc(s.particle_prog, "u_camera");
    s.p_fog = loc(s.particle_prog, "u_fog");
    s.p_fog_range = loc(s.particle_prog, "u_fog_range");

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
    s.sky_vao = make_vertex_array();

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
    Impl& s = *impl_;
    s.stats = {};
    glViewport(0, 0, width, height);
    Camera* cam = Camera::main();
    if (!cam || width <= 0 || height <= 0) {
        glClearColor(0.06f, 0.08f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    s.stats.had_camera = true;

    // One walk over the scene picks up everything drawn and the environment.
    Environment* env = nullptr;
    std::vector<MeshRenderer*> renderers;
    std::vector<ParticleSystem*> particles;
    for (Component* c : engine().scene_components()) {
        if (c->is_destroyed() || !c->enabled() || !c->game_object().active_in_hierarchy()) continue;
        if (auto* m = dynamic_cast<MeshRenderer*>(c)) renderers.push_back(m);
        else if (auto* p = dynamic_cast<ParticleSystem*>(c)) particles.push_back(p);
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
    const glm::mat4 view_proj = cam->projection_matrix(aspect) * view;
    const vec3 cam_pos = cam->transform().position();

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(fog.x, fog.y, fog.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Gather instances.
    for (auto& b : s.batches) b.clear();
    s.transparent.clear();
    // Frustum planes (Gribb-Hartmann) for culling whole shapes by a bounding sphere; what lies
    // wholly beyond the fog's end is the fog's colour anyway.
    vec4 planes[6];
    {
        const glm::mat4 t = glm::transpose(view_proj);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (vec4& p : planes) p /= glm::length(vec3(p));
    }
    const float px_per_unit = 0.5f * static_cast<float>(height) / std::tan(0.5f * cam->field_of_view * kDeg2Rad);
    auto visible = [&](const vec3& c, float radius) {
        for (const vec4& p : planes)
            if (glm::dot(vec3(p), c) + p.w < -radius) return false;
        return glm::length(c - cam_pos) - radius < fog_end;
    };
    for (MeshRenderer* r : renderers) {
        const std::vector<ShapePart>* parts = shape_parts(r->shape);
        if (!parts) continue;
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
        const float scale = std::max({glm::length(vec3(base[0])), glm::length(vec3(base[1])), glm::length(vec3(base[2]))});
        const float radius = shape_radius(*parts) * scale;
        if (!visible(vec3(base[3]), radius)) continue;
        // Small on screen: the coarse meshes look the same and cost far less.
        const float dist = std::max(glm::length(vec3(base[3]) - cam_pos), 0.001f);
        const bool low = radius * px_per_unit / dist < 80;
        for (const ShapePart& part : *parts) {
            const vec4 color = part.tinted ? part.color * r->color : part.color;
            s.add_instance(mesh_index(part.primitive, low), base * part.local, color, part.unlit || r->unlit, cam_pos);
        }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    // Our meshes wind counter-clockwise in game axes; the z flip mirrors them.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    glUseProgram(s.mesh_prog.get());
    glUniformMatrix4fv(s.m_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(s.m_camera, 1, glm::value_ptr(cam_pos));
    glUniform3fv(s.m_to_light, 1, glm::value_ptr(to_light));
    glUniform3fv(s.m_light, 1, glm::value_ptr(rgb(lighting.light_color)));
    glUniform3fv(s.m_ambient, 1, glm::value_ptr(rgb(lighting.ambient)));
    glUniform3fv(s.m_fog, 1, glm::value_ptr(rgb(fog)));
    glUniform2f(s.m_fog_range, fog_start, fog_end);

    size_t total = 0;
    for (auto& b : s.batches) total += b.size();
    total += s.transparent.size();
    glBindBuffer(GL_ARRAY_BUFFER, s.instance_buf.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    size_t offset = 0;
    // Near things first and the big planes (ground, water) last, so hidden pixels are
    // rejected by the depth test before they are shaded.
    static constexpr Primitive kOrder[] = {Primitive::Box, Primitive::Sphere, Primitive::Cylinder, Primitive::Capsule,
                                           Primitive::Cone, Primitive::Torus, Primitive::Plane};
    for (size_t i = 0; i < kMeshCount; ++i) {
        const Primitive prim = kOrder[i / 2];
        const size_t mesh = mesh_index(prim, i % 2 == 1);
        auto& batch = s.batches[mesh];
        std::sort(batch.begin(), batch.end(), [&](const Instance& a, const Instance& b) {
            const vec3 pa{a.m[12], a.m[13], a.m[14]}, pb{b.m[12], b.m[13], b.m[14]};
            return glm::dot(pa - cam_pos, pa - cam_pos) < glm::dot(pb - cam_pos, pb - cam_pos);
        });
        if (batch.empty()) continue;
        GpuMesh& g = s.meshes[mesh];
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset * sizeof(Instance)),
                        static_cast<GLsizeiptr>(batch.size() * sizeof(Instance)), batch.data());
        glBindVertexArray(g.vao.get());
        s.bind_instance_attribs(offset * sizeof(Instance));
        if (g.two_sided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(batch.size()));
        ++s.stats.draw_calls;
        s.stats.instances += static_cast<int>(batch.size());
        s.stats.triangles += static_cast<int>(batch.size()) * g.index_count / 3;
        offset += batch.size();
    }

    // The sky where nothing solid was drawn.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glUseProgram(s.sky_prog.get());
    {
        const float ty = std::tan(0.5f * cam->field_of_view * kDeg2Rad);
        const Transform& ct = cam->transform();
        glUniform3fv(s.s_forward, 1, glm::value_ptr(ct.forward()));
        glUniform3fv(s.s_right, 1, glm::value_ptr(ct.right() * (ty * aspect)));
        glUniform3fv(s.s_up, 1, glm::value_ptr(ct.up() * ty));
    }
    glUniform3fv(s.s_sky, 1, glm::value_ptr(rgb(sky)));
    glUniform3fv(s.s_horizon, 1, glm::value_ptr(rgb(fog)));
    glUniform3fv(s.s_to_light, 1, glm::value_ptr(to_light));
    glUniform3fv(s.s_light, 1, glm::value_ptr(rgb(lighting.light_color)));
    glBindVertexArray(s.sky_vao.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++s.stats.draw_calls;

    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glUseProgram(s.mesh_prog.get());

    // See-through things last, farthest first, over what is solid.
    if (!s.transparent.empty()) {
        std::sort(s.transparent.begin(), s.transparent.end(),
                  [](const Transparent& a, const Transparent& b) { return a.dist > b.dist; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Transparent& t : s.transparent) {
            GpuMesh& g = s.meshes[t.mesh];
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset * sizeof(Instance)), sizeof(Instance), &t.inst);
            glBindVertexArray(g.vao.get());
            s.bind_instance_attribs(offset * sizeof(Instance));
            if (g.two_sided) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr, 1);
            ++s.stats.draw_calls;
            ++s.stats.instances;
            ++offset;
        }
        glDepthMask(GL_TRUE);
    }

    // Particles: soft round sprites facing the camera, fading out over their lives.
    s.particle_data.clear();
    for (ParticleSystem* p : particles)
        for (const Particle& pt : p->particles()) {
            const float life = pt.lifetime > 0 ? std::clamp(pt.age / pt.lifetime, 0.0f, 1.0f) : 1.0f;
            const float fade = 1.0f - life;
            s.particle_data.insert(s.particle_data.end(),
                                   {pt.position.x, pt.position.y, pt.position.z, pt.size * (0.6f + 0.8f * life),
                                    pt.color.x, pt.color.y, pt.color.z, pt.color.w * fade});
        }
    if (!s.particle_data.empty()) {
        const glm::mat4 cam_world = glm::inverse(cam->view_matrix());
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
        glDisable(GL_CULL_FACE);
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
