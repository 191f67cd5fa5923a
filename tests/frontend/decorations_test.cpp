/*
 * Runs the frontend's small timed behaviours and checks what the player would see: slides towards
 * a target, level buttons that slide after a delay, text typed letter by letter, and a
 * nine-message tutorial. Each test builds a scene from JSON, loads it by name, lets game time pass
 * and then reads positions, text or active flags back through object paths. Times are in seconds
 * and advance by sixtieths, so many checks sit one frame before and at the moment of a change. The
 * fixtures run a first frame where the behaviour has to start before the test touches it.
 */
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/fx/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "frontend/AnimateLevelButtons.h"
#include "frontend/AutoType.h"
#include "frontend/Tutorial.h"
#include "frontend_fixture.h"
#include "progress/MissionAI.h"
#include "progress/Preferences.h"

namespace {

using engine::vec2;

class Decorations : public frontend_test::FrontendTest {
protected:
    // Usable only for objects that carry a RectTransform, as the component is dereferenced at
    // once.
    engine::RectTransform& rect(const std::string& path) { return *obj(path).get_component<engine::RectTransform>(); }
};

// --- the three slides --------------------------------------------------------------------

TEST_F(Decorations, SlidesReachTheirTargetsAfterTheirDurations) {
    // The type serves both as the component's JSON type and as the object's name, so the path can
    // be built from it.
    struct Slide {
        const char* type;
        float target_x;
        double seconds;
    };
    // Kept in order of rising duration: all three slides run at once, and the loop below can only
    // move time forward, to 1.0, 2.5 and then 4.0 seconds.
    const Slide slides[] = {{"animate", -175, 1.0}, {"animateMoreGames", 192, 2.5}, {"animateRateUs", 158, 4.0}};
    std::string objects;
    for (const auto& s : slides)
        objects += std::string(objects.empty() ? "" : ",") + R"({"name": ")" + s.type +
                   R"(", "components": [{"type": "RectTransform", "fields": {"anchored_position": [400, 25]}},
                                        {"type": ")" + s.type + R"("}]})";
    add_scene_json("S", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                            objects + "]}]}");
    load("S");
    frame();  // the slides start here
    // Taken after the frame in which the slides start, so the durations are measured from there
    // and not from the load.
    const double started = engine::time().now;
    for (const auto& s : slides) {
        const std::string path = std::string("Canvas/") + s.type;
        // A frame before the end it is close but not there; at the end it is exactly there.
        run_game(started + s.seconds - 1.0 / 60 - engine::time().now);
        // The easing is almost flat here. The first slide covers 575 units, and one frame before
        // its end the quad curve has 2 * (1/60)^2 of that left, about 0.3, so it is well within 5
        // but not equal.
        EXPECT_NE(rect(path).anchored_position.x, s.target_x) << s.type;
        EXPECT_NEAR(rect(path).anchored_position.x, s.target_x, 5.0f) << s.type;
        run_game(1.0 / 60);
        EXPECT_FLOAT_EQ(rect(path).anchored_position.x, s.target_x) << s.type;
        EXPECT_FLOAT_EQ(rect(path).anchored_position.y, 25) << s.type << ": only x slides";
    }
    EXPECT_EQ(engine::tweens().count(), 0u) << "each slide runs once and ends";
}

TEST_F(Decorations, SlidesUseTheDefaultEasingAndHoldWhileTimeStands) {
    // The start of -42 lies exactly 200 from the slide's target of 158, which keeps the expected
    // fraction easy to read.
    add_scene_json("S", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Rate", "components": [{"type": "RectTransform", "fields": {"anchored_position": [-42, 0]}},
                                        {"type": "animateRateUs"}]}]}]})");
    load("S");
    frame();
    run_game(1.0);  // a quarter of 4 s: ease-in-out quad covers 1/8 of the way
    // That is 25 of the 200 units, so x is about -17. The slide moves some 0.8 units a frame at
    // this point, so the tolerance of 0.5 leaves no room for being a frame off.
    EXPECT_NEAR(rect("Canvas/Rate").anchored_position.x, -42 + 200 * 0.125f, 0.5f);
    engine::set_time_scale(0);
    const float held = rect("Canvas/Rate").anchored_position.x;
    // Sixty frames still run; with the time scale at 0 they must not move the slide.
    frames(60);
    EXPECT_FLOAT_EQ(rect("Canvas/Rate").anchored_position.x, held);
}

