// Every screen fits every window, 800x600 to 3840x2160 and 4:3 to 21:9: no panel, label or
// control runs off the window or out of its card, and every label fits its rect at a size a
// player reads, measured with the fonts the window draws with. During play the tip band
// keeps clear of the HUD.
#include <gtest/gtest.h>

// Only where the window runtime is built: the fonts are the render layer's.
#ifdef SKYRUN_HAVE_WINDOW

#include <imgui.h>

#include <memory>
#include <string>

#include "ads/AdSdks.h"
#include "ads/HouseAds.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/on_screen_controls.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/render/draw2d.h"
#include "engine/ui/tip_band.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_items.h"
#include "progress/GameManager.h"
#include "progress/Preferences.h"
#include "support/ui_shown.h"

using namespace engine;

namespace {

// 4:3, 16:9, 16:10 and 21:9, from the smallest window the game supports to 4K.
const vec2 kWindows[] = {{800, 600},   {1024, 768},  {1280, 720},  {1280, 800}, {1920, 1080},
                         {1920, 1200}, {2560, 1080}, {3440, 1440}, {3840, 2160}};

// Smaller than this a label no longer reads (a label authored smaller keeps its own size).
constexpr float kReadablePx = 12;

std::string size_name(vec2 w) { return std::to_string(int(w.x)) + "x" + std::to_string(int(w.y)); }

using skyrun_test::shown_to_the_player;

const GameObject* card_of(const GameObject& go) {
    for (const GameObject* g = go.parent(); g; g = g->parent())
        if (g->name == "Card") return g;
    return nullptr;
}

bool inside(const UiRect& in, const UiRect& out) {
    const float e = 0.5f;
    return in.min.x >= out.min.x - e && in.min.y >= out.min.y - e && in.max.x <= out.max.x + e &&
           in.max.y <= out.max.y + e;
}

std::string rect_text(const UiRect& r) {
    return "[" + std::to_string(int(r.min.x)) + "," + std::to_string(int(r.min.y)) + " - " +
           std::to_string(int(r.max.x)) + "," + std::to_string(int(r.max.y)) + "]";
}

void click(const std::string& path) {
    std::string err;
    if (!press_button(path, &err)) ADD_FAILURE() << err;
}

class ScreensFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        context_ = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        fonts_ = new render::Fonts();
        fonts_->load();
        // The glyphs' sizes are all a measure needs: no texture, no window.
        ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
    }
    static void TearDownTestSuite() {
        delete fonts_;
        fonts_ = nullptr;
        ImGui::DestroyContext(context_);
        context_ = nullptr;
    }
    void SetUp() override {
        set_prefs(std::make_unique<MemoryPrefStore>());
        set_platform(nullptr);
        engine_ = std::make_unique<Engine>();
        std::string err;
        ASSERT_TRUE(engine_->load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
    }
    void TearDown() override {
        engine_.reset();
        ads::AdSdks::reset();
    }

    void load(const char* scene) {
        std::string err;
        ASSERT_TRUE(engine_->load_scene_now(scene, &err)) << err;
    }
    void menu() {
        load("Consent");  // brings the ad SDK and its banner, as a launch does
        engine_->run_for(0.5);
        load("MainMenu");
        engine_->run_for(4);  // the menu's buttons slide into place
    }
    void level(int n) {
        auto p = Preferences::Instance();
        p->_level = n;
        p->_levelUnlock = 12;
        p->Save();
        load("GamePlay");
        engine_->run_for(1);
    }

    // Everything shown on this screen, on every window: in the window, in its card, and every
    // label drawn whole at a readable size.
    void expect_fits(const std::string& screen) {
        for (vec2 window : kWindows) {
            const std::string where = screen + " at " + size_name(window);
            int labels = 0;
            const auto items = collect_ui_items(window);
            for (const UiItem& it : items) {
                if (it.alpha <= kFadedOut || !shown_to_the_player(*it.object)) continue;
                const UiRect r = it.layout.to_window(it.rect);
                const std::string what = where + ": " + it.object->path() + " " + rect_text(r);
                EXPECT_TRUE(inside(r, UiRect{{0, 0}, window})) << what << " runs off the window";
                if (const GameObject* card = card_of(*it.object)) {
                    EXPECT_TRUE(inside(r, it.layout.to_window(window_layout_rect(*card, it.layout))))
                        << what << " runs out of its card";
                }
                const Text* t = it.object->get_component<Text>();
                if (!t || t->text.empty() || !t->enabled()) continue;
                ++labels;
                // Drawn smaller in a fitted panel, and smaller again to fit its rect: it must
                // still read.
                const float authored = t->font_size * it.layout.scale;
                const float wanted = authored * it.shrink;
                const render::TextFit f = render::fit_text(*fonts_, t->text, wanted, r.size());
                EXPECT_TRUE(f.fits) << what << " \"" << t->text << "\" is cut: " << f.width << "x" << f.height
                                    << " px at " << f.px;
                EXPECT_GE(f.px, std::min(kReadablePx, authored) - 0.01f)
                    << what << " \"" << t->text << "\" drawn at " << f.px << " px";
            }
            EXPECT_GE(labels, 2) << where << ": the screen is not up";
        }
    }

    std::unique_ptr<Engine> engine_;
    static ImGuiContext* context_;
    static render::Fonts* fonts_;
};

