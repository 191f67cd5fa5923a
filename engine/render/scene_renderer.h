// The 3D view: every MeshRenderer of the loaded scenes through the main camera, lit by one
// directional light, under a sky that fades into distance fog, plus particles.
//
// The software renderer pays per pixel shaded, so only what is near and large on screen is
// lit per pixel. Ground, water, roads and other large flat parts are cut into tiles that
// shrink towards the camera and are lit and fogged per vertex; so are parts small on screen.
// The sky is a dome above the horizon with its colours at the vertices; below it the frame is
// cleared to the horizon's colour. Parts sharing a mesh and a program
// are drawn in one instanced call; whatever lies out of view or wholly in the fog is left out.
//
// Our frame (x right, y up, z forward, left-handed) becomes OpenGL's here and only here: the
// view is followed by a flip of z, so meshes, cameras and lights all stay in game axes.
//
//   SceneRenderer r; r.init(error)    needs a current OpenGL 3.3 core context
//   r.draw(width, height)             one frame into the bound framebuffer
//   r.prepare(width, height)          or in two halves: what the frame draws, gathered, and a
//   r.issue()                         hash of it (the same hash: the same picture); then drawn
//   r.stats()                         what the last frame drew
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine::render {

struct SceneStats {
    int instances = 0;   // parts drawn (a large flat part counts once per tile drawn)
    int triangles = 0;
    int draw_calls = 0;
    int particles = 0;
    int culled = 0;      // renderers left out as out of view or wholly in the fog
    bool had_camera = false;
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool init(std::string& error);
    void draw(int width, int height);
    std::uint64_t prepare(int width, int height);
    void issue();
    const SceneStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
