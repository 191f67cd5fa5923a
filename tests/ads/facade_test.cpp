// The facade's life cycle, start-up of the networks, banner, links and splash.
#include "ad_fixture.h"
#include "engine/core/registry.h"

using ads_test::AdTest;
using ads_test::facade_object;
using ads_test::scene_of;
using Lines = std::vector<std::string>;

namespace {

// Logs its creation, and can ask for the facade while its scene is still being built.
class AdsProbe : public engine::Component {
public:
    std::string label;
    bool askFacade = false;
    // The lookup is logged before the creation line, so the answer belongs to the moment before
    // this probe reports itself created.
    void on_create() override {
        if (askFacade) engine::log(label + (KorvexSdk::Instance() ? ":facade" : ":no facade"));
        engine::log(label + ":create");
    }
};

// Bundle and product of an app other than the default, so the facade is seen to ask.
class StorePlatform : public engine::RecordingPlatform {
public:
    std::string bundle_identifier() const override { return "com.example.skyrun.flight"; }
    std::string product_name() const override { return "Skyrun Flight"; }
};

// Placement 0 has skipFirst set, so its first request in a run shows nothing. VidoraInterstitial
// stands in both placements so that a second start of the same network can be observed.
const char* kTwoPlacements = R"([
    {"adSequence": ["AdmobInterstitial", "VidoraInterstitial"], "failOver": "ApplovinInterstitial", "skipFirst": true},
    {"adSequence": ["VidoraInterstitial"], "failOver": "AdmobInterstitial", "skipFirst": false}])";

}  // namespace

// Scene JSON names the component and its fields by these strings, so they must match the scenes
// written in the tests below.
SKYRUN_COMPONENT(AdsProbe) {
    t.field("label", &AdsProbe::label);
    t.field("askFacade", &AdsProbe::askFacade);
}

TEST_F(AdTest, InitialisationStartsEachNetworkOfEveryEntryInOrder) {
    start(kTwoPlacements);
    // The whole list is compared, so an extra call or a changed order fails too. A rewarded
    // request precedes each of the five entries, failovers included. Vidora is initialised once
    // because its second start finds it already initialised.
    EXPECT_EQ(sdk->calls, (Lines{
        // The banner first, made and left hidden, then the SDK itself.
        "admob.banner.create banner-1", "admob.banner.load", "admob.banner.hide", "admob.initialize app-1",
        // Placement 0: AdmobInterstitial, VidoraInterstitial, then its failover ApplovinInterstitial.
        "admob.rewarded.create reward-1", "admob.rewarded.load",
        "admob.interstitial.create inter-1", "admob.interstitial.load",
        "admob.rewarded.create reward-1", "admob.rewarded.load",
        "vidora.is_supported", "vidora.is_initialized", "vidora.initialize game-1 test_mode=0",
        "admob.rewarded.create reward-1", "admob.rewarded.load",
        "applovin.set_sdk_key key-1", "applovin.initialize",
        // Placement 1: VidoraInterstitial (already started), then AdmobInterstitial.
        "admob.rewarded.create reward-1", "admob.rewarded.load",
        "vidora.is_supported", "vidora.is_initialized",
        "admob.rewarded.create reward-1", "admob.rewarded.load",
        "admob.interstitial.create inter-1", "admob.interstitial.load"}));
}

TEST_F(AdTest, UnsupportedVideoNetworkIsNotStarted) {
    // Set before start(), since the networks are started while the scene comes up.
    sdk->vidora_supported = false;
    start(R"([{"adSequence": ["VidoraInterstitial"]}])");
    EXPECT_EQ(sdk->count("vidora.initialize"), 0);
    // The single query also shows that the failover left out of this scene does not ask Vidora.
    EXPECT_EQ(sdk->count("vidora.is_supported"), 1);
}

TEST_F(AdTest, UnknownNetworkOnlyRequestsARewardedAd) {
    // The number 3 matches no network. It stands once in the sequence and once as failover, which
    // makes the two rewarded requests expected below.
    start(R"([{"adSequence": [3], "failOver": 3}])");
    EXPECT_EQ(sdk->count("admob.rewarded.create"), 2);
    EXPECT_EQ(sdk->count("admob.interstitial.create"), 0);
    EXPECT_EQ(sdk->count("vidora.is_supported"), 0);
    EXPECT_EQ(sdk->count("applovin.initialize"), 0);
}

TEST_F(AdTest, CreationKeepsTheScreenAwakeAndReadsTheAppIdentity) {
    // Installed before start() so that the facade is created on this platform. It must derive from
    // RecordingPlatform, because recording() casts to that type unchecked.
    engine::set_platform(std::make_unique<StorePlatform>());
    KorvexSdk& ads = start("[]");
    auto& calls = recording().calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "set_screen_sleep_timeout -1"), calls.end());
    ads.RateUs();
    EXPECT_EQ(recording().opened_urls(),
              (Lines{"https://play.google.com/store/apps/details?id=com.example.skyrun.flight"}));
}