ImGuiContext* ScreensFit::context_ = nullptr;
render::Fonts* ScreensFit::fonts_ = nullptr;

// A label first wraps to its rect's width, then draws smaller until it fits, but never below
// the floor: what cannot fit there says so.
TEST_F(ScreensFit, ALabelWrapsThenShrinksToItsRect) {
    const struct {
        const char* text;
        float px;
        vec2 box;
        bool fits, same_size;
        int lines;
    } cases[] = {
        {"OK", 30, {200, 60}, true, true, 1},
        {"Master volume for everything", 30, {260, 80}, true, true, 2},  // wraps, keeps its size
        {"Spacebar", 40, {120, 60}, true, false, 1},                     // one word: smaller
        {"Spacebar", 40, {120, 200}, true, false, 1},                    // smaller, not broken in two
        {"/home/player/.local/share/skyrun/prefs.sqlite3", 26, {200, 120}, true, true, 0},  // no size keeps it whole
        {"One two three four five six", 30, {260, 40}, true, false, 1},  // no room for a second line
        {"A long paragraph that no box this small could ever hold at a size anyone reads", 30, {80, 20}, false,
         false, 0},
    };
    for (auto& c : cases) {
        const render::TextFit f = render::fit_text(*fonts_, c.text, c.px, c.box);
        EXPECT_EQ(f.fits, c.fits) << c.text;
        EXPECT_EQ(f.px == c.px, c.same_size) << c.text << ": " << f.px;
        EXPECT_GE(f.px, c.px * render::kTextShrinkFloor - 0.01f) << c.text;
        if (c.lines) {
            EXPECT_EQ(f.lines, c.lines) << c.text;
        }
        if (c.fits) {
            EXPECT_LE(f.width, c.box.x + 0.5f) << c.text;
            EXPECT_LE(f.height, c.box.y + 0.5f) << c.text;
        }
    }
}

TEST_F(ScreensFit, TheFrontEndScreens) {
    const struct {
        const char* name;
        std::function<void(Engine&)> open;
    } screens[] = {
        {"main menu", [](Engine&) {}},
        {"level selection", [](Engine& e) { click("Canvas/Mainmenu/btnPlay"); e.run_for(3); }},
        {"help", [](Engine& e) { click("Canvas/Mainmenu/btnHelp"); e.run_for(1); }},
        {"settings", [](Engine& e) { click("Canvas/Mainmenu/btnSettings"); e.run_for(1); }},
        {"exit dialog", [](Engine& e) { click("Canvas/Mainmenu/btnExit"); e.run_for(1); }},
        {"rate us", [](Engine& e) { e.find_object("RateCanvas/rate_Us_Panel")->set_active(true); e.run_for(1); }},
    };
    for (auto& s : screens) {
        menu();
        if (HasFatalFailure()) return;
        s.open(*engine_);
        // Laid out below the banner's strip, as the front end always is.
        ASSERT_TRUE(ads::house_ads() && ads::house_ads()->banner_visible()) << s.name << ": no banner up";
        expect_fits(s.name);
    }
}

TEST_F(ScreensFit, TheLaunchScreens) {
    for (const char* scene : {"Consent", "Splash", "LoadingScene"}) {
        load(scene);
        engine_->run_for(0.5);
        expect_fits(scene);
    }
}