// --- level button slides -----------------------------------------------------------------

class LevelButtonSlide : public Decorations {
protected:
    void SetUp() override {
        add_scene_json("S", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Level1", "components": [
                {"type": "RectTransform", "fields": {"anchored_position": [1000, -50]}},
                {"type": "AnimateLevelButtons", "fields": {"xAxis": -200, "yAxis": 80, "time": 0.5, "delay": 0.25}}]}]}]})");
        load("S");
        // The component fills in rect, startingpos and final_pos when it starts, so a frame has to
        // pass before a test may call Play.
        frame();
        slide = obj("Canvas/Level1").get_component<AnimateLevelButtons>();
    }
    // Points at the component inside the loaded scene and is not owned by the fixture.
    AnimateLevelButtons* slide = nullptr;
};

TEST_F(LevelButtonSlide, StartTakesTheRectAndPositions) {
    ASSERT_TRUE(slide->rect);
    EXPECT_EQ(slide->rect.get(), &rect("Canvas/Level1"));
    EXPECT_EQ(slide->startingpos, engine::vec3(1000, -50, 0));
    // The target comes from the xAxis and yAxis fields, with z left at 0.
    EXPECT_EQ(slide->final_pos, engine::vec3(-200, 80, 0));
}

TEST_F(LevelButtonSlide, PlayWaitsItsDelayThenEasesOutToTheTarget) {
    slide->Play();
    // Uses up exactly the delay of 0.25, so the button must still be at its start.
    run_game(0.25);
    EXPECT_EQ(rect("Canvas/Level1").anchored_position, vec2(1000, -50));
    run_game(0.25);  // half of the slide: ease-out covers three quarters
    // Three quarters of 1200 units gives x = 100, and three quarters of 130 gives y = 47.5.
    // Halfway through, the button moves about 40 units a frame in x and 4 in y, so both tolerances
    // are smaller than one frame's step.
    EXPECT_NEAR(rect("Canvas/Level1").anchored_position.x, 1000 - 1200 * 0.75f, 25.0f);
    EXPECT_NEAR(rect("Canvas/Level1").anchored_position.y, -50 + 130 * 0.75f, 3.0f);
    run_game(0.25);
    EXPECT_EQ(rect("Canvas/Level1").anchored_position, vec2(-200, 80));
}

TEST_F(LevelButtonSlide, BackDuringASlideJumpsToTheStartAndStaysThere) {
    slide->Play();
    // The delay of 0.25 plus half of the 0.5 second slide.
    run_game(0.5);
    // Makes sure the button has really moved; otherwise the check after Back would pass without
    // proving anything.
    ASSERT_NE(rect("Canvas/Level1").anchored_position, vec2(1000, -50));
    slide->Back();
    EXPECT_EQ(rect("Canvas/Level1").anchored_position, vec2(1000, -50));
    // Longer than the 0.25 seconds the slide had left, so a slide still running would have carried
    // the button away.
    run_game(1.0);
    EXPECT_EQ(rect("Canvas/Level1").anchored_position, vec2(1000, -50)) << "the slide was stopped, not left running";
}

// --- typewriter ----------------------------------------------------------------------------

class Typewriter : public Decorations {
protected:
    // The word goes into the JSON as it stands, so it must not contain quotes or backslashes. No
    // frame is run here, which lets each test see the first letter appear.
    void start(const std::string& word) {
        add_scene_json("S", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Panel", "children": [{"name": "Label", "components": [
                {"type": "Text", "fields": {"text": ")" + word + R"("}},
                {"type": "AutoType", "fields": {"letterPause": 0.2}}]}]}]}]})");
        load("S");
    }
    std::string text() { return obj("Canvas/Panel/Label").get_component<engine::Text>()->text; }
};

