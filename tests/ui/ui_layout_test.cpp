#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/bindings.h"
#include "engine/input/on_screen_controls.h"
#include "engine/ui/ui_items.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

void expect_rect(const UiRect& r, vec2 min, vec2 max, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 0.01f) << what;
    EXPECT_NEAR(r.min.y, min.y, 0.01f) << what;
    EXPECT_NEAR(r.max.x, max.x, 0.01f) << what;
    EXPECT_NEAR(r.max.y, max.y, 0.01f) << what;
}

TEST(UiLayout, ScaleKeepsTheWholeReferenceSizeOnEveryWindow) {
    const struct {
        vec2 window;
        float scale;
        vec2 canvas;
    } table[] = {
        {{1280, 720}, 1, {1280, 720}},
        {{2560, 1440}, 2, {1280, 720}},
        {{640, 360}, 0.5f, {1280, 720}},
        {{1920, 720}, 1, {1920, 720}},                        // wider: more canvas sideways
        {{1280, 1024}, 1, {1280, 1024}},                      // taller: more canvas upwards
        {{800, 600}, 0.625f, {1280, 960}},                    // 4:3
        {{1024, 768}, 0.8f, {1280, 960}},
        {{1280, 800}, 1, {1280, 800}},                        // 16:10
        {{2560, 1080}, 1.5f, {2560 / 1.5f, 720}},             // 21:9
        {{3840, 2160}, 3, {1280, 720}},
    };
    for (auto& row : table) {
        const ScreenLayout l = ScreenLayout::make({1280, 720}, row.window);
        EXPECT_NEAR(l.scale, row.scale, 1e-4f) << row.window.x << "x" << row.window.y;
        EXPECT_NEAR(l.canvas_size.x, row.canvas.x, 0.01f);
        EXPECT_NEAR(l.canvas_size.y, row.canvas.y, 0.01f);
        EXPECT_GE(l.canvas_size.x, 1280 - 0.01f);
        EXPECT_GE(l.canvas_size.y, 720 - 0.01f);
    }
}

TEST(UiLayout, CanvasPointsMapToWindowPixelsWithYFlipped) {
    const ScreenLayout l = ScreenLayout::make({1280, 720}, {2560, 1440});
    const vec2 p = l.to_window({100, 50});
    EXPECT_FLOAT_EQ(p.x, 200);
    EXPECT_FLOAT_EQ(p.y, 1440 - 100);
    const vec2 back = l.to_canvas(p);
    EXPECT_FLOAT_EQ(back.x, 100);
    EXPECT_FLOAT_EQ(back.y, 50);
    expect_rect(l.to_window(UiRect{{0, 0}, {10, 20}}), {0, 1400}, {20, 1440}, "rect to window");
}

// An exit button anchored top right, 80 units in and 60 down, stays that far from the
// corner (in scaled units) on every window.
TEST(UiLayout, AnchoredRectsFollowTheirCornersOnEveryWindow) {
    RectTransform rt;
    rt.anchor_min = rt.anchor_max = {1, 1};
    rt.anchored_position = {-80, -60};
    rt.size = {120, 70};
    for (vec2 window : {vec2(1280, 720), vec2(1920, 1080), vec2(1920, 720), vec2(800, 1000), vec2(3440, 1440)}) {
        const ScreenLayout l = ScreenLayout::make({1280, 720}, window);
        const UiRect w = l.to_window(rt.rect_in(l.canvas_rect()));
        const float s = l.scale;
        expect_rect(w, {window.x - (80 + 60) * s, (60 - 35) * s}, {window.x - (80 - 60) * s, (60 + 35) * s},
                    std::to_string(window.x) + "x" + std::to_string(window.y));
    }
}

