/*
 * Runs the level selection screen: level buttons with their locks, best times and medals, and a
 * courses page that shares the screen with them. The level buttons are filled in once at start,
 * while the course list is read each time its page opens. shelf_ holds that list and shelfFrom_
 * the index shown in the first row; drawing, paging and picking all turn a row into an entry
 * through these two, so they must change together. A chosen level goes through Preferences to the
 * loading scene, and a chosen course goes to CourseShelf::Play.
 */
#include "frontend/LevelSelection.h"

#include <algorithm>

#include "ads/KorvexSdk.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "frontend/MainMenuUI.h"
#include "progress/BestTimes.h"
#include "progress/CourseBests.h"
#include "progress/GameManager.h"
#include "progress/Medals.h"
#include "progress/Preferences.h"

// The strings are the names by which scene data reaches these fields and button events reach these
// methods, so renaming one means changing the scenes too.
SKYRUN_COMPONENT(LevelSelection) {
    t.field("BtnClickClip", &LevelSelection::BtnClickClip);
    t.field("pleaseWait", &LevelSelection::pleaseWait);
    t.field("mainMenu", &LevelSelection::mainMenu);
    t.field("levelSelection", &LevelSelection::levelSelection);
    t.field("left", &LevelSelection::left);
    t.field("right", &LevelSelection::right);
    t.field("levels", &LevelSelection::levels);
    t.field("lockSprite", &LevelSelection::lockSprite);
    t.field("multipleLocks", &LevelSelection::multipleLocks);
    t.field("multipleLockSprite", &LevelSelection::multipleLockSprite);
    t.op("btnSelectLevel", &LevelSelection::btnSelectLevel);
    t.op("Left", &LevelSelection::Left);
    t.op("Right", &LevelSelection::Right);
    t.op("btn_back", &LevelSelection::btn_back);
    t.op("startDialog", &LevelSelection::startDialog);
    t.op("PlaySound", &LevelSelection::PlaySound);
    t.op("In_Animation", &LevelSelection::In_Animation);
    t.field("title", &LevelSelection::title);
    t.field("coursesPage", &LevelSelection::coursesPage);
    t.field("courseRows", &LevelSelection::courseRows);
    t.field("courseNote", &LevelSelection::courseNote);
    t.field("coursesLabel", &LevelSelection::coursesLabel);
    t.field("moreCourses", &LevelSelection::moreCourses);
    t.field("levelPageButtons", &LevelSelection::levelPageButtons);
    t.op("Courses", &LevelSelection::Courses);
    t.op("btnSelectCourse", &LevelSelection::btnSelectCourse);
    t.op("MoreCourses", &LevelSelection::MoreCourses);
}

engine::Ref<LevelSelection> LevelSelection::instance;

void LevelSelection::on_create() { instance = this; }

void LevelSelection::on_start() {
    srcBtnClick = &game_object().add_component<engine::AudioSource>();
    engine::set_time_scale(1);
    for (size_t i = 0; i < levels.size(); ++i) {
        engine::Button* button = levels[i].get();
        if (!button) continue;
        engine::GameObject* lock = button->game_object().find_child("lock");
        const int unlocked = Preferences::Instance()->LevelUnlock();
        // i counts from 0 and the unlock value from 1: with 3 unlocked, indices 0 to 2 are open
        // and 3 is locked. Both sides are widened to a signed type, so an unlock value of 0 gives
        // -1 and locks everything instead of wrapping to a huge unsigned number.
        const bool locked = static_cast<long long>(i) > static_cast<long long>(unlocked) - 1;
        // Best times and medals are kept by level number, which is the index plus one. A locked
        // level passes no time, which hides its label.
        ShowBestTime(*button, locked ? std::nullopt : BestTimes::of(static_cast<int>(i) + 1));
        ShowMedal(*button, static_cast<int>(i) + 1, !locked);
        if (locked) {
            button->interactable = false;
            // The lock keeps whatever active state the scene gave it; only its picture is set.
            engine::Image* picture = lock ? lock->get_component<engine::Image>() : nullptr;
            if (!picture) continue;
            // Either one picture serves every lock or each level has its own by index; a level
            // past the end of multipleLockSprite keeps the picture the scene gave it.
            if (!multipleLocks)
                picture->sprite = lockSprite;
            else if (i < multipleLockSprite.size())
                picture->sprite = multipleLockSprite[i];
        } else {
            button->interactable = true;
            if (lock) lock->set_active(false);
        }
    }
    if (auto* ads = KorvexSdk::Instance()) ads->ShowSequence(1);
}

