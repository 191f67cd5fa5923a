// The menu music: one loop across the front-end screens, faded out once a level is up, and
// never a second copy when the menu comes back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/front_end_music.h"
#include "frontend/frontend_fixture.h"
#include "support/engine_fixture.h"
#include "support/process.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// One root object's JSON for the music: silent to 0.8 in 0.5 s, and 0.8 to silent in 1.0 s.
// "scenes" are those that start the music, while "carry_scenes" let it go on if it is already
// playing. The run times in the tests below are chosen around these two fades.
std::string music_object(const std::string& name = "Music") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "FrontEndMusic", "fields": {
        "clip": "music_menu", "volume": 0.8, "scenes": ["Consent", "Splash", "MainMenu"],
        "carry_scenes": ["LoadingScene"], "fade_in": 0.5, "fade_out": 1.0}}]})";
}

// The extra text goes straight after the music object, so it has to begin with its own comma.
std::string screen(const std::string& extra = "") {
    return R"({"objects": [{"name": "Canvas"}, )" + music_object() + extra + "]}";
}

// Gives the four front-end scenes a Music object each, so that every change between them brings in
// a possible second copy, and leaves GamePlay without one. Clips are cleared before and after, so
// a test neither inherits nor leaves any.
class MenuMusic : public EngineTest {
protected:
    MenuMusic() {
        clear_clips();
        // The tests compare play positions within the first few seconds, well short of the 19.2 s
        // at which the loop wraps.
        register_clip("music_menu", 19.2);
        for (const char* name : {"Consent", "Splash", "MainMenu", "LoadingScene"}) add_scene_json(name, screen());
        add_scene_json("GamePlay", R"({"objects": [{"name": "Levels"}]})");
    }
    ~MenuMusic() override { clear_clips(); }

    // Asks for the scene, then runs one frame, by the end of which it must be the active one.
    // Expected times and volumes after a go() therefore include that frame. A failed ASSERT in
    // here returns from go() and does not end the calling test.
    void go(const std::string& scene) {
        ASSERT_TRUE(eng().load_scene(scene));
        frame();
        ASSERT_EQ(eng().active_scene().name(), scene);
    }
    // Every copy of the music there is, kept or not.
    std::vector<FrontEndMusic*> copies() { return find_all<FrontEndMusic>(); }
    FrontEndMusic& music() {
        auto all = copies();
        // Throws because ASSERT macros need a function returning void, and this one returns a
        // reference. Googletest reports the exception as a failure of the test.
        if (all.size() != 1)
            throw std::runtime_error("expected one FrontEndMusic, found " + std::to_string(all.size()));
        return *all[0];
    }
    // Music sources sounding anywhere.
    int playing_music() {
        int n = 0;
        // The comparison yields a bool that adds 0 or 1, so sources with other clips or at rest
        // are not counted.
        for (AudioSource* s : find_all<AudioSource>()) n += s->is_playing() && s->clip.name == "music_menu";
        return n;
    }
};

TEST_F(MenuMusic, PlaysOnAcrossTheFrontEndWithoutRestarting) {
    load("Consent");
    frame();
    AudioSource* src = music().source();
    ASSERT_NE(src, nullptr);
    EXPECT_TRUE(src->is_playing());
    EXPECT_TRUE(src->loop);
    EXPECT_EQ(src->clip.name, "music_menu");
    EXPECT_EQ(src->clip.name.rfind("music", 0), 0u) << "named so it plays at the music volume";
    // The limit is 0.08. On a straight 0.5 s fade to 0.8 that is reached after 0.05 s, or three
    // frames of 1/60 s, so this must be checked right after the start.
    EXPECT_LT(src->volume, 0.8f * 0.1f) << "fading in";
    // The music's object lives in the keep-alive scene rather than in the screen's, which is how
    // it outlasts a scene change.
    EXPECT_EQ(music().game_object().scene(), &eng().keep_alive_scene());
    run(1.0);
    EXPECT_FLOAT_EQ(src->volume, 0.8f);

    for (const char* next : {"Splash", "MainMenu", "LoadingScene"}) {
        // Read before go(), whose single frame accounts for the 1/60 s added in the check below. A
        // restart would put the position near zero instead.
        const double before = src->time();
        go(next);
        EXPECT_EQ(music().source(), src) << next << ": the same music, not a copy";
        EXPECT_EQ(copies().size(), 1u) << next;
        EXPECT_EQ(eng().active_scene().find("Music"), nullptr) << next << ": the screen's own copy is gone";
        EXPECT_TRUE(src->is_playing()) << next;
        EXPECT_NEAR(src->time(), before + 1.0 / 60, 1e-6) << next << ": goes on from where it was";
        EXPECT_FLOAT_EQ(src->volume, 0.8f) << next;
        run(0.5);
    }
}