TEST_F(AdTest, MoreFunOpensTheSceneLink) {
    KorvexSdk& ads = start("[]");
    // The address comes from GPMoreFunURL in facade_object; comparing the full list also shows
    // that a single page was opened.
    ads.MoreFun();
    EXPECT_EQ(recording().opened_urls(), (Lines{"https://games.example.com/more"}));
}

TEST_F(AdTest, InstanceIsNoneWithoutAFacade) {
    // Built by hand because start() throws when the scene yields no facade.
    add_scene_json("Empty", scene_of(R"({"name": "Nothing"})"));
    load("Empty");
    frame();
    EXPECT_EQ(KorvexSdk::Instance(), nullptr);
}

TEST_F(AdTest, TheFacadeSurvivesLoadsAndAnotherOneStepsAside) {
    // The fills are scripted before loading because the facade already requests adverts at
    // start-up.
    sdk->interstitial_fill.by_default = true;
    sdk->vidora_ready["video"] = true;
    const std::string first = scene_of(facade_object(kTwoPlacements) + R"(, {"name": "Menu"})");
    add_scene_json("First", first);
    add_scene_json("Second", scene_of(facade_object(R"([{"adSequence": ["AdmobInterstitial"], "skipFirst": false}])") +
                                      R"(, {"name": "Level"})"));
    load("First");
    frame();
    KorvexSdk* ads = KorvexSdk::Instance();
    ASSERT_NE(ads, nullptr);
    clear_log();
    ads->ShowSequence(0);  // the run's first request of placement 0: skipped
    ads->ShowSequence(0);
    // Two calls give one pair of lines, since the skipped request logs nothing. The sequence's
    // first entry is logged with 1 and its second, further down, with 0: the position after moving
    // on, wrapped at two.
    EXPECT_EQ(log_texts(), (Lines{"1", "AdmobInterstitial"}));

    // Going back to "First" covers a scene that brings another copy of the very facade being kept.
    for (const char* next : {"Second", "First"}) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(eng().load_scene(next));
        frames(2);
        EXPECT_EQ(scene().name(), next);
        // The scene's own facade destroyed its object; the run's facade carries on.
        EXPECT_EQ(eng().find_all<KorvexSdk>().size(), 1u);
        EXPECT_EQ(KorvexSdk::Instance(), ads);
        EXPECT_EQ(sdk->count("admob.initialize"), 1);
    }
    EXPECT_EQ(ads->placements().size(), 2u);  // the first facade's placements, not the second's
    clear_log();
    // Had the placement's state been reset by the loads, this call would be skipped again. Instead
    // it goes on with the second entry, VidoraInterstitial, and then wraps to the first.
    ads->ShowSequence(0);
    ads->ShowSequence(0);
    EXPECT_EQ(log_texts(), (Lines{"0", "VidoraInterstitial", "1", "AdmobInterstitial"}));
}

TEST_F(AdTest, ObjectsAfterTheFacadeInItsSceneAreCreatedToo) {
    add_scene_json("Start", scene_of(facade_object("[]") + R"(,
        {"name": "A", "components": [{"type": "AdsProbe", "fields": {"label": "a"}}]},
        {"name": "B", "components": [{"type": "AdsProbe", "fields": {"label": "b"}}]})"));
    // No frame is stepped before the two log checks, so both probes must be created during the
    // load itself. They stand after the facade so that one passed over because of it would be
    // noticed.
    load("Start");
    EXPECT_TRUE(logged("a:create"));
    EXPECT_TRUE(logged("b:create"));
    frame();
    EXPECT_EQ(&eng().keep_alive_scene(), obj("Ads").root().scene());
}

TEST_F(AdTest, AnEarlierLookupAdoptsTheFacadeBeforeItIsCreated) {
    // The asker must come before the facade in the scene: its on_create then runs first and its
    // lookup meets a facade that has not been created yet.
    add_scene_json("Start", scene_of(R"({"name": "Asker", "components": [{"type": "AdsProbe",
        "fields": {"label": "asker", "askFacade": true}}]},)" + facade_object("[]")));
    add_scene_json("Next", scene_of(R"({"name": "Level"})"));
    load("Start");
    EXPECT_TRUE(logged("asker:facade"));
    frame();
    // Found by the lookup, the facade did not destroy itself when it was created after.
    KorvexSdk* ads = KorvexSdk::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_FALSE(ads->game_object().is_destroyed());
    EXPECT_EQ(sdk->count("admob.initialize"), 1);
    // "Next" has no facade of its own, so the same pointer afterwards means the adopted one was
    // kept across the load.
    eng().load_scene("Next");
    frames(2);
    EXPECT_EQ(KorvexSdk::Instance(), ads);
}

TEST_F(AdTest, ADestroyedFacadeReadsAsNone) {
    KorvexSdk& ads = start("[]");
    engine::destroy(ads.game_object());
    // The destruction is given a frame to take effect; from here the test asks Instance() and
    // leaves the `ads` reference alone.
    frame();
    EXPECT_EQ(KorvexSdk::Instance(), nullptr);
}