// Buttons without a "best" child carrying a Text are left untouched, so a scene may omit it. With
// no time the whole holder is hidden, not just emptied.
void LevelSelection::ShowBestTime(engine::Button& button, const std::optional<engine::BestTime>& best) {
    engine::GameObject* holder = button.game_object().find_child("best");
    engine::Text* label = holder ? holder->get_component<engine::Text>() : nullptr;
    if (!label) return;
    holder->set_active(best.has_value());
    label->text = best ? "Best " + GameManager::ClockText(best->seconds) : "";
}

void LevelSelection::ShowMedal(engine::Button& button, int level, bool shown) {
    engine::GameObject* badge = button.game_object().find_child("medal");
    engine::GameObject* holder = badge ? badge->find_child("Text") : nullptr;
    engine::Text* label = holder ? holder->get_component<engine::Text>() : nullptr;
    if (!label) return;
    // A locked level is treated as having no medal, without asking Medals, so its badge is hidden
    // below.
    const Medal medal = shown ? Medals::Of(level) : Medal::None;
    badge->set_active(medal != Medal::None);
    label->text = medal == Medal::None ? "" : Medals::Title(medal);
    // Each medal in its own metal, the autopilot's in the sky's blue.
    switch (medal) {
        case Medal::Autopilot: label->color = {0.45f, 0.85f, 1, 1}; break;
        case Medal::Gold: label->color = {1, 0.84f, 0.3f, 1}; break;
        case Medal::Silver: label->color = {0.85f, 0.88f, 0.92f, 1}; break;
        // Also reached with no medal, where the colour does not matter because the badge is
        // hidden.
        default: label->color = {0.9f, 0.6f, 0.35f, 1}; break;
    }
}

void LevelSelection::btnSelectLevel(int levelNum) {
    PlaySound();
    startDialog();
    auto progress = Preferences::Instance();
    // load_scene is given only a scene name, so the chosen level travels in Preferences and has to
    // be saved before the load is requested.
    progress->_level = levelNum;
    progress->Save();
    engine::load_scene("LoadingScene");
}

// Builds one row's text. An entry with a fault shows just its name and the reason; otherwise the
// parts are joined in order, for example "Bay (bay2) · truck · no best yet". Medal and best time
// are looked up by the entry's hash, so entries with the same title keep separate results.
std::string LevelSelection::CourseRowText(const CourseShelfEntry& entry, bool named) {
    if (!entry.fault.empty()) return entry.name + ": cannot be read: " + entry.fault;
    std::string text = entry.title + (named ? " (" + entry.name + ")" : "") + " \u00b7 " + entry.vehicle;
    const Medal medal = CourseBests::MedalOf(entry.hash);
    if (medal != Medal::None) text += std::string(" \u00b7 ") + Medals::Title(medal);
    const std::optional<engine::BestTime> best = CourseBests::Of(entry.hash);
    text += best ? " \u00b7 Best " + GameManager::ClockText(best->seconds) : " \u00b7 no best yet";
    return text;
}

void LevelSelection::ShowCourseRows() {
    const size_t rows = courseRows.size();
    for (size_t r = 0; r < rows; ++r) {
        engine::Button* button = courseRows[r].get();
        if (!button) continue;
        // Row r shows the entry r places after the page's start: with shelfFrom_ at 5, the first
        // row shows the sixth course.
        const size_t i = shelfFrom_ + r;
        button->game_object().set_active(i < shelf_.size());
        // Rows past the end of the list have just been hidden and must not index shelf_.
        if (i >= shelf_.size()) continue;
        // An unreadable course stays listed with its reason but cannot be pressed.
        button->interactable = shelf_[i].fault.empty();
        engine::GameObject* holder = button->game_object().find_child("Text");
        engine::Text* label = holder ? holder->get_component<engine::Text>() : nullptr;
        if (!label) continue;
        // Two files of one title tell themselves apart by their names.
        const bool named = std::count_if(shelf_.begin(), shelf_.end(), [&](const CourseShelfEntry& other) {
                               // The entry counts itself, hence the test for more than one. The
                               // whole shelf is searched, so a namesake on another page also
                               // brings out the names.
                               return other.fault.empty() && other.title == shelf_[i].title;
                           }) > 1;
        label->text = CourseRowText(shelf_[i], named);
    }
    if (moreCourses) moreCourses->set_active(shelf_.size() > rows);
    // The range shown counts from 1 and is capped at the list's size: 12 courses in 5 rows,
    // starting at index 10, read "Courses 11-12 of 12".
    if (engine::Text* note = courseNote.get()) {
        if (shelf_.empty())
            note->text = "No courses found: put .skyrun-course files in the courses folder";
        else if (shelf_.size() > rows)
            note->text = "Courses " + std::to_string(shelfFrom_ + 1) + "-" +
                         std::to_string(std::min(shelf_.size(), shelfFrom_ + rows)) + " of " +
                         std::to_string(shelf_.size());
        else
            note->text = "";
    }
}

