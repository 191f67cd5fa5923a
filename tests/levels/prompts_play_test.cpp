// In play, as the player meets them: the on-screen controls come with a click and go with a
// key, the tips and the pause panel name the live bindings of the aeroplane and the device in
// use, and the pause panel repeats the level's mission.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/input/player_devices.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/ui_items.h"
#include "levels/gameplay_fixture.h"

namespace {

using levels_test::L;

class PromptsInPlay : public levels_test::GamePlayTest {
protected:
    engine::PlayerDevices& devices() { return engine::player_devices(); }
    void tap(const char* key) {
        devices().key_down(key);
        frame();
        devices().key_up(key);
        frame();
    }
    void pad_tap(const char* button) {
        devices().set_pads({{{{button, true}}, {}}});
        frame();
        devices().set_pads({{}});
        frame();
    }
    bool drawn(const std::string& path) {
        const auto items = engine::collect_ui_items({1280, 720});
        engine::GameObject* go = find(path);
        return go && std::any_of(items.begin(), items.end(), [&](const engine::UiItem& i) { return i.object == go; });
    }
};

TEST_F(PromptsInPlay, TheLeversAndSticksComeWithAClickAndGoWithAKey) {
    StartLevel(1, 1);
    devices();  // as the runner makes them: a desktop player starts on the keyboard
    CloseBriefing();
    frame();
    const std::string throttle = L(1, "Controls/Throttle");
    for (const char* c : {"Controls/Throttle", "Controls/Stick", "Controls/Rudder", "Controls/AirBrake"})
        EXPECT_FALSE(drawn(L(1, c))) << c;
    EXPECT_TRUE(drawn(L(1, "Controls/MiniMap")));
    // Space still moves the lever, drawn or not: play is the same either way.
    devices().key_down("Space");
    run(0.5);
    devices().key_up("Space");
    frame();
    const float lever = obj(throttle).get_component<engine::Scrollbar>()->value();
    EXPECT_GT(lever, 0.6f);
    EXPECT_FALSE(drawn(throttle));
    // A click on the sky brings them back; a key press hides them.
    devices().pointer_down(0, {640, 300});
    devices().pointer_up(0, {640, 300});
    frame();
    EXPECT_TRUE(drawn(throttle));
    EXPECT_TRUE(drawn(L(1, "Controls/Stick")));
    EXPECT_FLOAT_EQ(obj(throttle).get_component<engine::Scrollbar>()->value(), lever);
    tap("W");
    EXPECT_FALSE(drawn(throttle));
}

TEST_F(PromptsInPlay, TipsAndThePausePanelNameTheKeysAsReboundAndThePadInUse) {
    StartLevel(1, 1);
    engine::Bindings b = devices().bindings();
    b.kinds["aeroplane"].keys["Z"] = {*engine::parse_binding_target("-Horizontal")};
    b.kinds["aeroplane"].keys["Q"] = {};
    devices().set_bindings(b);
    CloseBriefing();
    frame();
    EXPECT_EQ(label(L(1, "Controls/Tutorial/Message1/Text")),
              "Hold Space to push the THROTTLE up and start rolling down the runway.");
    // The rudder's tip, as it shows.
    obj(L(1, "Controls/Tutorial/Message4")).set_active(true);
    frame();
    EXPECT_EQ(label(L(1, "Controls/Tutorial/Message4/Text")), "The rudder (Z / E) turns the nose without banking.");
    // A mouse player is pointed at the strip on the screen, keys named as rebound.
    devices().pointer_down(0, {640, 300});
    devices().pointer_up(0, {640, 300});
    frame();
    EXPECT_EQ(label(L(1, "Controls/Tutorial/Message4/Text")),
              "The RUDDER strip (bottom centre, or Z / E) turns the nose without banking.");

    tap("P");
    ASSERT_TRUE(active("Canvas/pnPause"));
    EXPECT_EQ(label("Canvas/pnPause/Card/Objective"),
              "Tutorial: push the throttle up, take off along the runway, fly through the rings and land in the "
              "landing zone at the far end.");
    const std::string controls = "Canvas/pnPause/Card/Controls/";
    EXPECT_NE(label(controls + "Aeroplane").find("rudder Z / E"), std::string::npos) << label(controls + "Aeroplane");
    EXPECT_NE(label(controls + "Aeroplane").find("throttle Space / C"), std::string::npos);
    for (const char* other : {"Helicopter", "Car", "Diver"}) EXPECT_EQ(label(controls + other), "") << other;

    // Resumed and paused again from the pad: the pad's names.
    pad_tap("start");
    ASSERT_FALSE(active("Canvas/pnPause"));
    pad_tap("start");
    ASSERT_TRUE(active("Canvas/pnPause"));
    EXPECT_NE(label(controls + "Aeroplane").find("rudder LB / RB"), std::string::npos) << label(controls + "Aeroplane");
    EXPECT_NE(label(controls + "Aeroplane").find("throttle RT / LT"), std::string::npos);
    EXPECT_NE(label(L(1, "Controls/Tutorial/Message4/Text")).find("(LB / RB)"), std::string::npos);
}

TEST_F(PromptsInPlay, TheHelicoptersPausePanelListsItsOwnControls) {
    StartLevel(5, 5);
    CloseBriefing();
    frame();
    EXPECT_EQ(label(L(5, "Controls/Hint/Text")),
              "Hold Space to lift off; forward W / S or Up / Down, lean A / D or Left / Right, turn Q / E. "
              "Mind the towers!");
    tap("P");
    ASSERT_TRUE(active("Canvas/pnPause"));
    EXPECT_EQ(label("Canvas/pnPause/Card/Controls/Aeroplane"), "");
    EXPECT_NE(label("Canvas/pnPause/Card/Controls/Helicopter").find("rotate Q / E"), std::string::npos);
}

}  // namespace

namespace {

// No label a keyboard or pad player reads points at a place on the screen: a text that says
// "bottom ..." is only ever a PromptText's words for a mouse or touch player.
TEST(PromptContent, OnlyPointerPlayersAreToldWhereOnTheScreen) {
    int pointer_words = 0;
    for (int n = 1; n <= 12; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/GamePlay/level_%02d.json", n);
        std::ifstream in(std::string(SKYRUN_SCENES_DIR) + name);
        ASSERT_TRUE(in) << name;
        const nlohmann::json scene = nlohmann::json::parse(in);
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
            if (!o.is_object()) return;
            std::string shown;
            std::optional<nlohmann::json> prompt;
            for (const auto& c : o.value("components", nlohmann::json::array())) {
                if (c["type"] == "Text") shown = c.value("fields", nlohmann::json::object()).value("text", "");
                if (c["type"] == "PromptText" && c.contains("fields")) prompt = c["fields"];
            }
            auto says_where = [](const std::string& s) { return s.find("bottom") != std::string::npos; };
            if (prompt) {
                EXPECT_FALSE(says_where(prompt->value("text", ""))) << name << " " << o["name"];
                EXPECT_FALSE(says_where(prompt->value("pad_text", ""))) << name << " " << o["name"];
                pointer_words += says_where(prompt->value("pointer_text", ""));
            } else {
                EXPECT_FALSE(says_where(shown)) << name << " " << o["name"] << ": " << shown;
            }
            for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch);
        };
        for (const auto& o : scene["objects"]) walk(o);
    }
    EXPECT_GT(pointer_words, 3) << "the mouse player's tips still point at the controls";
}

}  // namespace