TEST_F(AdTest, ApplovinPreloadsFiveSecondsOfGameTimeAfterItStarts) {
    // The failover is another network, so the two sequence entries account for both
    // ApplovinInterstitial starts.
    start(R"([{"adSequence": ["ApplovinInterstitial", "ApplovinInterstitial"], "failOver": "AdmobInterstitial"}])");
    EXPECT_EQ(sdk->count("applovin.initialize"), 2);
    run(4.9);
    EXPECT_EQ(sdk->count("applovin.preload"), 0);
    // Game time: a paused game does not get there.
    eng().set_time_scale(0);
    // About 4.92 game seconds have passed, counting the frame in start(). Were these 2 paused
    // seconds counted, the preload would come here; the 0.2 afterwards brings the total to about
    // 5.12.
    run(2);
    EXPECT_EQ(sdk->count("applovin.preload"), 0);
    eng().set_time_scale(1);
    run(0.2);
    EXPECT_EQ(sdk->count("applovin.preload"), 2);  // once per start
}

TEST_F(AdTest, ApplovinShowsItsPreloadAndPreloadsAgain) {
    // Scripts the answer for the timed preload, which comes five seconds after the start.
    sdk->applovin_fill.next = {true};
    KorvexSdk& ads = start(R"([{"adSequence": ["ApplovinInterstitial"], "skipFirst": false}])");
    run(5.1);
    clear_log();
    ads.ShowSequence(0);
    EXPECT_EQ(log_texts(), (Lines{"0", "ApplovinInterstitial"}));
    EXPECT_EQ(sdk->applovin_shows, 1);
    // One preload came from the timer and the other from the show, as no time passes between the
    // show and this check.
    EXPECT_EQ(sdk->count("applovin.preload"), 2);
}

TEST_F(AdTest, HideBannerBeforeAnyShowHidesTheStartupBanner) {
    KorvexSdk& ads = start("[]");
    ASSERT_EQ(sdk->banners.size(), 1u);
    const size_t from = mark();
    ads.HideBanner();
    // The start-up banner is hidden already, so its visible flag alone would prove nothing; the
    // recorded call shows that HideBanner reached it.
    EXPECT_EQ(sdk->calls_from(from), (Lines{"admob.banner.hide"}));
    EXPECT_FALSE(sdk->banners[0]->visible);
}

TEST_F(AdTest, EachShowBannerReplacesAndReleasesTheBannerBefore) {
    KorvexSdk& ads = start("[]");
    size_t from = mark();
    ads.ShowBanner();
    // The old banner is destroyed before the new one is created. The new one goes through the same
    // create, load and hide as at start-up, and is then shown.
    EXPECT_EQ(sdk->calls_from(from), (Lines{"admob.banner.destroy", "admob.banner.create banner-1",
                                            "admob.banner.load", "admob.banner.hide", "admob.banner.show"}));
    ads.ShowBanner();
    // One banner from start-up and one from each of the two calls.
    ASSERT_EQ(sdk->banners.size(), 3u);
    EXPECT_TRUE(sdk->banners[0]->destroyed);
    EXPECT_TRUE(sdk->banners[1]->destroyed);
    EXPECT_FALSE(sdk->banners[2]->destroyed);
    EXPECT_TRUE(sdk->banners[2]->visible);
    ads.HideBanner();  // reaches the newest banner
    EXPECT_FALSE(sdk->banners[2]->visible);
}

TEST_F(AdTest, SplashTakesItsIdFromTheFacade) {
    // The extra text is spliced straight after the placements, so it must begin with a comma.
    KorvexSdk& ads = start("[]", R"(, "GPStartAppID": "start-7")");
    ads.ShowSplashAd();
    EXPECT_EQ(sdk->count("startapp.show_splash start-7"), 1);
    EXPECT_EQ(sdk->splashes_shown, 1);
}

TEST_F(AdTest, SplashWithoutAnIdShowsNothing) {
    KorvexSdk& ads = start("[]");
    clear_log();
    const size_t from = mark();
    ads.ShowSplashAd();
    // The request still reaches the SDK, with nothing after the space, and no splash comes up
    // there.
    EXPECT_EQ(sdk->calls_from(from), (Lines{"startapp.show_splash "}));
    EXPECT_EQ(sdk->splashes_shown, 0);
    EXPECT_TRUE(log_texts().empty());
}

TEST_F(AdTest, ABadPlacementInTheSceneIsRefusedWithItsPlace) {
    engine::Scene s("Bad", 0);
    std::string err;
    // The loader is called directly on a local scene so that the refusal and its message can be
    // read. The message must name both the rejected value and the field holding it.
    EXPECT_FALSE(engine::SceneLoader::load_text(
        scene_of(facade_object(R"([{"adSequence": ["AdmobBanner"]}])")), "bad.json", s, err));
    EXPECT_NE(err.find("AdmobBanner"), std::string::npos) << err;
    EXPECT_NE(err.find("adSequences"), std::string::npos) << err;
}
