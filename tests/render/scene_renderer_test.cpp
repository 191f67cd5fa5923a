// The 3D view's economies, checked in a real window: what the camera cannot see is left out,
// a large ground is cut into tiles whose per-vertex fog reads as per-pixel fog would, parts
// sharing a mesh go in one call, and the sky's dome keeps the gradient from the horizon up.
#include <gtest/gtest.h>

// Only where the window runtime is built (SDL2, libepoxy and Dear ImGui found).
#ifdef SKYRUN_HAVE_WINDOW

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/fx/camera.h"
#include "engine/look/environment.h"
#include "engine/look/ghost_look.h"
#include "engine/look/mesh_renderer.h"
#include "engine/platform/platform.h"
#include "engine/render/runtime.h"
#include "picture.h"
#include "support/process.h"
#include "window_fixture.h"
#include "window_support.h"

using namespace engine;
using namespace engine::render;
using namespace skyrun_render_test;

namespace {

class SceneRendererTest : public WindowTest {
protected:
    void open_window() {
        WindowTest::open_window();
        Scene& scene = engine->active_scene();
        camera = &scene.create_object("Camera").add_component<Camera>();  // looking along +z
        camera->far_clip = 5000;
        env = &scene.create_object("Env").add_component<Environment>();
        env->sky_color = {0, 0, 1, 1};
        env->fog_color = {0, 1, 0, 1};
        env->fog_start = 900;
        env->fog_end = 1000;
        // The sun behind the camera and above, out of every view here.
        env->light_direction = {0, -0.3f, 1};
    }
    const SceneStats& draw() {
        rt->pump_events();
        engine->step(1.0 / 60);
        rt->draw();
        return rt->scene_stats();
    }
    MeshRenderer& add(const std::string& name, const std::string& shape, vec3 at, vec3 size, vec4 color) {
        GameObject& go = engine->active_scene().create_object(name);
        go.transform().set_position(at);
        auto& m = go.add_component<MeshRenderer>();
        m.shape = shape;
        m.size = size;
        m.color = color;
        return m;
    }

    Camera* camera = nullptr;
    Environment* env = nullptr;
};

TEST_F(SceneRendererTest, WhatTheCameraCannotSeeIsNotDrawn) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    MeshRenderer& box = add("Box", "box", {0, 0, 20}, vec3(2), {1, 0, 0, 1});
    struct Case {
        const char* where;
        vec3 at;
        bool drawn;
    };
    const Case cases[] = {
        {"in front", {0, 0, 20}, true},
        {"behind the camera", {0, 0, -20}, false},
        {"partly in view at the left edge", {-21, 0, 20}, true},
        {"far out to the left", {-200, 0, 20}, false},
        {"above the view", {0, 300, 20}, false},
        {"wholly in the fog", {0, 0, 1010}, false},
        {"reaching out of the fog", {0, 0, 999}, true},
    };
    for (const Case& c : cases) {
        box.game_object().transform().set_position(c.at);
        const SceneStats st = draw();
        EXPECT_EQ(st.instances, c.drawn ? 1 : 0) << c.where;
        EXPECT_EQ(st.culled, c.drawn ? 0 : 1) << c.where;
    }
}

TEST_F(SceneRendererTest, ALargeGroundIsTiledAndItsFogReadsAsPerPixelFog) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    const float height = 2, fog_start = 20, fog_end = 200;
    camera->transform().set_position({0, height, 0});
    env->fog_start = fog_start;
    env->fog_end = fog_end;
    env->fog_color = {0, 0, 1, 1};
    // Unlit: its colour goes into the fog's by distance alone.
    add("Ground", "plane", {0, 0, 0}, {4000, 1, 4000}, {1, 0, 0, 1}).unlit = true;
    const SceneStats st = draw();
    // One quad seen from 2 m up: in tiles, more of them near, few enough to cost nothing.
    EXPECT_GT(st.instances, 8);
    EXPECT_LT(st.instances, 1500);
    Picture p(shot());
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.height(), 720);
    const float f = 360.0f / std::tan(30.0f * kDeg2Rad);  // pixels per unit at distance 1
    for (float near : {6.0f, 25.0f, 45.0f, 80.0f, 120.0f, 160.0f, 190.0f}) {
        // The pixel row whose ray down the middle of the view meets the ground about this
        // far away, and how far it really meets it through that row's centre.
        const int row = static_cast<int>(std::lround(359.5f + f * height / std::sqrt(near * near - height * height)));
        const float along = f * height / (static_cast<float>(row) + 0.5f - 360.0f);
        const float dist = std::sqrt(along * along + height * height);
        const float fog = std::clamp((dist - fog_start) / (fog_end - fog_start), 0.0f, 1.0f);
        const Rgb c = p.at(640, row);
        EXPECT_NEAR(c.r, 255 * (1 - fog), 8) << "at " << dist << " m (row " << row << ")";
        EXPECT_NEAR(c.b, 255 * fog, 8) << "at " << dist << " m (row " << row << ")";
    }
    // No seam between tiles of different sizes lets the fog's colour through along a row
    // either (these rows are all nearer than the fog's middle, so the ground is mostly red).
    for (int row : {380, 420, 500, 650})
        for (int x = 0; x < 1280; ++x) ASSERT_GT(p.at(x, row).r, 100) << "row " << row << ", x " << x;
}

