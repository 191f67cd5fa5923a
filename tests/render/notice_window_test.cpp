// A device notice in the window: a strip along the bottom of the screen, over the game, for
// its seconds of unscaled time, then gone.
#include <gtest/gtest.h>

// Only where the window runtime is built (SDL2, libepoxy and Dear ImGui found).
#ifdef SKYRUN_HAVE_WINDOW

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/fx/camera.h"
#include "engine/look/environment.h"
#include "engine/platform/live_settings.h"
#include "engine/platform/notices.h"
#include "engine/platform/platform.h"
#include "engine/render/runtime.h"
#include "support/process.h"
#include "picture.h"
#include "window_fixture.h"
#include "window_support.h"

using namespace engine;
using namespace engine::render;
using namespace skyrun_render_test;

namespace {

class NoticeWindowTest : public WindowTest {
protected:
    NoticeWindowTest() { title = "Skyrun notice test"; }
    void open_window() {
        notices().clear();
        WindowTest::open_window();
        Scene& sc = engine->active_scene();
        sc.create_object("Camera").add_component<Camera>();
        auto& env = sc.create_object("Env").add_component<Environment>();
        env.sky_color = env.fog_color = {0.3f, 0.6f, 0.9f, 1};
    }
    void TearDown() override {
        WindowTest::TearDown();
        notices().clear();
    }
};

TEST_F(NoticeWindowTest, TheNewestNoticeIsAStripAlongTheBottomForItsSecondsThenGone) {
    SKYRUN_NEEDS_XVFB();
    open_window();
    if (HasFatalFailure()) return;
    frames(2);
    const vec2 strip_a{0, 660}, strip_b{1280, 720}, strip_edge{8, 712}, top{640, 100};
    Picture before(shot());
    ASSERT_TRUE(before.ok());
    const Rgb sky = before.at(strip_edge);
    ASSERT_GT(sky.b, 150);
    EXPECT_EQ(before.bright(strip_a, strip_b, 200), 0);

    notify("Progress could not be saved: the file is in use by another program (/home/p/prefs.sqlite3)");
    Picture up(shot());
    ASSERT_TRUE(up.ok());
    EXPECT_LT(up.at(strip_edge).b, 60) << "the strip is dark over the sky";
    EXPECT_GT(up.bright(strip_a, strip_b, 200), 300) << "its words are written in white";
    EXPECT_NEAR(up.at(top).b, before.at(top).b, 3) << "the rest of the screen is left alone";

    // Still up just before its seconds are over, gone after, all in game frames.
    frames(static_cast<int>(kNoticeSeconds * 60) - 10);
    Picture still(shot());
    ASSERT_TRUE(still.ok());
    EXPECT_GT(still.bright(strip_a, strip_b, 200), 300);
    frames(20);
    Picture gone(shot());
    ASSERT_TRUE(gone.ok());
    EXPECT_NEAR(gone.at(strip_edge).b, sky.b, 3);
    EXPECT_EQ(gone.bright(strip_a, strip_b, 200), 0);
}

}  // namespace

#endif  // SKYRUN_HAVE_WINDOW