TEST_F(Typewriter, TypesALetterEveryFramePlusLetterPauseThenClosesThePanel) {
    start("Plane");
    // One entry for each change of the label, with the time of the frame that showed it.
    struct Seen {
        double at;
        std::string text;
    };
    std::vector<Seen> seen;
    // Differs from the word's beginnings, so the first text seen is always recorded.
    std::string last = "?";
    double closed_at = -1;
    // Stops after 8 seconds if the panel never closes. Typing and the final wait should take a
    // little over 6, and closed_at then stays at -1 and fails the check below.
    for (int i = 0; i < 60 * 8 && closed_at < 0; ++i) {
        frame();
        // Looked at before the text, so the closing frame adds no entry to seen.
        if (!active("Canvas/Panel")) {
            closed_at = engine::time().now;
            break;
        }
        if (text() != last) seen.push_back({engine::time().now, last = text()});
    }
    const std::vector<std::string> growth = {"P", "Pl", "Pla", "Plan", "Plane"};
    ASSERT_EQ(seen.size(), growth.size());
    const double frame_time = 1.0 / 60;
    for (size_t i = 0; i < growth.size(); ++i) {
        EXPECT_EQ(seen[i].text, growth[i]);
        if (i == 0) {
            EXPECT_NEAR(seen[i].at, frame_time, 1e-9) << "the first letter comes at the start";
            continue;
        }
        // A pause of 0.2 seconds is 12 frames and one more goes to the next letter, 13 in all.
        // Rounding of the summed time can shift this by a frame, so 12 to 14 are accepted.
        EXPECT_NEAR(seen[i].at - seen[i - 1].at, 0.2 + frame_time, frame_time + 1e-6) << i;
    }
    // The whole word is kept in message, while the label holds only what has been typed so far.
    EXPECT_EQ(obj("Canvas/Panel/Label").get_component<AutoType>()->message, "Plane");
    ASSERT_GT(closed_at, 0) << "the panel closes";
    EXPECT_NEAR(closed_at - seen.back().at, 5.0 + 0.2 + frame_time, frame_time + 1e-6)
        << "after the last letter's pause, 5 s more";
}

TEST_F(Typewriter, AnEmptyLabelTypesNothingAndClosesAfterFiveSeconds) {
    start("");
    frame();  // the typing starts here
    // With no letters there is no letter pause either, so the wait is 5 seconds and not 5.2. This
    // stops one frame short of it, and the next frame must close the panel.
    run_game(5.0 - 1.0 / 60);
    EXPECT_TRUE(active("Canvas/Panel"));
    EXPECT_EQ(text(), "");
    run_game(1.0 / 60);
    EXPECT_FALSE(active("Canvas/Panel"));
}

TEST_F(Typewriter, ALetterBeyondAsciiIsNeverShownHalfMade) {
    start("Fl\xc3\xbcg");  // "Flüg": the ü is two bytes
    std::vector<std::string> seen;
    // Two seconds are plenty for four letters and still end before the panel closes.
    for (int i = 0; i < 60 * 2; ++i) {
        frame();
        if (seen.empty() || seen.back() != text()) seen.push_back(text());
    }
    // Typing byte by byte would add a fifth entry, "Fl" followed by the first byte of the ü alone.
    EXPECT_EQ(seen, (std::vector<std::string>{"F", "Fl", "Fl\xc3\xbc", "Fl\xc3\xbcg"}));
}

// --- tutorial ------------------------------------------------------------------------------