TEST(UiLayout, StretchedAnchorsPivotsAndChildren) {
    Engine e;
    Scene& s = e.active_scene();
    GameObject& canvas = s.create_object("Canvas");
    canvas.add_component<Canvas>();
    GameObject& panel = s.create_object("Panel", &canvas);
    auto& prt = panel.add_component<RectTransform>();
    prt.anchor_min = {0, 0};
    prt.anchor_max = {1, 1};
    prt.size = {-100, -40};  // inset 50 each side, 20 top and bottom
    GameObject& corner = s.create_object("Corner", &panel);
    auto& crt = corner.add_component<RectTransform>();
    crt.anchor_min = crt.anchor_max = {0, 0};
    crt.pivot = {0, 0};
    crt.anchored_position = {10, 10};
    crt.size = {30, 20};
    GameObject& label = s.create_object("Label", &corner);  // no RectTransform: the parent's rect

    const ScreenLayout a = ScreenLayout::make({1280, 720}, {1280, 720});
    expect_rect(window_layout_rect(panel, a), {50, 20}, {1230, 700}, "panel");
    expect_rect(window_layout_rect(corner, a), {60, 30}, {90, 50}, "corner");
    expect_rect(window_layout_rect(label, a), {60, 30}, {90, 50}, "label");
    const ScreenLayout wide = ScreenLayout::make({1280, 720}, {1920, 720});
    const float cw = wide.canvas_size.x, ch = wide.canvas_size.y;
    expect_rect(window_layout_rect(panel, wide), {50, 20}, {cw - 50, ch - 20}, "panel on a wide window");
    EXPECT_EQ(root_canvas(label), canvas.get_component<Canvas>());
}

// A card too big for its canvas is drawn smaller about its pivot, whole, with its children
// and their text (UiItem::shrink) in proportion; one that fits, or is not marked, is as
// authored; one pushed out by its offset is moved back in.
TEST(UiLayout, AFittedPanelShrinksIntoItsParentWithItsChildren) {
    const struct {
        const char* what;
        vec2 size, offset;
        bool fit;
        vec2 min, max;
        float shrink;
    } cases[] = {
        {"too wide and tall", {1600, 900}, {0, 0}, true, {0, 0}, {1280, 720}, 0.8f},
        {"too tall", {640, 1440}, {0, 0}, true, {480, 0}, {800, 720}, 0.5f},
        {"fits", {900, 540}, {0, 0}, true, {190, 90}, {1090, 630}, 1},
        {"pushed off the right", {900, 540}, {300, 0}, true, {380, 90}, {1280, 630}, 1},
        {"not marked", {1600, 900}, {0, 0}, false, {-160, -90}, {1440, 810}, 1},
    };
    for (auto& c : cases) {
        Engine e;
        Scene& s = e.active_scene();
        GameObject& canvas = s.create_object("Canvas");
        canvas.add_component<Canvas>();
        GameObject& card = s.create_object("Card", &canvas);
        auto& rt = card.add_component<RectTransform>();
        rt.size = c.size;
        rt.anchored_position = c.offset;
        rt.fit_within_parent = c.fit;
        card.add_component<Image>();
        // A button 200x100 in the card's bottom-left corner, 20 in.
        GameObject& button = s.create_object("Button", &card);
        auto& brt = button.add_component<RectTransform>();
        brt.anchor_min = brt.anchor_max = brt.pivot = {0, 0};
        brt.anchored_position = {20, 20};
        brt.size = {200, 100};
        const ScreenLayout l = ScreenLayout::make({1280, 720}, {1280, 720});
        float shrink = 0;
        expect_rect(window_layout_rect(card, l, &shrink), c.min, c.max, c.what);
        EXPECT_NEAR(shrink, c.shrink, 1e-4f) << c.what;
        const float k = c.shrink;
        expect_rect(window_layout_rect(button, l), c.min + vec2(20 * k), c.min + vec2(220 * k, 120 * k),
                    std::string(c.what) + ": its button");
        // The painter's items agree, and draw the button's text as much smaller.
        int found = 0;
        for (const UiItem& it : collect_ui_items({1280, 720}, UiInsets{}))
            if (it.object == &button) {
                ++found;
                EXPECT_NEAR(it.shrink, k, 1e-4f) << c.what;
                expect_rect(it.rect, c.min + vec2(20 * k), c.min + vec2(220 * k, 120 * k), std::string(c.what) + ": item");
            }
        EXPECT_EQ(found, 1) << c.what;
    }
}