TEST_F(ScreensFit, ThePanelsOfPlay) {
    const struct {
        const char* name;
        std::function<void(Engine&)> open;
    } screens[] = {
        {"briefing", [](Engine&) {}},
        {"in play", [](Engine& e) { click("Canvas/pnMission/Card/btnClose"); e.run_for(1); }},
        {"pause",
         [](Engine& e) {
             click("Canvas/pnMission/Card/btnClose");
             e.run_for(1);
             click("Canvas/pnGamePlay/btnPause");
             e.run_for(0.5);
         }},
        {"settings from pause",
         [](Engine& e) {
             click("Canvas/pnMission/Card/btnClose");
             e.run_for(1);
             click("Canvas/pnGamePlay/btnPause");
             e.run_for(0.5);
             click("Canvas/pnPause/Card/btnSettings");
             e.run_for(0.5);
         }},
        // Rows added to a card that then outgrows the canvas: the card is drawn smaller, whole.
        {"pause with a card taller than the canvas",
         [](Engine& e) {
             click("Canvas/pnMission/Card/btnClose");
             e.run_for(1);
             click("Canvas/pnGamePlay/btnPause");
             e.run_for(0.5);
             e.find_object("Canvas/pnPause/Card")->get_component<RectTransform>()->size = {1400, 900};
         }},
        {"level complete",
         [](Engine& e) {
             click("Canvas/pnMission/Card/btnClose");
             e.run_for(1);
             GameManager::instance->LevelComplete();
             e.run_for(1);
         }},
        {"game over",
         [](Engine& e) {
             click("Canvas/pnMission/Card/btnClose");
             e.run_for(1);
             GameManager::FailBecause("Crashed into the mountains");
             GameManager::instance->GameOver();
             e.run_for(1);
         }},
    };
    for (auto& s : screens) {
        level(2);
        if (HasFatalFailure()) return;
        s.open(*engine_);
        expect_fits(s.name);
    }
}

// The HUD a tip must never cover: everything else the level's controls and the play panel
// show, but for the stretched holders they hang on.
bool hud_item(const UiItem& it, const UiRect& canvas, const std::vector<Ref<GameObject>>& tips) {
    for (const GameObject* g = it.object; g; g = g->parent())
        for (auto& t : tips)
            if (t.get() == g) return false;
    const vec2 s = it.rect.size(), c = canvas.size();
    if (s.x >= c.x * 0.9f && s.y >= c.y * 0.9f) return false;
    const std::string path = it.object->path();
    return path.rfind("Levels/", 0) == 0 || path.rfind("Canvas/pnGamePlay/", 0) == 0;
}

// Where a tip shows: its rect, or for a holder of several messages (the tutorial) theirs.
void tip_rects(const GameObject& tip, const ScreenLayout& layout, std::vector<UiRect>& out) {
    const UiRect r = window_layout_rect(tip, layout);
    const vec2 s = r.size(), c = layout.canvas_size;
    if (!(s.x >= c.x * 0.9f && s.y >= c.y * 0.9f)) {
        out.push_back(layout.to_window(r));
        return;
    }
    for (auto& ch : tip.children()) tip_rects(*ch, layout, out);
}

TEST_F(ScreensFit, EveryLevelsHudFitsAndNoTipCoversIt) {
    int bands = 0;
    for (int n = 1; n <= 12; ++n) {
        level(n);
        if (HasFatalFailure()) return;
        click("Canvas/pnMission/Card/btnClose");
        engine_->run_for(1);
        // The HUD itself, every label whole, on every window.
        expect_fits("level " + std::to_string(n) + " in play");
        for (TipBand* band : find_all<TipBand>()) {
            ++bands;
            for (vec2 window : kWindows) {
                const auto items = collect_ui_items(window);
                int hud = 0;
                for (const UiItem& it : items) {
                    if (it.alpha <= kFadedOut || !hud_item(it, it.layout.canvas_rect(), band->tips)) continue;
                    if (it.object->get_component<Text>() == nullptr && !it.catches_pointer) continue;
                    ++hud;
                    const UiRect h = it.layout.to_window(it.rect);
                    // Hidden tips too: where they show when the game shows them.
                    std::vector<UiRect> tips;
                    for (auto& tip : band->tips)
                        if (tip.get()) tip_rects(*tip.get(), it.layout, tips);
                    for (const UiRect& t : tips) {
                        const bool overlap = t.min.x < h.max.x && h.min.x < t.max.x && t.min.y < h.max.y &&
                                             h.min.y < t.max.y;
                        EXPECT_FALSE(overlap) << "level " << n << " at " << size_name(window) << ": "
                                              << "a tip " << rect_text(t) << " covers "
                                              << it.object->path() << " " << rect_text(h);
                    }
                }
                EXPECT_GE(hud, 3) << "level " << n << " at " << size_name(window) << ": no HUD up";
            }
        }
    }
    EXPECT_GE(bands, 8);
}

}  // namespace

#endif  // SKYRUN_HAVE_WINDOW