TEST_F(SceneRendererTest, PartsThatShareAMeshGoInOneCall) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    const int empty = draw().draw_calls;
    for (int i = 0; i < 60; ++i)
        add("Box" + std::to_string(i), "box", {static_cast<float>(i % 10) * 3 - 13.5f, static_cast<float>(i / 10) * 3 - 7.5f, 60},
            vec3(1), {1, 0.5f, 0, 1});
    SceneStats st = draw();
    EXPECT_EQ(st.instances, 60);
    EXPECT_EQ(st.draw_calls, empty + 1);
    for (int i = 0; i < 20; ++i)
        add("Ball" + std::to_string(i), "sphere", {static_cast<float>(i) * 2 - 19, 12, 60}, vec3(1), {0, 0.5f, 1, 1});
    st = draw();
    EXPECT_EQ(st.instances, 80);
    EXPECT_EQ(st.draw_calls, empty + 2);
}

TEST_F(SceneRendererTest, TheGhostIsTheVehiclesOwnPartsSeeThroughWhereItsTrackPutsIt) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    // A vehicle of two parts straight ahead; its ghost 8 m to the right of it.
    MeshRenderer& body = add("Car", "box", {0, 0, 20}, vec3(2), {1, 0, 0, 1});
    body.unlit = true;
    GameObject& roof = engine->active_scene().create_object("Roof");
    roof.set_parent(&body.game_object(), false);
    roof.transform().set_local_position({0, 1.5f, 0});
    auto& r = roof.add_component<MeshRenderer>();
    r.shape = "box";
    r.unlit = true;
    r.color = {1, 0, 0, 1};
    const float f = 360.0f / std::tan(30.0f * kDeg2Rad);
    const int ghost_x = static_cast<int>(std::lround(640 + f * 8 / 20)), car_x = 640;
    struct Ghosted {
        float alpha;
        int instances;
    };
    for (const Ghosted g : {Ghosted{0.5f, 4}, Ghosted{0.0f, 2}}) {
        GhostLook& look = ghost_look();
        look = GhostLook{};
        look.vehicle = "Car";
        look.position = {8, 0, 20};
        look.alpha = g.alpha;
        const SceneStats st = draw();
        EXPECT_EQ(st.instances, g.instances) << "alpha " << g.alpha;
        Picture p(shot());
        ASSERT_TRUE(p.ok());
        EXPECT_GT(p.at(car_x, 360).r, 240) << "the vehicle itself stays solid";
        const Rgb at = p.at(ghost_x, 360);
        if (g.alpha > 0) {
            EXPECT_NEAR(at.r, 128, 20) << "half of the red over what is behind it";
            EXPECT_GT(at.g + at.b, 60) << "what is behind shows through";
        } else {
            EXPECT_LT(at.r, 40) << "no ghost at zero opacity";
        }
    }
    ghost_look() = GhostLook{};
}

TEST_F(SceneRendererTest, TheSkyRunsFromTheHorizonsColourToTheSkysOverhead) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    const vec3 sky(0, 0, 1), horizon(0, 1, 0);
    // Looking down, nothing but the horizon's colour: the frame is cleared to it there.
    for (float pitch : {0.0f, -10.0f, -30.0f, -60.0f, -89.0f, 30.0f, 89.0f}) {
        camera->transform().set_euler_angles({pitch, 0, 0});
        draw();
        Picture p(shot());
        ASSERT_TRUE(p.ok());
        const float up = std::clamp(camera->transform().forward().y, 0.0f, 1.0f);
        const vec3 want = glm::mix(horizon, sky, std::sqrt(up)) * 255.0f;
        const Rgb c = p.at(640, 360);
        EXPECT_NEAR(c.g, want.y, 10) << "looking up by " << -pitch << " degrees";
        EXPECT_NEAR(c.b, want.z, 10) << "looking up by " << -pitch << " degrees";
    }
}

}  // namespace

#endif  // SKYRUN_HAVE_WINDOW