TEST_F(MenuMusic, FadesOutInTheLevelAndStaysOffOnTheWayToTheNextOne) {
    load("MainMenu");
    run(1.0);
    AudioSource* src = music().source();
    go("LoadingScene");
    go("GamePlay");
    EXPECT_TRUE(src->is_playing());
    EXPECT_LT(src->volume, 0.8f);
    float last = src->volume;
    // Five steps of 0.15 s make 0.75 s, which with the frame in go() stays inside the 1.0 s fade.
    // The volume is therefore still falling at each check and has not yet settled at zero.
    for (int i = 0; i < 5; ++i) {
        run(0.15);
        EXPECT_LT(src->volume, last) << "fading";
        last = src->volume;
    }
    run(0.3);  // 1.05 s in the level: more than the fade
    EXPECT_FALSE(src->is_playing());
    EXPECT_EQ(copies().size(), 1u) << "kept, silent, for the menu's return";

    go("LoadingScene");  // Replay
    run(0.2);
    EXPECT_FALSE(src->is_playing()) << "the loading screen carries the music, it does not start it";
    go("GamePlay");
    run(2.0);
    EXPECT_FALSE(src->is_playing());
}

TEST_F(MenuMusic, BackToTheMenuStartsItOnceWithNoSecondCopy) {
    load("Splash");
    go("MainMenu");
    go("LoadingScene");
    go("GamePlay");
    run(2.0);
    ASSERT_EQ(playing_music(), 0);
    AudioSource* src = music().source();
    // Several rounds, because a leftover copy or a second source might only show up after repeated
    // returns. The 1.5 s spent in the level outlasts the 1.0 s fade, so each round begins in
    // silence.
    for (int round = 0; round < 3; ++round) {
        go("MainMenu");
        EXPECT_EQ(copies().size(), 1u) << "round " << round;
        EXPECT_EQ(music().source(), src);
        EXPECT_EQ(playing_music(), 1);
        // One frame after the start the position is about 0.017 s. Music that resumed where it had
        // faded out would be far beyond 0.05 s.
        EXPECT_LT(src->time(), 0.05) << "from the top";
        run(1.0);
        go("LoadingScene");
        go("GamePlay");
        run(1.5);
        EXPECT_EQ(playing_music(), 0);
    }
}

TEST_F(MenuMusic, BackToTheMenuWhileFadingComesBackUpWithoutARestart) {
    load("MainMenu");
    run(1.0);
    AudioSource* src = music().source();
    go("GamePlay");
    // 0.4 s is less than half of the 1.0 s fade, so the music is quieter but still sounding when
    // the menu comes back.
    run(0.4);
    const float faded = src->volume;
    ASSERT_LT(faded, 0.8f);
    ASSERT_TRUE(src->is_playing());
    const double at = src->time();
    go("MainMenu");
    EXPECT_GT(src->time(), at) << "not started over";
    EXPECT_GT(src->volume, faded);
    // 0.5 s is the whole fade-in from silence, so it is enough from any volume in between.
    run(0.5);
    EXPECT_FLOAT_EQ(src->volume, 0.8f);
    EXPECT_EQ(copies().size(), 1u);
}

// LoadingScene is listed under "carry_scenes" alone. With nothing playing there is nothing to
// carry, and the first scene from "scenes" starts the music.
TEST_F(MenuMusic, StartedOnTheLoadingScreenItStaysSilent) {
    load("LoadingScene");
    run(1.0);
    EXPECT_EQ(playing_music(), 0);
    go("MainMenu");
    EXPECT_EQ(playing_music(), 1);
}

