// The Courses page of level selection: every course on the shelf on a row of its own with its
// title, vehicle, medal and best; one that cannot be read says so without hiding the others
// and cannot be chosen; the list is read afresh each time the page opens; choosing a row,
// by mouse or keys, plays that course; the level pages come back with their arrows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "frontend_fixture.h"
#include "progress/CourseBests.h"
#include "progress/CourseShelf.h"
#include "progress/Preferences.h"

namespace {

const std::string kPage = "Canvas/LevelSelection/Courses";

// Builds an entry that can be read: the last field, the error, stays empty. The name gives the
// file as well, so "hop" lies at /courses/hop.skyrun-course.
CourseShelfEntry course(const std::string& name, const std::string& title, const std::string& vehicle,
                        const std::string& hash) {
    return {"/courses/" + name + ".skyrun-course", name, title, vehicle, hash, ""};
}

// Puts the real front end on a made-up shelf. Opening the page calls the first callback, which
// hands over whatever `shelf` holds at that moment; choosing a row calls the second, which notes
// the file in `played`. Tests therefore change `shelf` before the page opens and read `played`
// after a click.
class CoursesPageTest : public frontend_test::FrontendTest {
protected:
    // The bests are static state, so they are reset here and again on the way out, to keep one
    // test's times from showing up in another's rows.
    CoursesPageTest() {
        use_game_scenes();
        CourseBests::Reset();
        shelf = {course("hop", "Runway hop", "aeroplane", "00000000000000a1"),
                 {"/courses/broken.skyrun-course", "broken", "", "", "", "line 4: world: world 0 does not exist"},
                 course("loop", "City loop", "car", "00000000000000a2")};
        CourseShelf::Set([this] {
            ++listed;
            return shelf;
        },
                         [this](const std::string& file, std::string& error) {
                             // Noted before the outcome is decided, so a course that is refused
                             // counts as an attempt too.
                             played.push_back(file);
                             // Any path containing "gone" stands for a file that was listed but
                             // can no longer be read when it is played.
                             if (file.find("gone") != std::string::npos) {
                                 error = file + ": cannot be read: no such file";
                                 return false;
                             }
                             return true;
                         });
    }
    ~CoursesPageTest() override {
        // The callbacks hold `this`, so they must be replaced before the fixture goes away.
        CourseShelf::Set({}, {});
        CourseBests::Reset();
    }
    // Goes in by the menu's own buttons, with a frame after each click. The shelf and the bests a
    // test needs must be in place before this call.
    void open_page() {
        load("MainMenu");
        frame();
        click("Canvas/Mainmenu/btnPlay");
        frame();
        click("Canvas/LevelSelection/btnCourses");
        frame();
    }
    // Rows are numbered from 1 by their place on the page showing, not by their place on the
    // shelf.
    std::string row(int n) { return label(kPage + "/Row" + std::to_string(n) + "/Text"); }
    bool row_shown(int n) { return obj(kPage + "/Row" + std::to_string(n)).active_self(); }

