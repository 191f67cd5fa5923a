/*
 * Records the pose track of the play in progress and draws a kept track over a later one. One
 * shared GhostRun holds both halves: after_frame grows the track until the level completes,
 * track_of or course_track_of then encodes it for keeping, and show loads a kept run and fills
 * engine::ghost_look with its pose at the current play time. Each half watches the level
 * controller and its play clock for a new play through its own copies of that state, so neither
 * relies on the other having run. A best run read from disk is shown only if its content key and
 * game version still match.
 */
#include "app/ghost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/best_runs.h"
#include "app/reference.h"
#include "app/runner.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/look/ghost_look.h"
#include "progress/BestTimes.h"
#include "progress/CourseBests.h"
#include "progress/CourseRun.h"
#include "progress/GameManager.h"
#include "progress/GoalOrder.h"
#include "progress/LevelManager.h"
#include "vehicles/FollowedVehicle.h"

namespace skyrun {

namespace fs = std::filesystem;

namespace {

int level_of(const GameManager& gm) {
    // Levels count from 1, so 0 can stand for no level; show then looks for no level track.
    const LevelManager* roster = gm.levelManager.get();
    // A course has no level's ghost (nor leaves one).
    return roster && !roster->course ? roster->curLevel : 0;
}

// The course being played ("" on a level of the game's).
std::string course_of(const GameManager& gm) {
    if (!gm.PlaysCourse()) return {};
    // If no CourseRun is found the result is "" as well, and callers go on as if no course were
    // played.
    const CourseRun* run = engine::find_first<CourseRun>();
    return run ? run->hash : std::string();
}

// A course's content key in a ghost track: no level's key looks like it.
std::string course_key(const std::string& hash) { return "course:" + hash; }

// The course's kept ghost: of this course, this game version and its kept best time.
bool read_course_track(const std::string& path, const std::string& hash, engine::GhostTrack& t) {
    std::string err;
    if (!engine::read_ghost_track(path, t, err)) {
        engine::log_error("ghost: " + err + "; no ghost");
        return false;
    }
    const std::optional<engine::BestTime> best = CourseBests::Of(hash);
    // Times are compared in whole milliseconds, so tiny differences between two stored doubles do
    // not matter: 62.4004 and 62.4 both give 62400, while 62.401 gives 62401 and is refused. On
    // false, t may still hold the refused track, so callers must go by the result.
    if (t.level_key != course_key(hash) || t.game_version != kGameVersion || !best ||
        std::llround(t.final_time * 1000) != std::llround(best->seconds * 1000)) {
        engine::log("ghost: " + path + " is not the kept best of this course in this game version; no ghost");
        return false;
    }
    return true;
}

// The current level's goals in their order, or null.
GoalOrder* goals_of(const GameManager& gm) {
    const LevelManager* roster = gm.levelManager.get();
    // curLevel is 1-based and Levels 0-based: level 3 is Levels[2]. The range check keeps 0 or a
    // number past the end from indexing outside.
    if (!roster || roster->curLevel < 1 || roster->curLevel > roster->LevelCount()) return nullptr;
    engine::GameObject* root = roster->Levels[static_cast<size_t>(roster->curLevel - 1)].get();
    return root ? root->get_component<GoalOrder>() : nullptr;
}

}  // namespace

// The level's scene file, beside the gameplay scene's: its bytes are the level's content.
std::string level_key(engine::Engine& e, int level) {
    // Keys are kept by file path for the life of the process, as they are asked for again at each
    // new play and load. A scene file changed while the game runs keeps its first key.
    static std::map<std::string, std::string> known;
    for (const engine::SceneSource& src : e.build_order()) {
        if (src.name != "GamePlay" || src.file.empty()) continue;
        char name[32];
        // With a gameplay scene at scenes/GamePlay.json, level 7 is scenes/GamePlay/level_07.json.
        std::snprintf(name, sizeof name, "level_%02d.json", level);
        const std::string file = (fs::path(src.file).parent_path() / "GamePlay" / name).string();
        if (auto it = known.find(file); it != known.end()) return it->second;
        // Binary mode, so the key covers the exact bytes on every platform.
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return known[file] = engine::level_content_key(ss.str());
    }
    return {};
}

namespace {

// "1:02.4", tenths as the label shows them.
std::string tenths(double seconds) {
    // Rounds to whole tenths before splitting, so a carry reaches the minutes: 59.96 becomes 600
    // tenths and prints "1:00.0", not "0:60.0".
    const long long t = std::llround(std::max(0.0, seconds) * 10);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%lld", t / 600, (t / 10) % 60, t % 10);
    return buf;
}

}  // namespace

const char* ghost_choice_name(GhostChoice c) {
    switch (c) {
        case GhostChoice::Best: return "best";
        case GhostChoice::Autopilot: return "autopilot";
        case GhostChoice::Faster: return "faster";
        // Off shares the return below with any value outside the enum.
        case GhostChoice::Off: break;
    }
    return "off";
}

std::optional<GhostChoice> parse_ghost_choice(const std::string& name) {
    // Compares with ghost_choice_name's own results, so the spellings live in one place. The match
    // is exact: "Best" gives nullopt.
    for (GhostChoice c : {GhostChoice::Off, GhostChoice::Best, GhostChoice::Autopilot, GhostChoice::Faster})
        if (name == ghost_choice_name(c)) return c;
    return std::nullopt;
}

bool read_level_track(engine::Engine& e, const std::string& path, int level, const std::string& what,
                      const std::string& refused, engine::GhostTrack& t) {
    std::string err;
    if (!engine::read_ghost_track(path, t, err)) {
        engine::log_error(what + err + refused);
        return false;
    }
    // The number alone is not enough: a level whose scene file was edited keeps its number but
    // gets another key, and an old track would fly through the changed scene. As t is already
    // filled here, a caller must not use it after false.
    if (t.level != level || t.level_key != level_key(e, level)) {
        engine::log(what + path + " is a run of other content of level " + std::to_string(level) + refused);
        return false;
    }
    if (t.game_version != kGameVersion) {
        engine::log(what + path + " is from game version " + t.game_version + ", this is " + kGameVersion + refused);
        return false;
    }
    return true;
}

std::string ghost_track_file(const std::string& data_dir, int level) { return best_ghost_file(data_dir, level); }

GhostRun& ghost_run() {
    // Built at the first call and shared by all callers, so its state carries over from play to
    // play until after_frame, show or reset replaces it.
    static GhostRun run;
    return run;
}

void GhostRun::reset() { *this = GhostRun{}; }

void GhostRun::after_frame(engine::Engine& e) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) {
        // Forgetting the controller makes the next one count as a new play, even if it lands at
        // the same address.
        play_ = nullptr;
        return;
    }
    // The clock's change from stopped to started also begins a new track. That drops the poses
    // noted during the briefing, and catches a replay whose controller has the same address as the
    // last.
    const bool clock = gm->PlayClockStarted();
    // A new play, or the briefing's close: the track starts at the play clock's zero.
    if (gm != play_ || (clock && !clock_started_)) {
        play_ = gm;
        finished_ = false;
        rings_ = 0;
        goals_done_.clear();
        vehicle_.clear();
        track_ = engine::GhostTrack{};
        track_.game_version = kGameVersion;
        track_.level = level_of(*gm);
        const std::string course = course_of(*gm);
        track_.level_key = course.empty() ? level_key(e, track_.level) : course_key(course);
    }
    clock_started_ = clock;
    // After the finish the track stays as it is, so track_of can still encode it in later frames.
    if (finished_ || gm->isOver) return;
    const double t = gm->PlaySeconds();
    engine::GameObject* v = FollowedVehicle();
    if (v) {
        const std::string path = v->path();
        if (path != vehicle_) {
            // The first vehicle of a play gets a hand-over entry but no split; only a change from
            // one vehicle to another is a split.
            if (!vehicle_.empty()) track_.split(t, "hand-over");
            track_.hand_over(t, path);
            vehicle_ = path;
        }
    } else if (!vehicle_.empty()) {
        // A still view of the landing or the parking: the vehicle goes on where it is.
        v = e.find_object(vehicle_);
    }
    if (v) track_.add_pose(t, v->transform().position(), v->transform().rotation());
    // Catches up one ring at a time: if the count goes from 2 to 4 within a frame, "ring 3" and
    // "ring 4" both get this frame's time.
    for (; rings_ < gm->RingsPassed(); ++rings_) track_.split(t, "ring " + std::to_string(rings_ + 1));
    // Checkpoints, passenger stops and the other goals, by name, as each is reached.
    if (const GoalOrder* order = goals_of(*gm))
        for (const auto& g : order->goals) {
            // Rings are skipped because the loop above counts them. Goals already noted are told
            // apart by address, so two goals of the same name each get their split.
            const engine::GameObject* goal = g.get();
            if (!goal || GoalOrder::IsRing(*goal) || !GoalOrder::Done(*goal)) continue;
            if (std::find(goals_done_.begin(), goals_done_.end(), goal) != goals_done_.end()) continue;
            goals_done_.push_back(goal);
            track_.split(t, goal->name);
        }
    if (gm->isCompleted) {
        finished_ = true;
        // This is the play clock's time; track_of and course_track_of replace it in their copy
        // with the time kept as the best.
        track_.final_time = t;
        track_.split(t, "finish");
        // The finish pose, whenever the last one was kept.
        if (v && (track_.poses.empty() || track_.poses.back().t < t))
            track_.poses.push_back({t, v->transform().position(), v->transform().rotation()});
    }
}

