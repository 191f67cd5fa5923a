// The window shows a frame only when its picture changes: a still screen keeps its last
// picture, and a key, a tween's step, a text changed, a picture arriving or a moving view
// each bring a new one; what reaches the screen is the same as when every frame is drawn.
#include <gtest/gtest.h>

// Only where the window runtime is built (SDL2, libepoxy and Dear ImGui found).
#ifdef SKYRUN_HAVE_WINDOW

#include <SDL.h>

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/engine.h"
#include "engine/fx/camera.h"
#include "engine/fx/tween.h"
#include "engine/look/environment.h"
#include "engine/look/mesh_renderer.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui.h"
#include "picture.h"
#include "window_fixture.h"
#include "window_support.h"

using namespace engine;
using namespace skyrun_render_test;

namespace {

class FramesShownTest : public WindowTest {
protected:
    FramesShownTest() { title = "Skyrun frames shown test " + std::to_string(getpid()); }

    // A camera over a box, a canvas with a panel, a label and a picture's place.
    void build() {
        Scene& s = engine->active_scene();
        camera = &s.create_object("Camera");
        camera->add_component<Camera>();
        auto& env = s.create_object("Env").add_component<Environment>();
        env.sky_color = env.fog_color = {0.5f, 0.5f, 0.5f, 1};
        GameObject& box = s.create_object("Box");
        box.transform().set_position({0, 0, 10});
        box.add_component<MeshRenderer>().color = {1, 0, 0, 1};
        GameObject& canvas = s.create_object("Canvas");
        canvas.add_component<Canvas>();
        panel = &place(canvas, "Panel", {-400, 200}, {200, 100});
        panel->add_component<Image>().color = {0.1f, 0.1f, 0.8f, 1};
        label = &place(canvas, "Label", {0, 200}, {300, 80}).add_component<Text>();
        label->text = "Ready";
        label->font_size = 40;
        picture = &place(canvas, "Picture", {400, 200}, {200, 100}).add_component<RawImage>();
    }
    GameObject& place(GameObject& canvas, const char* name, vec2 at, vec2 size) {
        GameObject& go = engine->active_scene().create_object(name, &canvas);
        auto& r = go.add_component<RectTransform>();
        r.anchored_position = at;
        r.size = size;
        return go;
    }
    // Frames shown over the next n frames.
    std::uint64_t shown_over(int n) {
        const std::uint64_t before = rt->frames_presented();
        frames(n);
        return rt->frames_presented() - before;
    }

    GameObject* camera = nullptr;
    GameObject* panel = nullptr;
    Text* label = nullptr;
    RawImage* picture = nullptr;
};

TEST_F(FramesShownTest, AStillScreenShowsNoFrameUntilAKeyATweenATextOrAPictureChangesIt) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    build();
    ASSERT_GE(shown_over(3), 1u) << "the first frame is shown";
    EXPECT_EQ(shown_over(30), 0u) << "nothing changed: the window keeps its picture";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a key", [] {
             SDL_Event ev{};
             ev.type = SDL_KEYDOWN;
             ev.key.keysym.sym = SDLK_a;
             ev.key.keysym.scancode = SDL_SCANCODE_A;
             SDL_PushEvent(&ev);
             ev.type = SDL_KEYUP;
             SDL_PushEvent(&ev);
         }},
        {"a text", [&] { label->text = "Steady"; }},
        {"a picture", [&] {
             auto t = std::make_shared<Texture>();
             t->width = 2;
             t->height = 1;
             t->rgba = {255, 0, 0, 255, 0, 255, 0, 255};
             picture->texture = t;
         }},
        {"the view", [&] { camera->transform().set_position({0.5f, 0, 0}); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_EQ(shown_over(1), 1u) << c.what << " shows a frame at once";
        EXPECT_EQ(shown_over(10), 0u) << "and then none while nothing else changes (" << c.what << ")";
    }

    // A tween: a frame for each step it moves the panel, none once it has arrived.
    tweens().move_x(*panel->get_component<RectTransform>(), -200, 0.5);
    EXPECT_GE(shown_over(30), 28u) << "every step of the tween is shown";
    frames(5);
    EXPECT_FALSE(tweens().is_tweening(*panel->get_component<RectTransform>()));
    EXPECT_EQ(shown_over(10), 0u);

    // A new picture of the same size where the old one was (the GPU may reuse its name).
    auto other = std::make_shared<Texture>();
    other->width = 2;
    other->height = 1;
    other->rgba = {0, 0, 255, 255, 255, 255, 0, 255};
    picture->texture = other;
    EXPECT_EQ(shown_over(1), 1u) << "a picture replaced by another is shown";
}

