// A real window with an engine attached, for the tests that look at what it shows. Each test
// starts with SKYRUN_NEEDS_XVFB() and then open_window().
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/runtime.h"
#include "support/process.h"

namespace skyrun_render_test {

class WindowTest : public ::testing::Test {
protected:
    // Opens the window at width x height, vsync off and without sound; those settings are the
    // live ones until the test ends.
    void open_window(int width = 1280, int height = 720);
    void TearDown() override;
    // n frames of 1/60 s: the window's events, the engine's step, the buffer shown.
    void frames(int n);
    // The window's id for xdotool once the X server lists it (up to 15 s on a busy machine).
    std::string window_id();
    // The frame as it is drawn now, saved as a PNG in the test's own folder.
    std::string shot();

    std::string title = "Skyrun window test " + std::to_string(::getpid());
    std::unique_ptr<engine::render::WindowRuntime> rt;
    std::unique_ptr<engine::Engine> engine;

private:
    std::optional<skyrun_test::TempDir> shots_;
    int shot_count_ = 0;
};

}  // namespace skyrun_render_test
