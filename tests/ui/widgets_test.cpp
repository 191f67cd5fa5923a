/*
 * Checks the UI widgets from two sides: built directly in C++, and loaded from scene JSON with
 * add_scene_json and load, then looked up by path with obj. The first tests drive one widget at a
 * time and compare what its getters read back after clamping. Later ones cover rules that depend
 * on the object tree: whether a button takes input, which canvas draws first, where nested
 * rectangles land and how group opacity combines. Table tests stream the case name or input into
 * the assertion, so a failure names its row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/scene_loader.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// Adds nothing to EngineTest; it only gives these tests a suite name of their own.
class WidgetsTest : public EngineTest {};

// NaN compares false with every number, so a clamp written with plain comparisons can let it
// through. The tables below expect it to end at the lower bound instead.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(WidgetsTest, FillAmountStaysWithinZeroAndOne) {
    struct Case {
        float set, expect;
    };
    // Both ends, a value beyond each end, one value inside that must pass unchanged, and NaN,
    // which must read as 0. One Image serves all rows, so each set must fully replace the value
    // before it.
    const Case cases[] = {{-0.5f, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.7f, 1}, {kNaN, 0}};
    Image img;
    for (const Case& c : cases) {
        img.set_fill_amount(c.set);
        EXPECT_FLOAT_EQ(img.fill_amount(), c.expect) << "set " << c.set;
    }
}

TEST_F(WidgetsTest, LoadingBarFilledInHundredthsReachesExactlyOne) {
    // The loading screen tests for equality with 1 after adding 0.01 per step.
    Image bar;
    bar.set_fill_amount(0);
    int steps = 0;
    // The cap of 200 ends the loop if the amount never equals 1, so a broken clamp fails the test
    // instead of hanging it.
    while (bar.fill_amount() != 1.0f && steps < 200) {
        bar.set_fill_amount(bar.fill_amount() + 0.01f);
        ++steps;
    }
    EXPECT_EQ(bar.fill_amount(), 1.0f);
    // 0.01 has no exact binary form, so a hundred additions may stop just short of 1. Step 101
    // then overshoots and the clamp brings it to exactly 1, which is why 101 is allowed and not
    // only 100.
    EXPECT_LE(steps, 101);
    // One more step asks for 1.01 and must still read exactly 1, so a loading screen that checks
    // late sees the same result.
    bar.set_fill_amount(bar.fill_amount() + 0.01f);
    EXPECT_EQ(bar.fill_amount(), 1.0f);
}

TEST_F(WidgetsTest, SceneValuesGoThroughTheClampingSetters) {
    // Alpha 2.5, fill amount 3 and scrollbar value -4 lie outside their ranges on purpose. They
    // must arrive as 1, 1 and 0, while in-range values such as the size of 0.5 pass untouched.
    add_scene_json("S", R"({"objects": [{"name": "Canvas", "components": [
        {"type": "Canvas", "fields": {"sorting_order": 3, "reference_size": [800, 600]}},
        {"type": "CanvasGroup", "fields": {"alpha": 2.5, "interactable": false}},
        {"type": "Image", "fields": {"fill_amount": 3, "filled": true, "sprite": "bar"}},
        {"type": "Scrollbar", "fields": {"value": -4, "size": 0.5}},
        {"type": "Text", "fields": {"text": "199", "align": "Left", "font_size": 30}}]}]})");
    load("S");
    GameObject& c = obj("Canvas");
    EXPECT_EQ(c.get_component<Canvas>()->sorting_order, 3);
    EXPECT_EQ(c.get_component<Canvas>()->reference_size, vec2(800, 600));
    EXPECT_FLOAT_EQ(c.get_component<CanvasGroup>()->alpha, 1);
    EXPECT_FALSE(c.get_component<CanvasGroup>()->interactable);
    EXPECT_FLOAT_EQ(c.get_component<Image>()->fill_amount(), 1);
    EXPECT_EQ(c.get_component<Image>()->sprite.name, "bar");
    EXPECT_FLOAT_EQ(c.get_component<Scrollbar>()->value(), 0);
    EXPECT_FLOAT_EQ(c.get_component<Scrollbar>()->size, 0.5f);
    EXPECT_EQ(c.get_component<Text>()->align, TextAlign::Left);
    EXPECT_EQ(label("Canvas"), "199");
    CanvasGroup& g = *c.get_component<CanvasGroup>();
    // The scene data only went over the top of the alpha range, so the lower end is tried here
    // through the setter.
    g.set_alpha(-1);
    EXPECT_FLOAT_EQ(g.alpha, 0);
}

TEST_F(WidgetsTest, UnknownAlignmentIsRefusedWithItsPlace) {
    // The loader is called directly on a scene made here, so the test can read its false result
    // and error text.
    Scene s("Bad", -1);
    std::string err;
    EXPECT_FALSE(SceneLoader::load_text(
        R"({"objects": [{"name": "L", "components": [{"type": "Text", "fields": {"align": "Top"}}]}]})", "bad.json",
        s, err));
    // The place is the file name passed in plus a path with zero-based indexes: first object,
    // first component, field align. Only parts of the message are searched for, so the wording
    // around them may change.
    EXPECT_NE(err.find("bad.json: at /objects/0/components/0/fields/align"), std::string::npos) << err;
    EXPECT_NE(err.find("Left, Center, Right"), std::string::npos) << err;
}

// One step of a slider or scrollbar run: set a value, then what it reads and whether the
// change event fired.
struct ValueStep {
    float set;
    float expect;
    // Counts a change after clamping, not a call: on a range ending at 5, setting 9 fires, and
    // then setting 10 does not because the value is 5 both times.
    bool fires;
};

// Needs only value, set_value and on_value_changed, so it serves Slider and Scrollbar alike. The
// steps run in order on one widget, so each expected event depends on the value the step before
// left; reordering rows changes the results.
template <class Widget>
void run_steps(Widget& w, const std::vector<ValueStep>& steps) {
    int fired = 0;
    // The listener stays attached and refers to a local counter, so a caller must not cause
    // another change event on this widget after run_steps returns.
    w.on_value_changed.listeners.push_back([&] { ++fired; });
    for (const ValueStep& s : steps) {
        const int before = fired;
        w.set_value(s.set);
        EXPECT_FLOAT_EQ(w.value(), s.expect) << "set " << s.set;
        // The difference counts the events of this step alone, and comparing it with exactly 0 or
        // 1 also catches an event sent twice.
        EXPECT_EQ(fired - before, s.fires ? 1 : 0) << "set " << s.set;
    }
}

TEST_F(WidgetsTest, SliderKeepsItsRangeAndReportsOnlyRealChanges) {
    Slider s;
    // The bounds are plain fields, so setting them calls no setter. The value must therefore be
    // brought into range without another set_value, as the next check and the last one in this
    // test show.
    s.min_value = 2;
    s.max_value = 5;
    EXPECT_FLOAT_EQ(s.value(), 2);  // the default 0 lies below the range
    // NaN comes right after -1, when the slider already stands at its minimum of 2, so it must
    // read 2 and fire nothing.
    run_steps(s, {{3.5f, 3.5f, true},
                  {3.5f, 3.5f, false},
                  {9, 5, true},
                  {10, 5, false},
                  {-1, 2, true},
                  {kNaN, 2, false},
                  {2.25f, 2.25f, true}});
    // The share of the range covered: (2.25 - 2) / (5 - 2) = 0.25 / 3, about 0.083.
    EXPECT_FLOAT_EQ(s.normalized_value(), 0.25f / 3);
    // Narrowing the range moves the value with it.
    s.max_value = 2.1f;
    EXPECT_FLOAT_EQ(s.value(), 2.1f);
}

TEST_F(WidgetsTest, ScrollbarKeepsZeroToOne) {
    Scrollbar b;
    run_steps(b, {{0.5f, 0.5f, true}, {0.5f, 0.5f, false}, {1.5f, 1, true}, {2, 1, false}, {-3, 0, true}, {0, 0, false}});
    // The silent setter must clamp as well: 7 reads back as 1.
    b.set_value_without_notify(7);
    EXPECT_FLOAT_EQ(b.value(), 1);
}

TEST_F(WidgetsTest, SceneSliderValueIsClampedToTheRangeWhateverTheFieldOrder) {
    // The value stands before both bounds in the JSON. If it were clamped for good against bounds
    // not yet loaded, the result would depend on field order; 9 against the final range -1 to 4
    // must give 4.
    add_scene_json("S", R"({"objects": [{"name": "S", "components": [
        {"type": "Slider", "fields": {"value": 9, "min_value": -1, "max_value": 4}}]}]})");
    load("S");
    EXPECT_FLOAT_EQ(obj("S").get_component<Slider>()->value(), 4);
}

// Button rule: interactable, enabled, active in the hierarchy, not under a closed group.
TEST_F(WidgetsTest, ButtonFiresOnlyWhenItAcceptsInput) {
    struct Case {
        const char* name;
        // Changes the panel or the button to make the case. It runs after the listeners are
        // attached and before any input is sent.
        std::function<void(GameObject& panel, GameObject& button)> setup;
        bool fires;
    };
    // The last two rows guard against too strict a rule: a disabled group closes nothing, and a
    // group with alpha 0 is invisible but still lets input through.
    const Case cases[] = {
        {"plain", [](GameObject&, GameObject&) {}, true},
        {"not interactable", [](GameObject&, GameObject& b) { b.get_component<Button>()->interactable = false; }, false},
        {"component disabled", [](GameObject&, GameObject& b) { b.get_component<Button>()->set_enabled(false); }, false},
        {"object inactive", [](GameObject&, GameObject& b) { b.set_active(false); }, false},
        {"parent inactive", [](GameObject& p, GameObject&) { p.set_active(false); }, false},
        {"closed group above",
         [](GameObject& p, GameObject&) { p.add_component<CanvasGroup>().interactable = false; }, false},
        {"closed group on itself",
         [](GameObject&, GameObject& b) { b.add_component<CanvasGroup>().interactable = false; }, false},
        {"closed but disabled group",
         [](GameObject& p, GameObject&) {
             auto& g = p.add_component<CanvasGroup>();
             g.interactable = false;
             g.set_enabled(false);
         },
         true},
        {"open group, transparent",
         [](GameObject& p, GameObject&) { p.add_component<CanvasGroup>().set_alpha(0); }, true},
    };
    for (const Case& c : cases) {
        // Nothing removes the panel of the row before, so each gets its own name, and the button
        // hangs below it so that parent state can matter.
        GameObject& panel = scene().create_object(std::string("Panel ") + c.name);
        GameObject& go = scene().create_object("Button", &panel);
        Button& b = go.add_component<Button>();
        // One list for all three events checks their number and their order in a single
        // comparison.
        std::vector<std::string> seen;
        b.on_press.listeners.push_back([&] { seen.push_back("press"); });
        b.on_release.listeners.push_back([&] { seen.push_back("release"); });
        b.on_click.listeners.push_back([&] { seen.push_back("click"); });
        c.setup(panel, go);
        EXPECT_EQ(b.accepts_input(), c.fires) << c.name;
        // The return value must agree with the events: a refused call gives false and reaches no
        // listener.
        EXPECT_EQ(b.press(), c.fires) << c.name;
        EXPECT_EQ(b.release(), c.fires) << c.name;
        EXPECT_EQ(b.click(), c.fires) << c.name;
        const std::vector<std::string> all{"press", "release", "click"};
        EXPECT_EQ(seen, c.fires ? all : std::vector<std::string>{}) << c.name;
    }
}

TEST_F(WidgetsTest, ButtonTakesClicksAgainOnceReactivated) {
    GameObject& go = scene().create_object("B");
    Button& b = go.add_component<Button>();
    int clicks = 0;
    b.on_click.listeners.push_back([&] { ++clicks; });
    go.set_active(false);
    EXPECT_FALSE(b.click());
    go.set_active(true);
    EXPECT_TRUE(b.click());
    // One click, not two: the click refused while the object was inactive is not kept for later.
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, PressButtonSaysWhyItCouldNotClick) {
    add_scene_json("S", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Label", "components": [{"type": "Text"}]},
        {"name": "Locked", "components": [{"type": "Button", "fields": {"interactable": false}}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Button"}]},
        {"name": "Ok", "components": [{"type": "Button"}]}]}]})");
    load("S");
    struct Case {
        const char* path;
        const char* error;  // empty: the click goes through
    };
    // One row for each way to fail, plus one success. A locked button and a hidden one share the
    // same message.
    const Case cases[] = {
        {"Canvas/Nope", "no object at path \"Canvas/Nope\""},
        {"Canvas/Label", "object \"Canvas/Label\" has no Button"},
        {"Canvas/Locked", "button \"Canvas/Locked\" is not interactable or not active"},
        {"Canvas/Hidden", "button \"Canvas/Hidden\" is not interactable or not active"},
        {"Canvas/Ok", ""},
    };
    for (const Case& c : cases) {
        // Empty at the start of every row, so a successful click must also leave it empty.
        std::string err;
        const bool ok = press_button(c.path, &err);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.path;
        EXPECT_EQ(err, c.error) << c.path;
        // The error slot is optional, and leaving it out must not change the result. This is a
        // second real click on the same button.
        EXPECT_EQ(press_button(c.path), ok) << c.path << " without an error slot";
    }
    EXPECT_TRUE(can_click("Canvas/Ok"));
    EXPECT_FALSE(can_click("Canvas/Locked"));
    // An object without a Button counts as not clickable rather than as an error.
    EXPECT_FALSE(can_click("Canvas/Label"));
}

TEST_F(WidgetsTest, UiSetValueMovesSlidersAndScrollbarsThatTakeInput) {
    add_scene_json("S", R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Throttle", "components": [{"type": "Scrollbar"}]},
        {"name": "Speed", "components": [{"type": "Slider", "fields": {"max_value": 10}}]},
        {"name": "Locked", "components": [{"type": "Slider", "fields": {"interactable": false}}]},
        {"name": "Label", "components": [{"type": "Text"}]}]}]})");
    load("S");
    set_ui_value("Canvas/Throttle", 0.75f);
    EXPECT_FLOAT_EQ(obj("Canvas/Throttle").get_component<Scrollbar>()->value(), 0.75f);
    // 12 is above the max_value of 10 set in the scene, so the slider stops at 10.
    set_ui_value("Canvas/Speed", 12);
    EXPECT_FLOAT_EQ(obj("Canvas/Speed").get_component<Slider>()->value(), 10);
    std::string err;
    EXPECT_FALSE(ui_set_value("Canvas/Locked", 0.5f, &err));
    EXPECT_EQ(err, "slider \"Canvas/Locked\" is not interactable or not active");
    // A refused set leaves the slider where it was, at 0.
    EXPECT_FLOAT_EQ(obj("Canvas/Locked").get_component<Slider>()->value(), 0);
    // err still holds the message of the call before, so each refusal must overwrite it rather
    // than add to it.
    EXPECT_FALSE(ui_set_value("Canvas/Label", 0.5f, &err));
    EXPECT_EQ(err, "object \"Canvas/Label\" has no Slider or Scrollbar");
    EXPECT_FALSE(ui_set_value("Nowhere", 0.5f, &err));
    EXPECT_EQ(err, "no object at path \"Nowhere\"");
}

TEST_F(WidgetsTest, CanvasesDrawBySortingOrderThenSceneOrder) {
    add_scene_json("S", R"({"objects": [
        {"name": "A", "components": [{"type": "Canvas", "fields": {"sorting_order": 5}}]},
        {"name": "B", "components": [{"type": "Canvas"}]},
        {"name": "C", "components": [{"type": "Canvas", "enabled": false, "fields": {"sorting_order": 5}}]},
        {"name": "Off", "active": false, "children": [
            {"name": "D", "components": [{"type": "Canvas", "fields": {"sorting_order": -9}}]}]},
        {"name": "E", "components": [{"type": "Canvas", "fields": {"sorting_order": -1}}]},
        {"name": "F", "components": [{"type": "Canvas", "fields": {"sorting_order": 5}}]}]})");
    load("S");
    // Asks for the order again on every call, so the second comparison sees the changes made in
    // between.
    auto names = [] {
        std::vector<std::string> out;
        for (Canvas* c : canvases_in_draw_order()) out.push_back(c->game_object().name);
        return out;
    };
    // E has -1, B the default, and A and F tie at 5 and keep their scene order. C is left out
    // because it is disabled, D because its parent is inactive.
    EXPECT_EQ(names(), (std::vector<std::string>{"E", "B", "A", "F"}));
    obj("Off").set_active(true);
    obj("C").get_component<Canvas>()->set_enabled(true);
    // Written straight to the field, with no setter to announce it, and the next query must still
    // use it. A moves from 5 to 6, behind C and F, which tie at 5.
    obj("A").get_component<Canvas>()->sorting_order = 6;
    EXPECT_EQ(names(), (std::vector<std::string>{"D", "E", "B", "C", "F", "A"}));
}

TEST_F(WidgetsTest, EnclosingCanvasIsTheNearestAbove) {
    GameObject& root = scene().create_object("Root");
    Canvas& outer = root.add_component<Canvas>();
    GameObject& panel = scene().create_object("Panel", &root);
    GameObject& inner_go = scene().create_object("Inner", &panel);
    Canvas& inner = inner_go.add_component<Canvas>();
    GameObject& leaf = scene().create_object("Leaf", &inner_go);
    // The tree is Root, Panel, Inner, Leaf, with canvases on Root and Inner. Panel finds the outer
    // one; Leaf meets the inner one first and must stop there.
    EXPECT_EQ(enclosing_canvas(panel), &outer);
    EXPECT_EQ(enclosing_canvas(leaf), &inner);
    // No canvas above gives null, so callers have to be ready for it.
    EXPECT_EQ(enclosing_canvas(scene().create_object("Loose")), nullptr);
}

TEST_F(WidgetsTest, RectsLayOutAgainstTheCanvasReferenceSize) {
    struct Case {
        const char* name;
        vec2 anchor_min, anchor_max, pivot, anchored, size;
        vec2 expect_min, expect_max;
    };
    // An anchor is a share of the parent, and size is added to the span between the anchors. In
    // "moved", the anchor point (640, 360) plus (100, -50) is (740, 310), and half of 160 by 40 on
    // each side gives (660, 290) to (820, 330). In "stretched with margin", 1280 by 720 minus 20
    // leaves 10 on every side.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {160, 40}, {560, 340}, {720, 380}},
        {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {160, 40}, {660, 290}, {820, 330}},
        {"stretched with margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10}, {1270, 710}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1170, 660}, {1270, 710}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 60}, {0, 5}, {1280, 65}},
    };
    for (const Case& c : cases) {
        RectTransform rt;
        rt.anchor_min = c.anchor_min;
        rt.anchor_max = c.anchor_max;
        rt.pivot = c.pivot;
        rt.anchored_position = c.anchored;
        rt.size = c.size;
        // The parent rectangle is passed in, so no canvas or object tree is needed here.
        UiRect r = rt.rect_in(UiRect{{0, 0}, {1280, 720}});
        // Exact comparison works because every anchor and pivot in the table is 0, 0.5 or 1.
        EXPECT_EQ(r.min, c.expect_min) << c.name;
        EXPECT_EQ(r.max, c.expect_max) << c.name;
    }
}

TEST_F(WidgetsTest, LayoutRectWalksUpToTheCanvas) {
    add_scene_json("S", R"({"objects": [{"name": "Canvas",
        "components": [{"type": "Canvas", "fields": {"reference_size": [1000, 500]}}],
        "children": [{"name": "Panel", "components": [{"type": "RectTransform",
                        "fields": {"anchor_min": [0, 0], "anchor_max": [0.5, 1], "size": [0, 0]}}],
            "children": [{"name": "Group", "children": [{"name": "Button", "components": [{"type": "RectTransform",
                        "fields": {"size": [100, 20], "anchored_position": [0, 10]}}]}]}]}]}]})");
    load("S");
    UiRect canvas = layout_rect(obj("Canvas"));
    EXPECT_EQ(canvas.max, vec2(1000, 500));
    UiRect panel = layout_rect(obj("Canvas/Panel"));
    EXPECT_EQ(panel.min, vec2(0, 0));
    // An anchor_max of (0.5, 1) with no extra size is the left half of 1000 by 500 at full height.
    EXPECT_EQ(panel.max, vec2(500, 500));
    // "Group" has no rect of its own, so the button lays out in the panel's.
    UiRect button = layout_rect(obj("Canvas/Panel/Group/Button"));
    // The panel's centre is (250, 250), and the offset lifts it to (250, 260). Half of 100 by 20
    // on each side gives (200, 250) to (300, 270).
    EXPECT_EQ(button.min, vec2(200, 250));
    EXPECT_EQ(button.max, vec2(300, 270));
    EXPECT_TRUE(button.contains(button.center()));
}

TEST_F(WidgetsTest, GroupOpacityMultipliesDownTheTree) {
    GameObject& a = scene().create_object("A");
    GameObject& b = scene().create_object("B", &a);
    GameObject& c = scene().create_object("C", &b);
    a.add_component<CanvasGroup>().set_alpha(0.5f);
    auto& gb = b.add_component<CanvasGroup>();
    gb.set_alpha(0.5f);
    // C has no group itself and takes 0.5 from A times 0.5 from B. With B's group disabled, only
    // A's 0.5 is left.
    EXPECT_FLOAT_EQ(canvas_groups_alpha(c), 0.25f);
    gb.set_enabled(false);
    EXPECT_FLOAT_EQ(canvas_groups_alpha(c), 0.5f);
    gb.set_enabled(true);
    gb.blocks_raycasts = false;
    // The flag works downwards only: B's group lets rays through for C, while A, above it, still
    // blocks them.
    EXPECT_FALSE(canvas_groups_block_raycasts(c));
    EXPECT_TRUE(canvas_groups_block_raycasts(a));
}

TEST_F(WidgetsTest, RawImageTakesADownloadedPicture) {
    // A local type with just width, height and rgba, which shows that make_texture asks nothing
    // more of its source. Two pixels by one at four bytes each make the eight bytes.
    struct Picture {
        int width = 2, height = 1;
        std::vector<unsigned char> rgba{1, 2, 3, 4, 5, 6, 7, 8};
    } pic;
    RawImage img;
    img.texture = make_texture(pic, "promo");
    ASSERT_TRUE(img.texture);
    EXPECT_TRUE(img.texture->valid());
    EXPECT_EQ(img.texture->name, "promo");
    EXPECT_EQ(img.texture->rgba, pic.rgba);
    // A size of 4 by 4 with no pixels supplied must not count as valid.
    Texture broken;
    broken.width = 4;
    broken.height = 4;
    EXPECT_FALSE(broken.valid());
}

}  // namespace
