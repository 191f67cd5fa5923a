// The three ad test screens, driven through their buttons.
#include "ad_fixture.h"
#include "ads/Demo.h"
#include "ads/ShowFb.h"
#include "ads/TestPromo.h"

using ads_test::AdTest;
using ads_test::facade_object;
using ads_test::scene_of;
using Lines = std::vector<std::string>;

namespace {

// Builds the JSON of a button whose click calls the given method on a component of the object
// "Screens". The arguments are pasted in unescaped, so they must not contain quotes or
// backslashes.
std::string button(const std::string& name, const std::string& type, const std::string& call) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Button", "fields": {"on_click":
        [{"target": "Screens", "component": ")" + type + R"(", "call": ")" + call + R"("}]}}]})";
}

// Only ids 0 and 1 exist. Placement 0 does not skip its first request, so the first click on an
// interstitial button already shows an ad.
const char* kPlacements = R"([
    {"adSequence": ["AdmobInterstitial"], "failOver": "AdmobInterstitial", "skipFirst": false},
    {"adSequence": ["VidoraInterstitial"], "skipFirst": true}])";

class TestScreensTest : public AdTest {
protected:
    // Loads one scene with the facade and all three screens on a single object, plus a child
    // button for each call under test. What the networks have should be set before this, because
    // loading already makes requests.
    void open_screens() {
        const std::string screens = R"({"name": "Screens", "components": [
            {"type": "Demo"}, {"type": "TestPromo", "fields": {"rewardText": "Screens/Answer"}}, {"type": "ShowFb"}],
            "children": [{"name": "Answer", "components": [{"type": "Text"}]},)" +
                                    button("ShowBanner", "Demo", "ShowBanner") + "," +
                                    button("HideBanner", "Demo", "HideBanner") + "," +
                                    button("ShowInt", "Demo", "ShowInt") + "," +
                                    button("ShowReward", "Demo", "ShowReward") + "," +
                                    button("Show", "TestPromo", "Show") + "," +
                                    button("CheckReward", "TestPromo", "CheckReward") + "," +
                                    button("ShowRewarded", "TestPromo", "ShowRewarded") + "," +
                                    button("MainMenu", "TestPromo", "MainMenu") + "," +
                                    button("ToDemo", "ShowFb", "Demo") + "," +
                                    button("ShowFb", "ShowFb", "Show") + "]}";
        add_scene_json("Screens", scene_of(facade_object(kPlacements, R"(, "GPStartAppID": "start-1")") + "," + screens));
        // The scene buttons load "Main" and "Demo" by name, so both must be registered before a
        // click.
        add_scene_json("Main", scene_of(R"({"name": "MainRoot"})"));
        add_scene_json("Demo", scene_of(R"({"name": "DemoRoot"})"));
        load("Screens");
        // One frame has to pass before the tests look, so that what the screens do on arrival has
        // happened.
        frame();
    }
};

}  // namespace

TEST_F(TestScreensTest, TestPromoShowsTheBannerThenTheSplashOnArrival) {
    open_screens();
    // The count is asserted first because the next line indexes the second banner.
    ASSERT_EQ(sdk->banners.size(), 2u);
    EXPECT_TRUE(sdk->banners[1]->visible);
    EXPECT_EQ(sdk->splashes_shown, 1);
    auto& c = sdk->calls;
    auto show = std::find(c.begin(), c.end(), "admob.banner.show");
    auto splash = std::find(c.begin(), c.end(), "startapp.show_splash start-1");
    ASSERT_NE(show, c.end());
    // Both searches give the first occurrence, so this compares their order. A splash that never
    // came would yield end() and still compare as later; the splashes_shown check above is what
    // proves it came.
    EXPECT_LT(show, splash);
}

TEST_F(TestScreensTest, CheckRewardWithNothingReadySaysSoAndRequestsAgain) {
    open_screens();
    const size_t from = mark();
    click("Screens/CheckReward");
    // The text is compared letter by letter, so the spelling here has to stay the same as the one
    // the component writes.
    EXPECT_EQ(label("Screens/Answer"), "No Reward Not Awailable");
    EXPECT_EQ(count_since(from, "admob.rewarded.create"), 1);

    // The first click requested this ad. Marking it loaded lets the second click answer yes
    // without another request.
    sdk->rewarded_ads.back()->loaded = true;
    const size_t again = mark();
    click("Screens/CheckReward");
    EXPECT_EQ(label("Screens/Answer"), "Yes Reward Awailable");
    EXPECT_EQ(count_since(again, "admob.rewarded.create"), 0);
}