class UiItemsTest : public EngineTest {
protected:
    void SetUp() override {
        add_scene_json("Ui", R"({"objects": [
          {"name": "Top", "components": [{"type": "Canvas", "fields": {"sorting_order": 5}}], "children": [
            {"name": "Cover", "active": false, "components": [
              {"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}},
              {"type": "Image"}]}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Group", "components": [{"type": "CanvasGroup", "fields": {"alpha": 0.5}}], "children": [
              {"name": "Play", "components": [
                {"type": "RectTransform", "fields": {"anchored_position": [0, 0], "size": [200, 100]}},
                {"type": "Image"}, {"type": "Button"}], "children": [
                {"name": "Icon", "components": [{"type": "RectTransform", "fields": {"size": [50, 50]}}, {"type": "Image"}]},
                {"name": "Text", "components": [{"type": "Text", "fields": {"text": "PLAY"}}]}]}]},
            {"name": "Locked", "components": [
              {"type": "RectTransform", "fields": {"anchored_position": [400, 0], "size": [200, 100]}},
              {"type": "Image"}, {"type": "Button", "fields": {"interactable": false}}]},
            {"name": "Ghost", "components": [
              {"type": "RectTransform", "fields": {"anchored_position": [-400, 0], "size": [200, 100]}},
              {"type": "CanvasGroup", "fields": {"blocks_raycasts": false}}, {"type": "Image"}, {"type": "Button"}]},
            {"name": "Volume", "components": [
              {"type": "RectTransform", "fields": {"anchored_position": [0, -200], "size": [400, 40]}},
              {"type": "Slider", "fields": {"min_value": 0, "max_value": 10}}]},
            {"name": "Throttle", "components": [
              {"type": "RectTransform", "fields": {"anchored_position": [500, -200], "size": [60, 300]}},
              {"type": "Scrollbar", "fields": {"size": 0.2}}]},
            {"name": "Stick", "components": [
              {"type": "RectTransform", "fields": {"anchored_position": [-500, -200], "size": [200, 200]}},
              {"type": "OnScreenStick", "fields": {"horizontal_axis": "Mouse X", "vertical_axis": "Mouse Y", "dead_zone": 0}}]},
            {"name": "Brake", "components": [
              {"type": "RectTransform", "fields": {"anchored_position": [-250, -200], "size": [100, 100]}},
              {"type": "OnScreenButton", "fields": {"button": "Fire1"}}]}]}]})");
        load("Ui");
        for (const char* path : {"Canvas/Group/Play", "Canvas/Locked", "Canvas/Ghost"}) {
            Button* b = obj(path).get_component<Button>();
            const std::string name = path;
            b->on_press.listeners.push_back([this, name] { events.push_back("press " + name); });
            b->on_release.listeners.push_back([this, name] { events.push_back("release " + name); });
            b->on_click.listeners.push_back([this, name] { events.push_back("click " + name); });
        }
        // Window pixels below are those of a window with no banner strip.
        previous_insets_ = set_ui_safe_insets(nullptr);
    }
    void TearDown() override { set_ui_safe_insets(previous_insets_); }
    std::function<UiInsets()> previous_insets_;
    // Window pixel of a canvas point on a 1280x720 window.
    static vec2 px(float x, float y) { return {640 + x, 360 - y}; }
    std::vector<std::string> events;
    UiPointers pointers;
    const vec2 window{1280, 720};
};

TEST_F(UiItemsTest, ItemsComeInDrawOrderWithGroupOpacity) {
    const auto items = collect_ui_items(window);
    std::vector<std::string> names;
    for (auto& it : items) names.push_back(it.object->name);
    // The lower sorting order first; the inactive cover is left out; parents before children.
    const std::vector<std::string> expect = {"Canvas", "Group", "Play", "Icon", "Text", "Locked", "Ghost",
                                             "Volume", "Throttle", "Stick", "Brake", "Top"};
    EXPECT_EQ(names, expect);
    EXPECT_FLOAT_EQ(items[3].alpha, 0.5f);
    EXPECT_FLOAT_EQ(items[5].alpha, 1.0f);
    EXPECT_TRUE(items[3].catches_pointer);   // an image
    EXPECT_FALSE(items[4].catches_pointer);  // text lets pointers through
}

TEST_F(UiItemsTest, PointersReachTheWidgetUnderTheTopmostPicture) {
    // The icon on the button passes the press up to the button.
    EXPECT_EQ(find_pointer_target(collect_ui_items(window), px(0, 0)).widget, obj("Canvas/Group/Play").get_component<Button>());
    EXPECT_EQ(find_pointer_target(collect_ui_items(window), px(90, 40)).widget, obj("Canvas/Group/Play").get_component<Button>());
    // A locked button catches the pointer and does nothing with it.
    const PointerTarget locked = find_pointer_target(collect_ui_items(window), px(400, 0));
    EXPECT_EQ(locked.widget, nullptr);
    EXPECT_TRUE(locked.blocked);
    // A group that lets pointers through; empty space.
    EXPECT_FALSE(find_pointer_target(collect_ui_items(window), px(-400, 0)).hit());
    EXPECT_FALSE(find_pointer_target(collect_ui_items(window), px(0, 300)).hit());
    // A full-screen picture on a higher canvas covers everything below.
    obj("Top/Cover").set_active(true);
    const PointerTarget covered = find_pointer_target(collect_ui_items(window), px(0, 0));
    EXPECT_EQ(covered.widget, nullptr);
    EXPECT_TRUE(covered.blocked);
}

