// LevelSelection: the level-selection panel of "MainMenu". When the panel first shows it
// locks the buttons of levels above the saved LevelUnlock (and asks for placement 1);
// choosing a level stores it as the saved Level and loads "LoadingScene". Under each
// unlocked button its child "best" shows the level's best time ("Best 1:23") and its child
// "medal" (a badge with a Text) the medal that best earns; both are hidden for a locked level
// and for one never completed.
//
//   btnSelectLevel(n)   level n, counted from 1 (bound to each level button)
//   Left() / Right()    show the first / second page of buttons
//   Courses()           the Courses page in place of the level pages, or back from it: each
//                       course found, read afresh, on a row of its own ("Runway hop ·
//                       aeroplane · Gold · Best 0:59", the file's name after a title two
//                       share); one that cannot be read says so
//                       ("broken: cannot be read: line 3: world: ...") and cannot be chosen
//   btnSelectCourse(r)  plays the course on row r (from 1), as --course plays it
//   MoreCourses()       the next rows of courses, round to the first
//   btn_back()          back to the main menu, with the click
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/platform/prefs.h"
#include "progress/CourseShelf.h"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine

class LevelSelection : public engine::Component {
public:
    engine::AudioClip BtnClickClip;                 // not used: the menu clicks
    engine::Ref<engine::AudioSource> srcBtnClick;   // made on this object at start; never played
    engine::Ref<engine::GameObject> pleaseWait;     // not used
    engine::Ref<engine::GameObject> mainMenu;       // not used
    engine::Ref<engine::GameObject> levelSelection; // not used
    engine::Ref<engine::GameObject> left;           // first page of level buttons
    engine::Ref<engine::GameObject> right;          // second page
    std::vector<engine::Ref<engine::Button>> levels;  // entry 0 is level 1; each has a "lock" child
    engine::Sprite lockSprite;
    bool multipleLocks = false;
    std::vector<engine::Sprite> multipleLockSprite;  // per button, when multipleLocks
    static engine::Ref<LevelSelection> instance;     // the panel of the loaded scene
    engine::Ref<engine::Text> title;                 // "SELECT LEVEL", or "COURSES"
    engine::Ref<engine::GameObject> coursesPage;     // the Courses page, in place of the level pages
    std::vector<engine::Ref<engine::Button>> courseRows;  // each with a "Text" child
    engine::Ref<engine::Text> courseNote;            // "Courses 1-6 of 9", "No courses found ..."
    engine::Ref<engine::Text> coursesLabel;          // the tab's own label: "COURSES" or "LEVELS"
    engine::Ref<engine::GameObject> moreCourses;     // shown when there are more rows than fit
    std::vector<engine::Ref<engine::GameObject>> levelPageButtons;  // the arrows, hidden on Courses

    void btnSelectLevel(int levelNum);
    void Left();
    void Right();
    void btn_back();
    void Courses();
    void btnSelectCourse(int row);
    void MoreCourses();
    void startDialog();
    void PlaySound();
    void In_Animation();

    void on_create() override;
    void on_start() override;

    // What the Courses page lists now (tests read it).
    const std::vector<CourseShelfEntry>& Shelf() const { return shelf_; }
    // `named`: another course has the same title, so the file's name follows the title.
    static std::string CourseRowText(const CourseShelfEntry& entry, bool named = false);

private:
    void ShowCourseRows();
    void ShowCoursesPage(bool show);
    std::vector<CourseShelfEntry> shelf_;
    size_t shelfFrom_ = 0;
    static void ShowBestTime(engine::Button& button, const std::optional<engine::BestTime>& best);
    static void ShowMedal(engine::Button& button, int level, bool shown);
};