// With time halted (a pause panel over a frozen view) nothing is drawn; what a screenshot
// then shows is what was on screen when every frame was drawn.
TEST_F(FramesShownTest, AFrozenViewShowsNoFramesAndTheKeptPictureIsTheDrawnOne) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    build();
    frames(3);
    engine->set_time_scale(0);
    EXPECT_EQ(shown_over(20), 0u);
    Picture kept(shot());  // drawn afresh for the shot
    ASSERT_TRUE(kept.ok());
    frames(2);
    Picture again(shot());
    ASSERT_TRUE(again.ok());
    for (auto [x, y] : {std::pair{640, 360}, std::pair{240, 160}, std::pair{640, 160}, std::pair{100, 600}}) {
        const Rgb a = kept.at(x, y), b = again.at(x, y);
        EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
    }
}

// A view that moves every frame, so every frame is drawn and the UI's settled items come
// from the kept layer.
TEST_F(FramesShownTest, TheKeptLayerIsDrawnAgainWhenALabelInItChangesAndShowsTheNewText) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    build();
    label->text = "HHHH";
    label->color = {1, 1, 1, 1};
    panel->get_component<RectTransform>()->anchored_position = {0, 200};
    panel->get_component<RectTransform>()->size = {320, 100};
    // The panel first, then the label over it: both settle into the layer.
    float x = 0;
    auto fly = [&](int n) {
        for (int i = 0; i < n; ++i) {
            camera->transform().set_position({x += 0.01f, 0, 0});
            frames(1);
        }
    };
    fly(45);
    const std::uint64_t settled = rt->kept_layer_redraws();
    ASSERT_GE(settled, 1u) << "settled items are kept";
    fly(30);
    EXPECT_EQ(rt->kept_layer_redraws(), settled) << "nothing in the layer changed: it is not drawn again";
    // Where the label is: window x 640 +- 150, y 160 +- 40.
    const engine::vec2 a{490, 120}, b{790, 200};
    {
        Picture p(shot());
        ASSERT_TRUE(p.ok());
        EXPECT_GT(p.bright(a, b, 220), 200) << "the label's strokes show";
    }
    label->text = "";
    fly(1);
    EXPECT_EQ(rt->kept_layer_redraws(), settled + 1) << "the label left the layer: it is drawn again without it";
    {
        Picture p(shot());
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.bright(a, b, 220), 0) << "no stale strokes from the layer";
    }
    label->text = "HHHH";
    fly(45);
    EXPECT_GE(rt->kept_layer_redraws(), settled + 2) << "the label settled into the layer again";
    Picture p(shot());
    ASSERT_TRUE(p.ok());
    EXPECT_GT(p.bright(a, b, 220), 200);
}

class EveryFrameTest : public WindowTest {};

// The comparison the other tests stand on: drawing every frame shows every frame.
TEST_F(EveryFrameTest, AWindowAskedToDrawEveryFrameShowsEachOne) {
    SKYRUN_NEEDS_XVFB();
    ::engine::set_platform(nullptr);
    ::engine::Settings s;
    s.window.vsync = false;
    ::engine::render::RuntimeConfig cfg;
    cfg.title = title;
    cfg.sound = false;
    cfg.draw_every_frame = true;
    std::string err;
    rt = ::engine::render::WindowRuntime::open(cfg, s, err);
    ASSERT_TRUE(rt) << err;
    engine = std::make_unique<::engine::Engine>();
    rt->attach(*engine);
    engine->active_scene().create_object("Canvas").add_component<Canvas>();
    const std::uint64_t before = rt->frames_presented();
    frames(20);
    EXPECT_EQ(rt->frames_presented() - before, 20u);
}

}  // namespace

#endif  // SKYRUN_HAVE_WINDOW
