// The promos as the game ships them: the main menu's banner and icon and the gameplay scene's
// interstitial, in the real scene files, reading the feed that SKYRUN_PROMO_FEED names (a
// real HTTP server on 127.0.0.1).
#include <cstdlib>

#include <algorithm>

#include "app/runner.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_items.h"
#include "engine/ui/button.h"
#include "engine/ui/focus_group.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "progress/GameManager.h"
#include "progress/Preferences.h"
#include "promo/CrossPromo.h"
#include "promo/PromoFeed.h"
#include "promo_fixture.h"

namespace promo_test {
namespace {

const std::string kBanner = "Canvas/Mainmenu/PromoBanner";
const std::string kIcon = "Canvas/Mainmenu/PromoIcon";
const std::string kPromo = "PromoCanvas/CrossPromo";

// SKYRUN_PROMO_FEED for one test; the run's feed address goes back to the scenes' after it.
class FeedFromEnvironment {
public:
    explicit FeedFromEnvironment(const std::string& url) {
        setenv("SKYRUN_PROMO_FEED", url.c_str(), 1);
        skyrun::apply_promo_feed(nullptr, nullptr);
    }
    ~FeedFromEnvironment() {
        unsetenv("SKYRUN_PROMO_FEED");
        promo::set_feed_address("", "the test");
    }
};

class ShippedPromos : public PromoTest {
protected:
    ShippedPromos() {
        std::string err;
        if (!eng().load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) ADD_FAILURE() << err;
        srv.serve_text("/feed.xml", feed({"3"}, game(1) + game(2) + game(3)), "text/xml");
        serve_pictures();
    }
    float alpha(const std::string& path) { return obj(path).get_component<engine::CanvasGroup>()->alpha; }
    bool has_picture(const std::string& path) {
        auto* raw = obj(path).get_component<engine::RawImage>();
        return raw && raw->texture && raw->texture->valid();
    }
};

TEST_F(ShippedPromos, TheMainMenusBannerAndIconShowGameOneOfTheFeedTheEnvironmentNames) {
    const FeedFromEnvironment env(srv.url("/feed.xml"));
    load("MainMenu");
    ASSERT_TRUE(until([&] { return alpha(kBanner) == 1 && alpha(kIcon) == 1; })) << "the promos never showed";
    EXPECT_EQ(label(kBanner + "/Text"), "Game 1");
    EXPECT_EQ(label(kIcon + "/Name"), "Game 1");
    EXPECT_TRUE(has_picture(kBanner + "/Image"));
    EXPECT_TRUE(has_picture(kIcon + "/Image"));
    EXPECT_EQ(srv.hits("/feed.xml"), 2) << "one read each";

    // The icon's button is its goPromoGame: game 1's page opens and the icon moves on.
    click(kIcon);
    EXPECT_EQ(platform->opened_urls(), std::vector<std::string>{game_link(1)});
    ASSERT_TRUE(until([&] { return label(kIcon + "/Name") == "Game 2" && alpha(kIcon) == 1; }));
    EXPECT_EQ(label(kBanner + "/Text"), "Game 1") << "the banner keeps its own pick";
}

TEST_F(ShippedPromos, WithoutTheEnvironmentTheScenesOwnAddressIsReadAndThePromosStayHidden) {
    load("MainMenu");
    ASSERT_TRUE(until([&] { return logged_starting("Quenda icon ERROR: ") && logged_starting("ICON ERROR: "); }));
    settle();
    EXPECT_EQ(alpha(kBanner), 0);
    EXPECT_EQ(alpha(kIcon), 0);
    EXPECT_EQ(srv.hits("/feed.xml"), 0);
    // Out of sight, out of reach: neither a pointer nor the keys find a hidden promo.
    const auto items = engine::collect_ui_items({1280, 720});
    const auto menu_widgets = engine::UiFocus::widgets_of(*obj("Canvas/Mainmenu").get_component<engine::FocusGroup>());
    // Where the object's rect has its centre on the 1280x720 window.
    auto centre = [&](const std::vector<engine::UiItem>& laid, const std::string& path) {
        for (const engine::UiItem& it : laid)
            if (it.object == &obj(path)) return it.layout.to_window(it.rect.center());
        ADD_FAILURE() << path << " is not laid out";
        return engine::vec2(-1, -1);
    };
    for (const std::string& path : {kBanner, kIcon}) {
        const engine::Button* button = obj(path).get_component<engine::Button>();
        EXPECT_NE(engine::find_pointer_target(items, centre(items, path)).widget, button) << path;
        EXPECT_EQ(std::count(menu_widgets.begin(), menu_widgets.end(), button), 0) << path;
    }
    // Shown, the banner is there to press and to reach with the keys.
    obj(kBanner).get_component<engine::CanvasGroup>()->set_alpha(1);
    const engine::Button* banner_button = obj(kBanner).get_component<engine::Button>();
    const auto shown_items = engine::collect_ui_items({1280, 720});
    EXPECT_EQ(engine::find_pointer_target(shown_items, centre(shown_items, kBanner)).widget, banner_button);
    const auto shown = engine::UiFocus::widgets_of(*obj("Canvas/Mainmenu").get_component<engine::FocusGroup>());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), banner_button), 1);
}

TEST_F(ShippedPromos, AFeedAddressThatIsNotHttpIsRefusedWithALogLine) {
    const FeedFromEnvironment env("file:///etc/passwd");
    EXPECT_EQ(promo::feed_address(), "");
    EXPECT_TRUE(logged_starting("promo: the feed address from SKYRUN_PROMO_FEED \"file:///etc/passwd\""));
}

struct Ending {
    const char* name;
    void (GameManager::*end)();
    const char* panel;
};

class ShippedInterstitial : public ShippedPromos, public ::testing::WithParamInterface<Ending> {};

TEST_P(ShippedInterstitial, OpensFromTheEndPanelAndCloses) {
    const FeedFromEnvironment env(srv.url("/feed.xml"));
    Preferences::Instance()->Level(1);
    load("GamePlay");
    // The interstitial reads its feed as the level starts, and fetches game 1's picture.
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 1; }));
    settle();
    ((*GameManager::instance).*GetParam().end)();
    const std::string panel = std::string("Canvas/") + GetParam().panel;
    ASSERT_TRUE(until([&] { return active(panel); }));
    click(panel + "/Card/btnMoreGames");
    EXPECT_TRUE(obj("PromoCanvas").get_component<engine::Canvas>()->enabled());
    EXPECT_EQ(alpha(kPromo), 1);
    EXPECT_EQ(label(kPromo + "/Card/_t8t_title"), "Game 1");
    EXPECT_TRUE(has_picture(kPromo + "/Card/_promo512"));
    // Closing hides it and reads the feed again, for the next game.
    click(kPromo + "/Card/btnClose");
    EXPECT_FALSE(obj("PromoCanvas").get_component<engine::Canvas>()->enabled());
    EXPECT_EQ(alpha(kPromo), 0);
    EXPECT_TRUE(until_hits("/feed.xml", 2));
}

INSTANTIATE_TEST_SUITE_P(Panels, ShippedInterstitial,
                         ::testing::Values(Ending{"LevelComplete", &GameManager::LevelComplete, "pnLevelComplete"},
                                           Ending{"GameOver", &GameManager::GameOver, "pnGameOver"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace promo_test
