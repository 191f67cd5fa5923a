/*
 * Checks when changes to Input become visible: set between frames or in the input phase, they
 * count from the frame that runs next or is running. A down or up edge lasts one frame, and a tap
 * is let go by itself in the frame after.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class InputTest : public skyrun_test::EngineTest {};

TEST_F(InputTest, ChangesMadeBetweenFramesAreSeenByTheNextFrame) {
    eng().input().tap_key(KeyCode::Alpha7);
    // Unlike the tapped key this button is set, so it stays held in the second frame while its
    // down edge is gone.
    eng().input().set_button("Fire1", true);
    frame();
    EXPECT_TRUE(eng().input().key_down(KeyCode::Alpha7));
    EXPECT_TRUE(eng().input().button("Alpha7"));
    EXPECT_TRUE(eng().input().button_down("Fire1"));
    frame();
    EXPECT_FALSE(eng().input().key(KeyCode::Alpha7));
    EXPECT_TRUE(eng().input().key_up(KeyCode::Alpha7));
    EXPECT_FALSE(eng().input().button_down("Fire1"));
    EXPECT_TRUE(eng().input().button("Fire1"));
    frame();
    EXPECT_FALSE(eng().input().key_up(KeyCode::Alpha7));
}

TEST_F(InputTest, ATapDuringTheInputPhaseLastsThatFrameOnly) {
    struct Tapper : Subsystem {
        bool once = true;
        void input_phase() override {
            // Without the flag the key would be tapped again in the second frame and would not
            // read as released there.
            if (once) Engine::current().input().tap_key(KeyCode::Space);
            once = false;
        }
    };
    eng().subsystem<Tapper>();
    frame();
    EXPECT_TRUE(eng().input().key_down(KeyCode::Space));
    EXPECT_TRUE(eng().input().button("Space"));  // a key drives the button of its name
    frame();
    EXPECT_FALSE(eng().input().key(KeyCode::Space));
}

TEST_F(InputTest, AxesAreClampedAndKeysReadByName) {
    eng().input().set_axis("Vertical", 3);
    EXPECT_FLOAT_EQ(eng().input().axis("Vertical"), 1.0f);
    // An axis that was never set reads 0 and is no error.
    EXPECT_FLOAT_EQ(eng().input().axis("Nothing"), 0.0f);
    EXPECT_EQ(key_from_name("Alpha0"), KeyCode::Alpha0);
    EXPECT_EQ(key_name(KeyCode::M), "M");
    EXPECT_FALSE(key_from_name("Alpha10"));
}

}  // namespace