TEST_F(MenuMusic, OnAChildObjectItSaysSoAndKeepsNothing) {
    // The music sits under Canvas here. Keeping it would mean moving the whole canvas to the
    // keep-alive scene, so it warns and stays where it is.
    add_scene_json("Nested", R"({"objects": [{"name": "Canvas", "children": [)" + music_object() + "]}]}");
    load("Nested");
    frame();
    EXPECT_TRUE(
        logged("FrontEndMusic: \"Canvas/Music\" is not a root object, so the music stops when its scene is left"));
    EXPECT_EQ(obj("Canvas").scene(), &eng().active_scene()) << "the canvas is not dragged along";
    EXPECT_TRUE(eng().keep_alive_scene().roots().empty());
    EXPECT_EQ(playing_music(), 0) << "\"Nested\" is not one of its scenes";
}

// The game's own front-end scenes, as a player goes through them.
class GameMenuMusic : public frontend_test::FrontendTest {
protected:
    GameMenuMusic() { use_game_scenes(); }
    std::vector<FrontEndMusic*> copies() { return find_all<FrontEndMusic>(); }
};

TEST_F(GameMenuMusic, FromConsentToALevelAndBackToTheMenu) {
    load("Consent");
    frame();
    ASSERT_EQ(copies().size(), 1u);
    AudioSource* src = copies()[0]->source();
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->clip.name, "music_menu");
    EXPECT_TRUE(src->is_playing());

    click("Consent/btnContinue");
    frame();
    ASSERT_EQ(scene_name(), "Splash");
    // The splash screen moves on to the menu by itself within these 3.1 s, and the play position
    // checked below has to cover that whole wait.
    run_game(3.1);
    ASSERT_EQ(scene_name(), "MainMenu");
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_EQ(copies()[0]->source(), src);
    EXPECT_TRUE(src->is_playing());
    EXPECT_GT(src->time(), 3.0) << "one unbroken play since the consent screen";

    ASSERT_TRUE(eng().load_scene("LoadingScene"));
    // The first frame brings up the loading screen and the second finds GamePlay active, although
    // the test never asks for it: the loading screen goes on by itself.
    frame();
    frame();
    ASSERT_EQ(scene_name(), "GamePlay");
    run(3.0);
    EXPECT_FALSE(src->is_playing()) << "faded out in the level";

    ASSERT_TRUE(eng().load_scene("MainMenu"));
    frame();
    ASSERT_EQ(scene_name(), "MainMenu");
    EXPECT_EQ(copies().size(), 1u) << "no second copy from the menu's own";
    EXPECT_TRUE(src->is_playing());
}

// Every front-end screen carries the same music, so starting at any of them works alike.
TEST(FrontEndScenes, EveryFrontEndSceneHasTheSameMusicOnARootObject) {
    nlohmann::json first;
    for (const char* name : {"Consent", "Splash", "MainMenu", "LoadingScene"}) {
        const auto scene =
            nlohmann::json::parse(skyrun_test::read_text(frontend_test::kScenesDir + "/" + name + ".json"));
        std::vector<nlohmann::json> found;
        // Walks the root objects and does not look into "children", so music on a nested object
        // leaves the count at zero and fails the check below.
        for (const auto& root : scene["objects"])
            for (const auto& c : root.value("components", nlohmann::json::array()))
                if (c["type"] == "FrontEndMusic") found.push_back(c["fields"]);
        ASSERT_EQ(found.size(), 1u) << name << ": one, on a root object";
        // The first scene's fields become the reference for the others, so changing a volume or
        // fade in one scene file means changing it in all four.
        if (first.is_null()) first = found[0];
        EXPECT_EQ(found[0], first) << name;
    }
    EXPECT_EQ(first["clip"], "music_menu");
    EXPECT_EQ(first["scenes"], nlohmann::json({"Consent", "Splash", "MainMenu"}));
    EXPECT_EQ(first["carry_scenes"], nlohmann::json({"LoadingScene"}));
}

}  // namespace