TEST_F(UiItemsTest, ClickIsPressReleaseClickAndNeedsTheReleaseOverTheButton) {
    EXPECT_TRUE(pointers.down(-1, px(10, 10), window));
    EXPECT_TRUE(pointers.holds(obj("Canvas/Group/Play").get_component<Button>()));
    pointers.up(-1, px(20, 5), window);
    pointers.down(-1, px(10, 10), window);
    pointers.up(-1, px(300, 300), window);  // dragged off before letting go
    EXPECT_EQ(events, (std::vector<std::string>{"press Canvas/Group/Play", "release Canvas/Group/Play",
                                                "click Canvas/Group/Play", "press Canvas/Group/Play",
                                                "release Canvas/Group/Play"}));
}

TEST_F(UiItemsTest, LockedAndPassThroughButtonsFireNothing) {
    EXPECT_TRUE(pointers.down(-1, px(400, 0), window));   // caught, nothing fires
    pointers.up(-1, px(400, 0), window);
    EXPECT_FALSE(pointers.down(-1, px(-400, 0), window));  // passes through
    pointers.up(-1, px(-400, 0), window);
    EXPECT_TRUE(events.empty());
}

TEST_F(UiItemsTest, TwoPointersPressTwoWidgetsAtOnce) {
    pointers.down(1, px(-500, -200), window);  // a finger on the stick
    pointers.down(2, px(-250, -200), window);  // another on the brake
    EXPECT_TRUE(obj("Canvas/Stick").get_component<OnScreenStick>()->held());
    EXPECT_TRUE(obj("Canvas/Brake").get_component<OnScreenButton>()->held());
    pointers.up(2, px(-250, -200), window);
    EXPECT_FALSE(obj("Canvas/Brake").get_component<OnScreenButton>()->held());
    EXPECT_TRUE(obj("Canvas/Stick").get_component<OnScreenStick>()->held());
    pointers.cancel_all();
    EXPECT_FALSE(obj("Canvas/Stick").get_component<OnScreenStick>()->held());
}

TEST_F(UiItemsTest, SlidersAndScrollbarsFollowTheDrag) {
    Slider* volume = obj("Canvas/Volume").get_component<Slider>();
    int changes = 0;
    volume->on_value_changed.listeners.push_back([&] { ++changes; });
    pointers.down(-1, px(-100, -200), window);  // a quarter along
    EXPECT_FLOAT_EQ(volume->value(), 2.5f);
    pointers.move(-1, px(100, -190), window);   // three quarters along
    EXPECT_FLOAT_EQ(volume->value(), 7.5f);
    pointers.move(-1, px(900, -190), window);   // past the end
    EXPECT_FLOAT_EQ(volume->value(), 10);
    pointers.up(-1, px(900, -190), window);
    EXPECT_EQ(changes, 3);

    // The throttle is taller than wide: it runs bottom to top, its handle 0.2 of it.
    Scrollbar* throttle = obj("Canvas/Throttle").get_component<Scrollbar>();
    EXPECT_TRUE(bar_is_vertical(*throttle, window_layout_rect(obj("Canvas/Throttle"), ScreenLayout::make({1280, 720}, window))));
    pointers.down(-1, px(500, -200 - 150 + 30), window);  // handle centre at the bottom
    EXPECT_NEAR(throttle->value(), 0, 1e-5f);
    pointers.move(-1, px(500, -200), window);               // the middle
    EXPECT_NEAR(throttle->value(), 0.5f, 1e-5f);
    pointers.move(-1, px(500, -200 + 150 - 30), window);  // handle centre at the top
    EXPECT_NEAR(throttle->value(), 1, 1e-5f);
}

