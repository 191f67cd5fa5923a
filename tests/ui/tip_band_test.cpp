// Tips take turns in one band: the newest shown one is drawn for its own time, the others
// wait out of sight and out of reach, and the game's show / hide flags stay the game's.
#include <gtest/gtest.h>

#include "engine/ui/tip_band.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class TipBandTest : public skyrun_test::EngineTest {
protected:
    void SetUp() override {
        add_scene_json("S", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
          {"type": "TipBand", "fields": {"tips": ["./Wait", "./Hint", "./Later"], "default_seconds": 4,
                                         "hidden_while": ["Canvas/Briefing", "Canvas/Pause"]}}], "children": [
            {"name": "Wait", "components": [{"type": "Tip", "fields": {"seconds": 0}}], "children": [
              {"name": "Ok", "components": [{"type": "RectTransform"}, {"type": "Button"}]}]},
            {"name": "Hint", "active": false},
            {"name": "Later", "active": false, "components": [{"type": "Tip", "fields": {"seconds": 2}}]},
            {"name": "Briefing", "active": false},
            {"name": "Pause", "active": false}]}]})");
        load("S");
        frames(30);  // half a second: fades are done
    }
    GameObject* drawn() { return obj("Canvas").get_component<TipBand>()->drawn(); }
    float alpha(const std::string& path) { return canvas_groups_alpha(obj(path)); }
    void show(const std::string& path) { obj(path).set_active(true); }
};

TEST_F(TipBandTest, TheNewestShownTipIsDrawnForItsOwnTimeThenTheOthersInTurn) {
    EXPECT_EQ(drawn(), &obj("Canvas/Wait"));
    EXPECT_FLOAT_EQ(alpha("Canvas/Wait"), 1);

    show("Canvas/Hint");
    frames(30);
    EXPECT_EQ(drawn(), &obj("Canvas/Hint"));
    EXPECT_FLOAT_EQ(alpha("Canvas/Wait"), 0);
    // Out of sight is out of reach: the waiting tip's OK takes no click, but it stays shown.
    EXPECT_TRUE(obj("Canvas/Wait").active_in_hierarchy());
    EXPECT_FALSE(obj("Canvas/Wait/Ok").get_component<Button>()->accepts_input());

    show("Canvas/Later");
    run(2.5);  // Later's 2 s are up; Hint (4 s from when it showed) is still on its time
    EXPECT_EQ(drawn(), &obj("Canvas/Hint"));
    run(1.5);  // Hint's time is up too: the tip that waits for its OK comes back
    EXPECT_EQ(drawn(), &obj("Canvas/Wait"));
    EXPECT_TRUE(obj("Canvas/Wait/Ok").get_component<Button>()->accepts_input());
    EXPECT_TRUE(obj("Canvas/Hint").active_in_hierarchy()) << "the band never hides a tip for the game";

    // Shown again, a tip starts its time again.
    obj("Canvas/Later").set_active(false);
    frame();
    show("Canvas/Later");
    frames(2);
    EXPECT_EQ(drawn(), &obj("Canvas/Later"));
}

TEST_F(TipBandTest, APausedGameHoldsItsTips) {
    show("Canvas/Later");
    frame();
    set_time_scale(0);
    frames(300);
    EXPECT_EQ(drawn(), &obj("Canvas/Later"));
    set_time_scale(1);
    run(2.1);
    EXPECT_EQ(drawn(), &obj("Canvas/Wait"));
}

// An ending closes the band: the drawn tip goes at once, out of reach, and a tip shown after
// it (a gate passed behind the end panel) is never drawn; the show flags stay the game's.
TEST_F(TipBandTest, AClosedBandDrawsNoTipFromThenOn) {
    obj("Canvas").get_component<TipBand>()->close_all();
    EXPECT_EQ(drawn(), nullptr);
    EXPECT_FLOAT_EQ(alpha("Canvas/Wait"), 0);
    EXPECT_FALSE(obj("Canvas/Wait/Ok").get_component<Button>()->accepts_input());
    EXPECT_TRUE(obj("Canvas/Wait").active_in_hierarchy());
    show("Canvas/Hint");
    frames(60);
    EXPECT_EQ(drawn(), nullptr);
    EXPECT_FLOAT_EQ(alpha("Canvas/Hint"), 0);
    EXPECT_FLOAT_EQ(alpha("Canvas/Wait"), 0);
}

// A tip goes out of sight before the next one comes in: never two half-drawn at once.
TEST_F(TipBandTest, TheNextTipComesInOnlyOnceTheLastOneIsOut) {
    const char* tips[] = {"Canvas/Wait", "Canvas/Hint", "Canvas/Later"};
    auto in_sight = [&] {
        int n = 0;
        for (const char* t : tips) n += alpha(t) > 0;
        return n;
    };
    show("Canvas/Hint");
    bool hint_seen = false;
    for (int i = 0; i < 60; ++i) {
        frame();
        EXPECT_LE(in_sight(), 1) << "frame " << i << ": Wait " << alpha("Canvas/Wait") << ", Hint " << alpha("Canvas/Hint");
        hint_seen = hint_seen || alpha("Canvas/Hint") > 0;
    }
    EXPECT_TRUE(hint_seen);
    EXPECT_FLOAT_EQ(alpha("Canvas/Hint"), 1);
    // Back and forth mid-fade: still one at a time.
    show("Canvas/Later");
    frames(3);
    obj("Canvas/Later").set_active(false);
    for (int i = 0; i < 30; ++i) {
        frame();
        EXPECT_LE(in_sight(), 1) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(alpha("Canvas/Hint"), 1);
}

// The briefing (or pause) puts the band away: nothing drawn, nothing pressed, and the tips'
// times wait for the player to read them.
TEST_F(TipBandTest, APanelOverTheBandPutsEveryTipAwayAndHoldsTheirTime) {
    for (const char* panel : {"Canvas/Briefing", "Canvas/Pause"}) {
        SCOPED_TRACE(panel);
        show("Canvas/Later");  // 2 s of its own
        frames(30);
        ASSERT_EQ(drawn(), &obj("Canvas/Later"));
        show(panel);
        frames(30);
        EXPECT_EQ(drawn(), nullptr);
        EXPECT_TRUE(obj("Canvas").get_component<TipBand>()->put_away());
        for (const char* t : {"Canvas/Wait", "Canvas/Hint", "Canvas/Later"}) EXPECT_FLOAT_EQ(alpha(t), 0) << t;
        EXPECT_FALSE(obj("Canvas/Wait/Ok").get_component<Button>()->accepts_input());
        run(5);  // longer than Later's time
        obj(panel).set_active(false);
        frames(30);
        EXPECT_EQ(drawn(), &obj("Canvas/Later")) << "its time ran while nobody could read it";
        run(1.5);  // 0.5 s before the panel and 1.5 s after it: Later's 2 s are up
        EXPECT_EQ(drawn(), &obj("Canvas/Wait"));
        EXPECT_TRUE(obj("Canvas/Wait/Ok").get_component<Button>()->accepts_input());
        obj("Canvas/Later").set_active(false);
        frames(30);
    }
}

}  // namespace