    std::vector<CourseShelfEntry> shelf;
    std::vector<std::string> played;
    int listed = 0;
};

TEST_F(CoursesPageTest, ListsEachCourseWithItsVehicleMedalAndBestAndABrokenOneAsCannotBeRead) {
    // Bests are found by the course's hash, not its name or title. Here 59.5 beats the autopilot's
    // 60.0, which earns the Autopilot medal, and the time shows as 0:59 with the half second
    // dropped.
    CourseBests::Offer("00000000000000a1", 59.5, 0);
    CourseBests::SetAutopilot("00000000000000a1", 60.0);
    open_page();
    EXPECT_EQ(label("Canvas/LevelSelection/Title"), "COURSES");
    EXPECT_FALSE(active("Canvas/LevelSelection/Page1"));
    EXPECT_FALSE(active("Canvas/LevelSelection/btnLeft"));
    EXPECT_EQ(row(1), "Runway hop \u00b7 aeroplane \u00b7 Autopilot \u00b7 Best 0:59");
    EXPECT_EQ(row(2), "broken: cannot be read: line 4: world: world 0 does not exist");
    EXPECT_EQ(row(3), "City loop \u00b7 car \u00b7 no best yet");
    EXPECT_FALSE(row_shown(4));
    EXPECT_FALSE(active(kPage + "/btnMore")) << "all of them fit";
    // The broken course keeps its place between the other two, but its button is switched off.
    EXPECT_FALSE(obj(kPage + "/Row2").get_component<engine::Button>()->interactable);

    EXPECT_FALSE(can_click(kPage + "/Row2")) << "a course that cannot be read cannot be chosen";
    EXPECT_TRUE(played.empty());
    click(kPage + "/Row3");
    frame();
    // The whole list is compared, so a second play, or one of the wrong file, would fail here too.
    EXPECT_EQ(played, std::vector<std::string>{"/courses/loop.skyrun-course"});
}

TEST_F(CoursesPageTest, AFileDroppedInTheFolderShowsTheNextTimeThePageOpens) {
    open_page();
    EXPECT_EQ(listed, 1);
    // Added while the page is open: the row stays hidden and the listing count stays at 1 until
    // the page is opened again.
    shelf.push_back(course("new", "Fresh one", "diver", "00000000000000a3"));
    EXPECT_FALSE(row_shown(4));
    click("Canvas/LevelSelection/btnBack");
    frame();
    click("Canvas/Mainmenu/btnPlay");
    frame();
    EXPECT_TRUE(active("Canvas/LevelSelection/Page1")) << "level selection opens on its levels";
    click("Canvas/LevelSelection/btnCourses");
    frame();
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(row(4), "Fresh one \u00b7 diver \u00b7 no best yet");
}

TEST_F(CoursesPageTest, MoreRowsThanFitGoByPagesAndTheLevelsComeBack) {
    shelf.clear();
    for (int i = 1; i <= 8; ++i)
        shelf.push_back(course("c" + std::to_string(i), "Course " + std::to_string(i), "car", "000000000000000" + std::to_string(i)));
    open_page();
    EXPECT_EQ(row(6), "Course 6 \u00b7 car \u00b7 no best yet");
    EXPECT_TRUE(active(kPage + "/btnMore"));
    EXPECT_EQ(label(kPage + "/Note"), "Courses 1-6 of 8");
    click(kPage + "/btnMore");
    frame();
    // Six rows fit, so the second page holds courses 7 and 8 in rows 1 and 2, and row 3 has
    // nothing to show.
    EXPECT_EQ(row(1), "Course 7 \u00b7 car \u00b7 no best yet");
    EXPECT_TRUE(row_shown(2));
    EXPECT_FALSE(row_shown(3));
    click(kPage + "/Row2");
    frame();
    // Row 2 of the second page is entry 6 + 2 = 8, so the choice has to count the page as well as
    // the row.
    EXPECT_EQ(played, std::vector<std::string>{"/courses/c8.skyrun-course"});
    click(kPage + "/btnMore");
    frame();
    EXPECT_EQ(row(1), "Course 1 \u00b7 car \u00b7 no best yet") << "round to the first";

    // The button that opened the page also closes it, bringing back the title, the levels and both
    // arrows.
    click("Canvas/LevelSelection/btnCourses");
    frame();
    EXPECT_EQ(label("Canvas/LevelSelection/Title"), "SELECT LEVEL");
    EXPECT_FALSE(active(kPage));
    EXPECT_TRUE(active("Canvas/LevelSelection/Page1"));
    EXPECT_TRUE(active("Canvas/LevelSelection/btnLeft"));
    EXPECT_TRUE(active("Canvas/LevelSelection/btnRight"));
}

TEST_F(CoursesPageTest, KeysAloneOpenThePageAndChooseACourse) {
    Preferences::Instance()->LevelUnlock(1);
    load("MainMenu");
    frame();
    click("Canvas/Mainmenu/btnPlay");
    frame();
    // From the level buttons down to the tab, which opens the page; down again to a row.
    for (int i = 0; i < 8 && focused() != "Canvas/LevelSelection/btnCourses"; ++i) tap("Down");
    // The loop above gives up after eight taps, so a focus that never arrives fails here instead
    // of looping for ever. The same holds for the row below.
    ASSERT_EQ(focused(), "Canvas/LevelSelection/btnCourses");
    // tap() steps a frame for the press and another for the release, so no frame() is needed
    // before looking at the page.
    tap("Return");
    EXPECT_TRUE(active(kPage));
    for (int i = 0; i < 8 && focused() != kPage + "/Row1"; ++i) tap("Up");
    ASSERT_EQ(focused(), kPage + "/Row1");
    tap("Return");
    EXPECT_EQ(played, std::vector<std::string>{"/courses/hop.skyrun-course"});
}

TEST_F(CoursesPageTest, TwoCoursesOfOneTitleShowTheirFileNames) {
    // Same title as "hop" but another name and hash. Both rows that share the title gain their
    // file name, while "City loop", the only one of its title, stays bare.
    shelf.push_back(course("hop_copy", "Runway hop", "aeroplane", "00000000000000a5"));
    open_page();
    EXPECT_EQ(row(1), "Runway hop (hop) \u00b7 aeroplane \u00b7 no best yet");
    EXPECT_EQ(row(3), "City loop \u00b7 car \u00b7 no best yet");
    EXPECT_EQ(row(4), "Runway hop (hop_copy) \u00b7 aeroplane \u00b7 no best yet");
}

TEST_F(CoursesPageTest, ACourseThatCannotBePlayedNowSaysWhyOnItsRow) {
    shelf = {course("gone", "Gone", "car", "00000000000000a4")};
    open_page();
    // The entry has no error when listed, so the row can be clicked; the failure comes only from
    // the attempt to play.
    click(kPage + "/Row1");
    frame();
    EXPECT_EQ(played.size(), 1u);
    // "cannot be read" stands twice: once from the row's own wording, as for a broken course, and
    // once from the error text, whose leading file path is left off.
    EXPECT_EQ(row(1), "gone: cannot be read: cannot be read: no such file");
    EXPECT_FALSE(obj(kPage + "/Row1").get_component<engine::Button>()->interactable);
}

}  // namespace