TEST_F(TestScreensTest, ShowRewardedShowsPlacementZerosInterstitialAndNoReward) {
    sdk->interstitial_fill.by_default = true;
    open_screens();
    // A rewarded ad is made ready on purpose: the zero count of rewarded shows below then means it
    // was passed over, not that there was none to show.
    sdk->rewarded_ads.back()->loaded = true;
    clear_log();
    const size_t from = mark();
    click("Screens/ShowRewarded");
    EXPECT_EQ(log_texts(), (Lines{"0", "AdmobInterstitial"}));
    EXPECT_EQ(count_since(from, "admob.interstitial.show"), 1);
    EXPECT_EQ(count_since(from, "admob.rewarded.show"), 0);
    EXPECT_EQ(KorvexSdk::Instance()->reward_count(), 0);
}

TEST_F(TestScreensTest, DemoButtonsReachTheFacade) {
    sdk->interstitial_fill.by_default = true;
    open_screens();
    struct Row {
        const char* button;
        Lines calls;
    };
    // The rows run in order against one scene, so each starts from what the row before left.
    // "Show" can display an interstitial after "ShowInt" used one up, because every show requests
    // a replacement and by_default fills it. ShowBanner discards the old banner and builds a new
    // one, hidden until the final show.
    const Row rows[] = {
        {"ShowBanner", {"admob.banner.destroy", "admob.banner.create banner-1", "admob.banner.load", "admob.banner.hide",
                        "admob.banner.show"}},
        {"HideBanner", {"admob.banner.hide"}},
        {"ShowInt", {"admob.interstitial.is_loaded", "admob.interstitial.show", "admob.interstitial.create inter-1",
                     "admob.interstitial.load"}},
        {"ShowReward", {"admob.rewarded.is_loaded", "vidora.is_ready rewardedVideo", "admob.rewarded.create reward-1",
                        "admob.rewarded.load"}},
        {"Show", {"admob.interstitial.is_loaded", "admob.interstitial.show", "admob.interstitial.create inter-1",
                  "admob.interstitial.load"}},
    };
    for (const Row& r : rows) {
        const size_t from = mark();
        click(std::string("Screens/") + r.button);
        EXPECT_EQ(sdk->calls_from(from), r.calls) << r.button;
    }
}

// With ids 0 and 1 defined, a request for a third placement is out of range and must leave neither
// a log line nor an SDK call.
TEST_F(TestScreensTest, ShowFbAsksForAThirdPlacementThatIsNotThere) {
    open_screens();
    clear_log();
    const size_t from = mark();
    click("Screens/ShowFb");
    EXPECT_TRUE(log_texts().empty());
    EXPECT_EQ(sdk->calls.size(), from);
}

TEST_F(TestScreensTest, SceneButtonsLoadMainAndDemo) {
    open_screens();
    click("Screens/MainMenu");
    frame();
    EXPECT_EQ(scene().name(), "Main");
    ASSERT_NE(KorvexSdk::Instance(), nullptr);  // the facade came along
    // The buttons exist only in "Screens", so it must be loaded again before the second one can be
    // clicked.
    load("Screens");
    frame();
    click("Screens/ToDemo");
    frame();
    EXPECT_EQ(scene().name(), "Demo");
}

// This scene has no facade, so the components must cope with a null Instance().
TEST_F(TestScreensTest, WithoutAFacadeTheScreensDoNothing) {
    add_scene_json("Bare", scene_of(R"({"name": "Screens", "components": [{"type": "Demo"},
        {"type": "TestPromo", "fields": {"rewardText": "Screens/Answer"}}, {"type": "ShowFb"}],
        "children": [{"name": "Answer", "components": [{"type": "Text", "fields": {"text": "-"}}]}]})"));
    load("Bare");
    frame();
    auto* screens = &obj("Screens");
    // The scene has no buttons either, so the methods are called directly on the components.
    screens->get_component<Demo>()->ShowBanner();
    screens->get_component<Demo>()->ShowInt();
    screens->get_component<Demo>()->ShowReward();
    screens->get_component<TestPromo>()->CheckReward();
    screens->get_component<ShowFb>()->Show();
    EXPECT_TRUE(sdk->calls.empty());
    // The label starts as "-", so an answer written without a facade would show up here.
    EXPECT_EQ(label("Screens/Answer"), "-");
}