TEST_F(UiItemsTest, StickTurnsTheDragIntoAxes) {
    OnScreenStick* stick = obj("Canvas/Stick").get_component<OnScreenStick>();
    pointers.down(-1, px(-500 + 50, -200), window);  // half way right
    EXPECT_NEAR(stick->value().x, 0.5f, 1e-5f);
    EXPECT_NEAR(stick->value().y, 0, 1e-5f);
    pointers.move(-1, px(-500, -200 + 300), window);  // far above: the rim
    EXPECT_NEAR(stick->value().y, 1, 1e-5f);

    InputMixer mixer;
    feed_on_screen_controls(pointers, mixer);
    mixer.commit(eng().input());
    EXPECT_NEAR(eng().input().axis("Mouse Y"), 1, 1e-5f);
    EXPECT_NEAR(eng().input().axis("Mouse X"), 0, 1e-5f);
    pointers.up(-1, px(-500, 100), window);
    feed_on_screen_controls(pointers, mixer);
    mixer.commit(eng().input());
    EXPECT_FLOAT_EQ(eng().input().axis("Mouse Y"), 0);
}

TEST_F(UiItemsTest, OnScreenButtonHoldsItsVirtualButton) {
    InputMixer mixer;
    pointers.down(-1, px(-250, -200), window);
    eng().input().begin_frame();
    feed_on_screen_controls(pointers, mixer);
    mixer.commit(eng().input());
    EXPECT_TRUE(eng().input().button_down("Fire1"));
    pointers.up(-1, px(-250, -200), window);
    eng().input().begin_frame();
    feed_on_screen_controls(pointers, mixer);
    mixer.commit(eng().input());
    EXPECT_TRUE(eng().input().button_up("Fire1"));
}

// While the advert banner is up the UI keeps clear of its strip: on every window a title and
// a button anchored to the top end below it, a button anchored to the bottom keeps its place
// above the bottom edge, a backdrop still fills the whole window, and pointers find the
// controls where they are now drawn.
class SafeAreaTest : public EngineTest {
protected:
    void SetUp() override {
        add_scene_json("Menu", R"({"objects": [
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Backdrop", "components": [
              {"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}},
              {"type": "Image"}], "children": [
              {"name": "Title", "components": [
                {"type": "RectTransform", "fields": {"anchor_min": [0.5, 1], "anchor_max": [0.5, 1],
                                                     "anchored_position": [0, -70], "size": [800, 90]}},
                {"type": "Text", "fields": {"text": "SELECT LEVEL"}}]},
              {"name": "Exit", "components": [
                {"type": "RectTransform", "fields": {"anchor_min": [1, 1], "anchor_max": [1, 1],
                                                     "anchored_position": [-80, -60], "size": [120, 70]}},
                {"type": "Image"}, {"type": "Button"}]},
              {"name": "Back", "components": [
                {"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 0],
                                                     "anchored_position": [110, 60], "size": [180, 70]}},
                {"type": "Image"}, {"type": "Button"}]}]}]}]})");
        load("Menu");
        previous_ = set_ui_safe_insets(nullptr);
    }
    void TearDown() override { set_ui_safe_insets(previous_); }
    std::function<UiInsets()> previous_;

    const UiItem& item(const std::vector<UiItem>& items, const std::string& name) {
        for (auto& it : items)
            if (it.object->name == name) return it;
        ADD_FAILURE() << "no item " << name;
        return items.front();
    }
    UiRect on_window(const std::vector<UiItem>& items, const std::string& name) {
        const UiItem& it = item(items, name);
        return it.layout.to_window(it.rect);
    }
};

