/*
 * Checks that events on buttons and sliders, bound in scene JSON, reach the operations of a script
 * component, and that the loader refuses bindings it cannot resolve. The probe's operations log a
 * line or hide their object, so the log is the main evidence: a test loads the menu, clicks or
 * sets a value, then compares log_texts(). The log accumulates, so an expected list holds what was
 * logged since loading or since clear_log(). The last test instead builds its own JSON and gives
 * it straight to SceneLoader with a scene of its own, to read the error text.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_loader.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// A tiny script whose operations buttons bind to.
class UiTestProbe : public Component {
public:
    // Logs the name of the object the probe sits on, which tells apart two probes in the same
    // scene: "ping Logic" or "ping btnSelf".
    void btn_Ping() { log("ping " + game_object().name); }
    void btnPick(int n) { log("pick " + std::to_string(n)); }
    void btn_Hide() { game_object().set_active(false); }
};

// These strings are what a binding's "call" is matched against, so renaming one breaks the JSON
// below even though it still compiles. btnPick takes an int and receives the binding's "arg";
// btn_Ping takes nothing, and giving it an "arg" is a load error.
SKYRUN_COMPONENT(UiTestProbe) {
    t.op("btn_Ping", &UiTestProbe::btn_Ping);
    t.op("btnPick", &UiTestProbe::btnPick);
    t.op("btn_Hide", &UiTestProbe::btn_Hide);
}

class UiEventsTest : public EngineTest {};

// The bindings of btnTwice carry different args (1 on press, 2 on release, 3 on click) so that the
// log shows which event fired. btnSelf has a probe of its own and bindings with no "target".
const char* kMenu = R"({"objects": [
  {"name": "Logic", "components": [{"type": "UiTestProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "btnPing", "components": [{"type": "Button", "fields": {
        "on_click": [{"target": "Logic", "component": "UiTestProbe", "call": "btn_Ping"}]}}]},
    {"name": "btnLevel4", "components": [{"type": "Button", "fields": {
        "on_click": [{"target": "Logic", "component": "UiTestProbe", "call": "btnPick", "arg": 4}]}}]},
    {"name": "btnTwice", "components": [{"type": "Button", "fields": {
        "on_press": [{"target": "Logic", "component": "UiTestProbe", "call": "btnPick", "arg": 1}],
        "on_release": [{"target": "Logic", "component": "UiTestProbe", "call": "btnPick", "arg": 2}],
        "on_click": [{"target": "Logic", "component": "UiTestProbe", "call": "btn_Ping"},
                     {"target": "Logic", "component": "UiTestProbe", "call": "btnPick", "arg": 3}]}}]},
    {"name": "btnSelf", "components": [{"type": "UiTestProbe"}, {"type": "Button", "fields": {
        "on_click": [{"component": "UiTestProbe", "call": "btn_Ping"},
                     {"component": "UiTestProbe", "call": "btn_Hide"}]}}]},
    {"name": "Volume", "components": [{"type": "Slider", "fields": {"value": 0.5,
        "on_value_changed": [{"target": "Logic", "component": "UiTestProbe", "call": "btnPick", "arg": 7}]}}]}
  ]}]})";

TEST_F(UiEventsTest, SceneBoundClicksCallTheirOperations) {
    add_scene_json("Menu", kMenu);
    load("Menu");
    EXPECT_TRUE(log_texts().empty()) << "loading a slider value fires nothing";
    click("Canvas/btnPing");
    click("Canvas/btnLevel4");
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"ping Logic", "pick 4"}));
}

TEST_F(UiEventsTest, EveryBindingOfAnEventRunsInItsOrder) {
    add_scene_json("Menu", kMenu);
    load("Menu");
    Button& b = *obj("Canvas/btnTwice").get_component<Button>();
    // A pointer's full click.
    EXPECT_TRUE(b.press());
    EXPECT_TRUE(b.release());
    EXPECT_TRUE(b.click());
    // The click event has two bindings and they run in list order: btn_Ping first, then btnPick
    // with 3.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"pick 1", "pick 2", "ping Logic", "pick 3"}));
    clear_log();
    // What the headless runner does: the click alone.
    click("Canvas/btnTwice");
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"ping Logic", "pick 3"}));
}

TEST_F(UiEventsTest, BindingWithoutTargetCallsItsOwnObject) {
    add_scene_json("Menu", kMenu);
    load("Menu");
    click("Canvas/btnSelf");
    // btn_Ping is listed before btn_Hide, so the ping is logged while the button is still active.
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"ping btnSelf"}));
    // The second binding hid the button: it takes no more clicks.
    EXPECT_FALSE(active("Canvas/btnSelf"));
    std::string err;
    EXPECT_FALSE(press_button("Canvas/btnSelf", &err));
    EXPECT_EQ(err, "button \"Canvas/btnSelf\" is not interactable or not active");
}

TEST_F(UiEventsTest, SliderChangesCallTheirBinding) {
    add_scene_json("Menu", kMenu);
    load("Menu");
    set_ui_value("Canvas/Volume", 0.8f);
    // Setting the same value again is no change, so the log below holds one "pick 7" and not two.
    set_ui_value("Canvas/Volume", 0.8f);
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"pick 7"}));
}

TEST_F(UiEventsTest, ClickOnAButtonWhoseTargetIsGoneDoesNothing) {
    add_scene_json("Menu", kMenu);
    load("Menu");
    destroy(obj("Logic"));
    frame();
    // The button is still there and still takes the click; it is the object its binding names that
    // has gone.
    click("Canvas/btnPing");
    EXPECT_TRUE(log_texts().empty());
}

TEST_F(UiEventsTest, BadBindingsAreRefusedNamingThePlace) {
    struct Case {
        const char* binding;
        const char* message;
    };
    const Case cases[] = {
        {R"({"target": "Logic", "component": "UiTestProbe", "call": "btn_Nope"})",
         "UiTestProbe has no bindable operation \"btn_Nope\""},
        {R"({"target": "Logic", "component": "UiTestProbe", "call": "btn_Ping", "arg": 2})",
         "UiTestProbe.btn_Ping takes no argument"},
        {R"({"target": "Logic", "component": "NoSuchScript", "call": "btn_Ping"})",
         "unknown component type \"NoSuchScript\""},
        {R"({"target": "Nowhere", "component": "UiTestProbe", "call": "btn_Ping"})",
         "no object at path \"Nowhere\""},
        {R"({"target": "Canvas", "component": "UiTestProbe", "call": "btn_Ping"})",
         "object 'Canvas' has no UiTestProbe component"},
    };
    for (const Case& c : cases) {
        // The first binding is good and the bad one follows it, so the error must point at
        // on_click[1], not [0]. The rest of the expected path comes from this text too: Canvas is
        // objects/1, btn its children/0, and the Button components/0. Canvas has no probe here,
        // which the last case relies on.
        const std::string text = std::string(R"({"objects": [
            {"name": "Logic", "components": [{"type": "UiTestProbe"}]},
            {"name": "Canvas", "children": [{"name": "btn", "components": [
                {"type": "Button", "fields": {"on_click": [{"target": "Logic", "component": "UiTestProbe",
                  "call": "btn_Ping"}, )") + c.binding + "]}}]}]}]}";
        Scene s("Bad", -1);
        std::string err;
        EXPECT_FALSE(SceneLoader::load_text(text, "menu.json", s, err)) << c.binding;
        EXPECT_NE(err.find("menu.json: at /objects/1/children/0/components/0/fields/on_click[1]"), std::string::npos)
            << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_TRUE(s.roots().empty()) << "nothing half-built is kept";
    }
}

}  // namespace