class TutorialTest : public Decorations {
protected:
    void start(int level) {
        // Set before the scene is loaded, so the Tutorial meets the right level from its first
        // frame.
        Preferences::Instance()->Level(level);
        std::string messages, list;
        // Builds nine inactive children T0 to T8 and, in the same order, the list of paths that
        // the Tutorial's field refers to. Starting inactive means that a message seen active was
        // shown by the Tutorial.
        for (int i = 0; i < 9; ++i) {
            messages += std::string(i ? "," : "") + R"({"name": "T)" + std::to_string(i) + R"(", "active": false})";
            list += std::string(i ? "," : "") + "\"Tutorial/T" + std::to_string(i) + "\"";
        }
        add_scene_json("S", R"({"objects": [
            {"name": "Mission", "components": [{"type": "MissionAI", "fields": {"mission": "Mission2"}}]},
            {"name": "Tutorial", "components": [{"type": "Tutorial", "fields": {"tutorials": [)" + list +
                                R"(]}}], "children": [)" + messages + "]}]}");
        load("S");
        frame();
        tutorial = obj("Tutorial").get_component<Tutorial>();
        goal = obj("Mission").get_component<MissionAI>();
    }
    // Which messages are shown, as a string of 0/1 per message.
    std::string shown() {
        std::string s;
        for (int i = 0; i < 9; ++i) s += active("Tutorial/T" + std::to_string(i)) ? '1' : '0';
        return s;
    }
    // Plain functions rather than member pointers: GCC 12's vptr check misreads calls
    // through pointers to members and reports the function's address as the object.
    using StepFn = std::function<void(Tutorial&)>;
    // In message order: steps[k] is the action that answers message k, which the walk-through test
    // relies on.
    const std::vector<StepFn> steps = {
        [](Tutorial& t) { t.CharacterMove(); }, [](Tutorial& t) { t.CharacterRotate(); },
        [](Tutorial& t) { t.PickUpCar(); },     [](Tutorial& t) { t.GunAimSet(); },
        [](Tutorial& t) { t.ShootFire(); },     [](Tutorial& t) { t.PlayerHealth(); },
        [](Tutorial& t) { t.MissionHelp(); },   [](Tutorial& t) { t.MissionKey(); },
        [](Tutorial& t) { t.Radar(); }};
    Tutorial* tutorial = nullptr;
    MissionAI* goal = nullptr;
};

TEST_F(TutorialTest, WalksTheNineMessagesInOrderAndReportsOneMissionDoneAtTheEnd) {
    start(1);
    EXPECT_EQ(shown(), "100000000");
    for (int k = 0; k < 9; ++k) {
        steps[k](*tutorial);
        EXPECT_EQ(tutorial->count, k + 1);
        EXPECT_FALSE(active("Tutorial/T" + std::to_string(k)));
        steps[k](*tutorial);  // pressed twice: count has moved on
        EXPECT_EQ(tutorial->count, k + 1);
        // Stops two frames before the second is over, when no message may be visible yet; the two
        // frames run below complete it.
        run_game(1.0 - 2.0 / 60);
        EXPECT_EQ(shown(), "000000000") << "a one-second gap before message " << k + 1;
        run_game(2.0 / 60);
        // After the ninth step there is no further message to show.
        if (k < 8) {
            EXPECT_TRUE(active("Tutorial/T" + std::to_string(k + 1)));
        }
    }
    EXPECT_EQ(shown(), "000000000");
    EXPECT_EQ(goal->count, 1) << "the end is reported once";
    // Presses every step once more after the end: the count reported to the mission must stay at
    // 1.
    for (auto& step : steps) step(*tutorial);
    run_game(2.0);
    EXPECT_EQ(goal->count, 1);
    // The first step has by now been called three times, twice in the loop and once afterwards.
    // The digit in the text is the level, as the level 2 test shows.
    EXPECT_EQ(count_logged("First Click1"), 3) << "logged at every press, whatever it does";
}

TEST_F(TutorialTest, StepsOutOfOrderAreIgnored) {
    start(1);
    tutorial->CharacterMove();
    run_game(1.0);
    tutorial->CharacterRotate();
    run_game(1.0);
    ASSERT_EQ(shown(), "001000000");
    // Of these three calls Radar and ShootFire belong to later messages and CharacterMove to one
    // already done, so both directions are covered.
    tutorial->Radar();  // message 2 is shown
    tutorial->CharacterMove();
    tutorial->ShootFire();
    // Longer than the one-second gap, so a message wrongly scheduled by these calls would have
    // appeared.
    run_game(1.5);
    EXPECT_EQ(tutorial->count, 2);
    EXPECT_EQ(shown(), "001000000");
    EXPECT_EQ(goal->count, 0);
}

TEST_F(TutorialTest, OutsideLevelOneEveryStepIsIgnoredButTheFirstMessageShows) {
    start(2);
    EXPECT_EQ(shown(), "100000000");
    // This includes CharacterMove, which answers the message being shown, so it is the level and
    // not the order that blocks it.
    for (auto& step : steps) step(*tutorial);
    run_game(2.0);
    EXPECT_EQ(tutorial->count, 0);
    EXPECT_EQ(shown(), "100000000");
    EXPECT_EQ(goal->count, 0);
    EXPECT_TRUE(logged("First Click2"));
}

}  // namespace