TEST_F(SafeAreaTest, TopAnchorsEndBelowTheBannerOnEveryWindowAndBottomAnchorsStay) {
    const vec2 windows[] = {{800, 450}, {960, 540}, {1280, 720}, {1920, 1080}, {3840, 2160}, {1920, 720}, {1024, 768}};
    for (vec2 window : windows) {
        for (float inset : {0.0f, 56.0f}) {
            const std::string what = std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)) + " inset " +
                                     std::to_string(int(inset));
            const float banner = inset * canvas_scale({1280, 720}, window);  // the strip's pixels
            set_ui_safe_insets([inset] { return UiInsets{inset}; });
            const auto items = collect_ui_items(window);
            const UiRect title = on_window(items, "Title"), exit = on_window(items, "Exit"), back = on_window(items, "Back");
            const float scale = item(items, "Title").layout.scale;
            // Top: as far below the strip as below the window's top edge without one.
            EXPECT_NEAR(title.min.y, banner + (70 - 45) * scale, 0.05f) << what;
            EXPECT_NEAR(exit.min.y, banner + (60 - 35) * scale, 0.05f) << what;
            EXPECT_NEAR(exit.max.x, window.x - 20 * scale, 0.05f) << what;
            EXPECT_GE(title.min.y, banner) << what;
            // Bottom: the same canvas rect, the same canvas distance above the bottom edge.
            EXPECT_NEAR(back.max.y, window.y - (60 - 35) * scale, 0.05f) << what;
            expect_rect(item(items, "Back").rect, {20, 25}, {200, 95}, what + " back in canvas units");
            // The backdrop runs on under the strip; the window is all covered.
            const UiRect backdrop = on_window(items, "Backdrop");
            expect_rect(backdrop, {0, 0}, window, what + " backdrop");
            // The whole canvas is in the window below the strip.
            const ScreenLayout& l = item(items, "Title").layout;
            expect_rect(l.to_window(l.canvas_rect()), {0, banner}, window, what + " safe area");
            // Every UI pass gets the same rects.
            for (auto& it : items) {
                const UiRect r = window_layout_rect(*it.object, canvas_layout({1280, 720}, window));
                expect_rect(it.rect, r.min, r.max, what + " " + it.object->name);
            }
        }
    }
}

TEST_F(SafeAreaTest, TheInsetIsReadAtEveryLayoutAndPointersHitTheMovedRects) {
    const vec2 window{1280, 720};
    Button* exit = obj("Canvas/Backdrop/Exit").get_component<Button>();
    int clicks = 0;
    exit->on_click.listeners.push_back([&] { ++clicks; });
    bool banner = false;
    set_ui_safe_insets([&] { return UiInsets{banner ? 56.0f : 0.0f}; });
    const vec2 before = on_window(collect_ui_items(window), "Exit").center();
    banner = true;  // the banner comes up: the next layout keeps clear of it, nothing kept
    const vec2 after = on_window(collect_ui_items(window), "Exit").center();
    ASSERT_GT(after.y, 56);
    EXPECT_GT(after.y - before.y, 30);
    // Where the button was drawn before, under the strip now, is only the backdrop.
    const PointerTarget old_place = find_pointer_target(collect_ui_items(window), before);
    EXPECT_NE(old_place.widget, exit);
    EXPECT_EQ(find_pointer_target(collect_ui_items(window), after).widget, exit);
    UiPointers pointers;
    pointers.down(-1, before, window);
    pointers.up(-1, before, window);
    EXPECT_EQ(clicks, 0);
    pointers.down(-1, after, window);
    pointers.up(-1, after, window);
    EXPECT_EQ(clicks, 1);
    // Banner gone: back where it was.
    banner = false;
    EXPECT_NEAR(on_window(collect_ui_items(window), "Exit").center().y, before.y, 0.01f);
}

TEST(SafeArea, OnlyAPlainPictureFillingTheCanvasReachesUnderTheBanner) {
    Engine e;
    Scene& s = e.active_scene();
    GameObject& canvas = s.create_object("Canvas");
    canvas.add_component<Canvas>();
    auto full = [&](const std::string& name) -> GameObject& {
        GameObject& g = s.create_object(name, &canvas);
        auto& rt = g.add_component<RectTransform>();
        rt.anchor_min = {0, 0};
        rt.anchor_max = {1, 1};
        rt.size = {0, 0};
        return g;
    };
    full("Backdrop").add_component<Image>();
    full("Dimmer").add_component<RawImage>();
    GameObject& tap = full("TapAnywhere");  // a control: stays in the safe area
    tap.add_component<Image>();
    tap.add_component<Button>();
    GameObject& caption = full("Caption");  // words: stay readable, below the strip
    caption.add_component<Image>();
    caption.add_component<Text>().text = "Loading";
    full("Empty");  // nothing drawn
    GameObject& inset = full("Panel");
    inset.get_component<RectTransform>()->size = {-40, -40};  // not the whole canvas
    inset.add_component<Image>();

    const ScreenLayout l = ScreenLayout::make({1280, 720}, {1280, 720}, UiInsets{56});
    for (const char* name : {"Backdrop", "Dimmer"}) {
        const UiRect r = l.to_window(window_layout_rect(*s.find(std::string("Canvas/") + name), l));
        expect_rect(r, {0, 0}, {1280, 720}, name);
    }
    for (const char* name : {"TapAnywhere", "Caption", "Empty"}) {
        const UiRect r = l.to_window(window_layout_rect(*s.find(std::string("Canvas/") + name), l));
        expect_rect(r, {0, 56}, {1280, 720}, name);
    }
    EXPECT_GT(l.to_window(window_layout_rect(*s.find("Canvas/Panel"), l)).min.y, 56);
    // With no banner there is nothing to reach under.
    const ScreenLayout plain = ScreenLayout::make({1280, 720}, {1280, 720});
    expect_rect(plain.to_window(window_layout_rect(*s.find("Canvas/Backdrop"), plain)), {0, 0}, {1280, 720}, "no inset");
}