void LevelSelection::Courses() {
    PlaySound();
    // Toggles the page by its present state. Without a coursesPage the argument is false, which
    // shows the level pages.
    ShowCoursesPage(coursesPage && !coursesPage->active_self());
}

void LevelSelection::ShowCoursesPage(bool show) {
    if (coursesPage) coursesPage->set_active(show);
    for (auto& b : levelPageButtons)
        if (b) b->set_active(!show);
    if (engine::Text* t = title.get()) t->text = show ? "COURSES" : "SELECT LEVEL";
    if (engine::Text* t = coursesLabel.get()) t->text = show ? "LEVELS" : "COURSES";
    if (!show) {
        // Leaving the courses lands on the `left` level page, whichever one was showing before.
        Left();
        return;
    }
    if (right) right->set_active(false);
    if (left) left->set_active(false);
    // Read afresh each time: a file dropped in the folder shows now.
    shelf_ = CourseShelf::List();
    // The new list may be shorter than the last, so an old start could lie past its end.
    shelfFrom_ = 0;
    ShowCourseRows();
}

void LevelSelection::MoreCourses() {
    PlaySound();
    // At least 1, so that the start still advances when the scene has no course rows.
    const size_t rows = std::max<size_t>(1, courseRows.size());
    // Wraps after the last page: 12 courses in 5 rows start at 0, 5, 10 and then 0 again.
    shelfFrom_ = shelfFrom_ + rows < shelf_.size() ? shelfFrom_ + rows : 0;
    ShowCourseRows();
}

void LevelSelection::btnSelectCourse(int row) {
    // Rows are numbered from 1, so row 2 with shelfFrom_ at 5 picks index 6. The max keeps a zero
    // or negative row from wrapping when converted to size_t; the next line then refuses it.
    const size_t i = shelfFrom_ + static_cast<size_t>(std::max(row, 1) - 1);
    if (row < 1 || i >= shelf_.size() || !shelf_[i].fault.empty()) return;
    PlaySound();
    std::string error;
    // Play can still fail for an entry listed without a fault, and then leaves its reason in
    // `error`. The busy indicator starts only on success, so a refused course leaves the page
    // usable.
    if (CourseShelf::Play(shelf_[i].file, error)) {
        startDialog();
        return;
    }
    // Changed since the page was read: the row says why it cannot be played now.
    engine::log_error("courses: " + error);
    // Stored in the entry, so the redraw disables the row and it stays disabled while paging,
    // until the list is read again.
    shelf_[i].fault = CourseShelf::Reason(error, shelf_[i].file);
    ShowCourseRows();
}

void LevelSelection::Left() {
    if (right) right->set_active(false);
    if (left) left->set_active(true);
}

void LevelSelection::Right() {
    if (right) right->set_active(true);
    if (left) left->set_active(false);
}

void LevelSelection::btn_back() {
    // The level pages again next time, and the courses read afresh when asked for.
    if (coursesPage && coursesPage->active_self()) ShowCoursesPage(false);
    if (MainMenuUI::instance) MainMenuUI::instance->BtnBack();
    PlaySound();
}

void LevelSelection::startDialog() {
    // The style is set first so that the indicator already starts at the large size.
    engine::platform().set_activity_indicator_style(engine::ActivityIndicatorStyle::Large);
    engine::platform().start_activity_indicator();
}

void LevelSelection::PlaySound() {
    // The click sound belongs to the main menu; with no menu in the scene the press is simply
    // silent.
    if (auto* menu = engine::find_first<MainMenuUI>()) menu->PlaySound();
}

void LevelSelection::In_Animation() {}