std::string GhostRun::track_of(int level, double best_seconds) {
    // A course is recorded as level 0, so its track never answers for a numbered level.
    if (!finished_ || track_.level != level || track_.poses.empty()) return {};
    engine::GhostTrack t = track_;
    t.final_time = best_seconds;
    return engine::encode_ghost_track(t);
}

std::string GhostRun::course_track_of(const std::string& hash, double best_seconds) {
    // The key holds the hash, so a finished level or another course gives "" here.
    if (!finished_ || track_.level_key != course_key(hash) || track_.poses.empty()) return {};
    engine::GhostTrack t = track_;
    t.final_time = best_seconds;
    return engine::encode_ghost_track(t);
}

void GhostRun::show(engine::Engine& e, const std::string& data_dir, GhostChoice choice, float opacity) {
    engine::GhostLook& look = engine::ghost_look();
    // Starts each frame from a blank look and no pose, so an early return leaves no ghost of the
    // frame before, and report says "none".
    look = engine::GhostLook{};
    last_pose_.reset();
    GameManager* gm = GameManager::instance.get();
    shown_choice_ = choice;
    if (!gm || choice == GhostChoice::Off) {
        // Clearing the controller forces a fresh load when the ghost is switched on again.
        shown_play_ = nullptr;
        shown_.reset();
        return;
    }
    const int level = level_of(*gm);
    const bool clock = gm->PlayClockStarted();
    // A new play (a replay of the level may reuse the controller's place) reads the track
    // again: the last play may have set a new best.
    const bool restarted = clock && !shown_clock_;
    shown_clock_ = clock;
    // Files are read only when the play, level or choice changes or the clock restarts; other
    // frames reuse shown_.
    if (gm != shown_play_ || level != shown_level_ || restarted || choice != loaded_choice_) {
        shown_play_ = gm;
        shown_level_ = level;
        loaded_choice_ = choice;
        shown_.reset();
        shown_is_reference_ = false;
        engine::GhostTrack best;
        bool have_best = false;
        const std::string course = course_of(*gm);
        const std::string path = course.empty() ? ghost_track_file(data_dir, level) : course_ghost_file(data_dir, course);
        // With an error code, exists reports trouble as false instead of throwing. A missing track
        // is normal and is not logged.
        std::error_code ec;
        if (!course.empty() && choice != GhostChoice::Autopilot && fs::exists(path, ec))
            have_best = read_course_track(path, course, best);
        else if (level > 0 && choice != GhostChoice::Autopilot && fs::exists(path, ec))
            have_best = read_level_track(e, path, level, "ghost: ", "; no ghost", best);
        // A course's autopilot run is its verification's, of the time kept as its medal time.
        std::optional<engine::GhostTrack> course_autopilot;
        // Loaded for "best" and "faster" too, as both may end up on the autopilot. Any mismatch
        // here just leaves it empty, with no log line.
        if (!course.empty() && choice != GhostChoice::Off) {
            engine::GhostTrack t;
            std::string err;
            const std::optional<double> verified = CourseBests::Autopilot(course);
            const std::string file = course_autopilot_file(data_dir, course);
            if (verified && fs::exists(file, ec) && engine::read_ghost_track(file, t, err) &&
                t.level_key == course_key(course) && t.game_version == kGameVersion && !t.poses.empty() &&
                std::llround(t.final_time * 1000) == std::llround(*verified * 1000))
                course_autopilot = std::move(t);
        }
        const engine::GhostTrack* autopilot =
            course.empty() ? reference_track(level) : course_autopilot ? &*course_autopilot : nullptr;
        // "My best" falls back on the autopilot's run only where the player has no best.
        const bool use_autopilot =
            autopilot && (choice == GhostChoice::Autopilot ||
                          (choice == GhostChoice::Best && !(course.empty() ? BestTimes::of(level).has_value()
                                                                            : CourseBests::Of(course).has_value())) ||
                          (choice == GhostChoice::Faster && (!have_best || autopilot->final_time < best.final_time)));
        // The autopilot's track is copied because it may belong to the reference store or to a
        // local that ends with this block; the player's is a local of its own and can be moved.
        if (use_autopilot) {
            shown_ = *autopilot;
            shown_is_reference_ = true;
        } else if (have_best) {
            shown_ = std::move(best);
        }
    }
    if (!shown_) return;
    // Before the briefing closes the ghost waits at its start.
    const double t = clock ? gm->PlaySeconds() : 0.0;
    const engine::GhostPose pose = engine::ghost_pose_at(*shown_, t);
    last_pose_ = pose;
    last_time_ = t;
    look.vehicle = engine::ghost_vehicle_at(*shown_, t);
    look.position = pose.position;
    look.rotation = pose.rotation;
    look.label = (shown_is_reference_ ? "Autopilot " : "Best ") + tenths(shown_->final_time);
    // Fades out as it nears the player, so it never hides the way ahead.
    float fade = 1;
    // Distance 2 or less gives 0, 5 gives 0.5, and 8 or more gives 1. With no followed vehicle the
    // ghost keeps its full opacity.
    if (engine::GameObject* v = FollowedVehicle()) {
        const float d = glm::length(v->transform().position() - pose.position);
        fade = std::clamp((d - 2.0f) / 6.0f, 0.0f, 1.0f);
    }
    // Opacity is clamped before the fade scales it: 0.6 at distance 5 gives 0.3.
    look.alpha = std::clamp(opacity, 0.0f, 1.0f) * fade;
}

nlohmann::ordered_json GhostRun::report() const {
    nlohmann::ordered_json j;
    // last_pose_ is set only when show placed a ghost in its latest call, so "none" also covers a
    // play with no track to show.
    if (!last_pose_ || shown_choice_ == GhostChoice::Off) {
        j["source"] = "none";
        return j;
    }
    j["source"] = shown_is_reference_ ? "autopilot" : "best";
    j["time"] = last_time_;
    j["position"] = {last_pose_->position.x, last_pose_->position.y, last_pose_->position.z};
    return j;
}

}  // namespace skyrun