TEST(SafeArea, AnInsetNeverTakesMoreThanHalfTheWindow) {
    const struct {
        float inset;
        float top;  // pixels on a 1280x720 window
    } table[] = {{0, 0}, {56, 56}, {-20, 0}, {500, 360}, {NAN, 0}, {INFINITY, 0}};
    for (auto& row : table) {
        const ScreenLayout l = ScreenLayout::make({1280, 720}, {1280, 720}, UiInsets{row.inset});
        EXPECT_FLOAT_EQ(l.top, row.top) << row.inset;
        EXPECT_GT(l.canvas_size.y, 0) << row.inset;
        const vec2 p = l.to_window(l.to_canvas({100, 400}));
        EXPECT_NEAR(p.x, 100, 1e-3f) << row.inset;
        EXPECT_NEAR(p.y, 400, 1e-3f) << row.inset;
    }
}

// The window's size is read through a source every frame; when it changes between frames
// (fullscreen, a resize) the next layout and a drag already under way both follow it.
TEST_F(UiItemsTest, TheLayoutFollowsTheWindowSizeSourceBetweenFrames) {
    FixedWindowSize source({1280, 720});
    auto play_centre = [&] {
        for (const UiItem& it : collect_ui_items(source.window_size()))
            if (it.object->name == "Play") return it.layout.to_window(it.rect.center());
        ADD_FAILURE() << "no Play";
        return vec2(0);
    };
    EXPECT_NEAR(play_centre().x, 640, 0.01f);
    Slider* volume = obj("Canvas/Volume").get_component<Slider>();
    pointers.down(-1, px(-100, -200), source.window_size());  // a quarter along, at 1280x720
    EXPECT_FLOAT_EQ(volume->value(), 2.5f);
    frame();
    source.set({1920, 1080});  // the window grew between frames
    frame();
    EXPECT_NEAR(play_centre().x, 960, 0.01f);
    EXPECT_NEAR(play_centre().y, 540, 0.01f);
    // Three quarters along the slider as it is drawn now (scale 1.5, centred on 960,540).
    pointers.move(-1, {960 + 100 * 1.5f, 540 + 200 * 1.5f}, source.window_size());
    EXPECT_FLOAT_EQ(volume->value(), 7.5f);
    pointers.up(-1, {960 + 100 * 1.5f, 540 + 200 * 1.5f}, source.window_size());
}

TEST(Stick, ValueMaths) {
    const struct {
        vec2 point;
        float dead_zone;
        vec2 expect;
    } table[] = {
        {{0, 0}, 0.1f, {0, 0}},          // the centre
        {{5, 0}, 0.1f, {0, 0}},          // inside the dead zone (radius 100)
        {{100, 0}, 0.1f, {1, 0}},        // the rim
        {{55, 0}, 0.1f, {0.5f, 0}},      // half way between dead zone and rim
        {{0, -300}, 0.1f, {0, -1}},      // beyond the rim: held at it
        {{60, 80}, 0, {0.6f, 0.8f}},     // on the rim, diagonal
        {{120, 160}, 0, {0.6f, 0.8f}},   // beyond it, same direction
        {{30, 40}, 0, {0.3f, 0.4f}},
    };
    for (auto& row : table) {
        const vec2 v = stick_value({0, 0}, 100, row.point, row.dead_zone);
        EXPECT_NEAR(v.x, row.expect.x, 1e-5f) << row.point.x << "," << row.point.y;
        EXPECT_NEAR(v.y, row.expect.y, 1e-5f) << row.point.x << "," << row.point.y;
    }
    EXPECT_EQ(stick_value({0, 0}, 0, {10, 10}, 0), vec2(0, 0));
}

}  // namespace
