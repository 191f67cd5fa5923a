// The headless runner: frames of 1/60 s with no display, timed input from a script, and a
// JSON report of what happened.
//
//   script: {"steps": [{"at": 2.0, "click": "Canvas/pnMission/btnClose"},
//                      {"at": 2.5, "call": "MissionUI.btnCloseBriefing"},
//                      {"at": 3, "call": "LevelSelection.btnSelectLevel", "arg": 4},
//                      {"at": 3.0, "axis": "Vertical", "value": 1},
//                      {"at": 4.0, "hold": "Fire1"}, {"at": 5.0, "release": "Fire1"},
//                      {"at": 6.0, "key": "Alpha7"},
//                      {"at": 6.2, "down": "Left Ctrl"}, {"at": 6.4, "up": "Left Ctrl"},
//                      {"at": 6.5, "scroll": "Canvas/Throttle", "value": 1},
//                      {"at": 7.0, "place": "Aeroplane", "position": [0, 50, 0], "rotation": [0, 90, 0]}]}
//   `at` is seconds of run time (unscaled). Steps run in the input phase of the first frame
//   at or after their time, in file order. "key" taps one of the game's key codes; "down" and
//   "up" press and let go of a physical key by its settings name, through the player's
//   devices (bindings, keyboard ramp and UI focus), as a keyboard would.
#pragma once

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/recording.h"
#include "engine/platform/settings.h"

class Autopilot;

namespace skyrun {

// Written into every recording; a recording refuses to play on another. Raise it with any
// change that makes the same input play differently.
inline constexpr const char* kGameVersion = SKYRUN_VERSION;

struct ScriptStep {
    enum class Kind { Click, Call, Axis, Hold, Release, Key, Place, Scroll, KeyDown, KeyUp };
    double at = 0;
    Kind kind = Kind::Click;
    std::string target;  // object path, type name, axis, button or key name (KeyDown / KeyUp:
                         // the settings spelling, "Left Ctrl")
    std::string op;      // for Call
    std::optional<int> arg;
    float value = 0;
    engine::vec3 position{0.0f};
    std::optional<engine::vec3> rotation;
};

// Reads a script; checks that every type, operation and key it names exists, and, when
// `known_paths` is given, that every object path exists in some scene of the build order.
bool parse_script(const std::string& text, const std::string& label, std::vector<ScriptStep>& out,
                  std::string& error, const std::vector<std::string>* known_paths = nullptr);

// A script step as a recording holds it, and back (false when the event is no script step
// or is malformed).
engine::InputEvent step_event(const ScriptStep& s);
bool event_step(const engine::InputEvent& e, ScriptStep& out);

// Plays script steps during the input phase; a step that cannot be carried out stops the run.
// Every step carried out is noted to the input recorder (key steps by the devices). In a
// replay it plays a recorded frame's input instead: set_replay_frame() before each frame.
class ScriptPlayer : public engine::Subsystem {
public:
    void set_steps(std::vector<ScriptStep> steps) { steps_ = std::move(steps); }
    void set_replay_frame(const engine::RecordedFrame* frame) { replay_ = frame; }
    void input_phase() override;
    const std::string& failure() const { return failure_; }
    bool failed() const { return !failure_.empty(); }

private:
    bool apply(const ScriptStep& s);
    void replay(const engine::RecordedFrame& f);
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    const engine::RecordedFrame* replay_ = nullptr;
    std::string failure_;
};

// FNV-1a over the bits of every rigid body's position, rotation and velocities, in scene order.
std::uint32_t pose_checksum(engine::Engine& e);

// Checks that every event of a recording can be played (kinds, names, values): false with
// "FILE: frame N: ..." otherwise.
bool check_recording(const engine::Recording& r, const std::string& label, std::string& error);

// The folder holding build.json and the scene files: --scenes, SKYRUN_SCENES_DIR, else the
// data folder's scenes/ (data_folder.h). False with the message when there is none.
bool resolve_scenes_dir(const Options& opts, std::string& out, std::string& error);

// Every object path of every scene of the build order; false with a message when one of
// the scene files is refused. The scene named `keep` (if any) is handed to the engine as
// built, for its first load.
bool collect_scene_paths(engine::Engine& e, std::vector<std::string>& paths, std::string& error,
                         const std::string& keep = "");

// --- shared by the headless runner and the window mode ------------------------------------

// What the log puts on standard error: warnings and errors, every line with --log, none with
// --quiet (the messages that stop the game are printed all the same).
engine::LogEcho echo_for(const Options& opts);

// The device store under --data-dir or the XDG data folder, with new bests held for their
// runs and best_runs/ checked against it (best_runs.h). 0, or 2 with the message printed
// when the store cannot even be read; one that cannot be written plays on in memory.
int open_device_store(const Options& opts);

// What a run needs before its first frame.
struct RunStart {
    std::string first_scene;
    std::vector<ScriptStep> steps;
    // A course in place of the levels (--course, or the one a replay was recorded on): the
    // file, and its hash (a replay's must match the recorded one).
    std::string course_file;
    std::string course_hash;
    int countdown = 0;
    std::string scenes_dir;  // where the scenes were found
};
// Reads the build order, checks every scene and the whole script, applies --level, and puts
// a course (--course, or `out.course_file`) in the gameplay scene.
// 0, or the exit status (2) with the message printed; nothing has run yet either way.
int prepare_run(engine::Engine& e, const Options& opts, const char* argv0, RunStart& out);

// One run from its store to its first frame, headless or in a window.
struct RunSession {
    RunStart start;
    engine::Recording replay;          // under --replay: the run it plays
    engine::Settings replay_settings;  // with the bindings it was recorded with
    ScriptPlayer* player = nullptr;
    Autopilot* pilot = nullptr;  // under --autopilot, or replaying an autopilot run
    engine::Recording rec;       // what a run that is not a replay records as it goes
    std::optional<engine::RunRecorder> recorder;
    // The Courses page's shelf, which plays into this session's recording, goes with it.
    RunSession() = default;
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;
    ~RunSession();
};
// The store: under --replay a temporary one seeded from the file, checked whole first; else
// the device's, with --offline applied. 0, or 2 with the message printed.
int open_run_store(const Options& opts, RunSession& s);
// Everything before the first frame: prepare_run, a replay's build order and first scene,
// the promo feed, the engine's services in their frame order (downloads; `attach_input`, the
// window's own events; the script; the devices with their bindings; the autopilot) and the
// recording of a run that is not a replay. `player_settings` are the window's (null headless).
// 0, or the exit status with the message printed.
int prepare_session(engine::Engine& e, const Options& opts, const char* argv0, const engine::Settings* player_settings,
                    const std::function<void()>& attach_input, RunSession& s);

// The promo feed every promo of the run reads instead of its scene's address: the
// environment's SKYRUN_PROMO_FEED, else `settings`' promo.feed (the window passes the player's
// settings; a headless run, which never reads them, passes null); a replay's, the recorded one.
void apply_promo_feed(const engine::Settings* settings, const engine::Recording* replay);

// Watches the log for --until-log's text while it lives.
class UntilLog {
public:
    explicit UntilLog(const Options& opts);
    ~UntilLog();
    bool seen() const { return seen_; }

private:
    std::atomic<bool> seen_{false};
};

// What the report says of one --watch path: {"active", "position", "rotation", "speed"} for a
// 3D object, {"active"} plus "value" (Slider, Scrollbar), "text" (Text) and "fill" (a filled
// Image, such as the fuel gauge) for a UI object,
// {"active": false, "found": false} when nothing is there.
nlohmann::ordered_json watch_entry(engine::Engine& e, const std::string& path);
// Every visible text label of the frame just stepped, object path -> text.
nlohmann::ordered_json visible_texts();

// The JSON report of a run, to --report's file or to standard output. False when the file
// cannot be written completely (the message is printed; the run then exits with
// kReportNotWritten). `extra` (an object) is added at the end.
constexpr int kReportNotWritten = 5;
bool write_report(engine::Engine& e, const Options& opts, const std::string& stopped_by,
                  const nlohmann::ordered_json* extra = nullptr);

// --record: the header as the run starts (after prepare_run, before the first scene loads),
// and the file once it is over (the last frame's poses, what stopped it). False when the file
// cannot be written (the message is printed).
void start_recording(engine::Engine& e, const Options& opts, const RunStart& start, const engine::Settings& settings,
                     engine::Recording& rec);
bool finish_recording(engine::Engine& e, const Options& opts, const std::string& stopped_by, engine::Recording& rec);

// --replay, shared by the headless runner and the window: reads and checks the file and
// installs a temporary store seeded from it (0, or 2 with the message printed; nothing has
// run), checks the scenes' build order against it, plays each frame's input, checks the
// bodies' poses where the recording has them, and reports.
struct ReplayProgress {
    size_t frames = 0;
    size_t checks = 0;
    long long diverged_at = -1;
};
int open_replay(const Options& opts, engine::Recording& rec, engine::Settings& settings);
// The file --replay names: FILE, or for "best:N" level N's best run in the data folder.
std::string replay_file(const Options& opts);
// The game's levels, each with a best run of its own.
constexpr int kBestRunLevels = 12;
// For "best:N": N when it is one of the game's levels, else 0; -1 for any other name.
int best_run_level(const std::string& replay);

// --check-course: the autopilot's run through the course, headless, on a store of its own.
// Prints its time (0) or where it stopped and why (1); 2 when the file is not a course.
int run_check_course(const Options& opts, const char* argv0);

// Best runs: a run that is not a replay is recorded as it goes; when a level gets a new best,
// the run so far is kept as that level's best run (best_run_path, replaced when beaten), which
// `--replay best:N` plays; the held best is committed only once its run is safe
// (keep_run_and_best). Call after each frame.
std::string best_run_path(const Options& opts, int level);
void keep_best_run(engine::Engine& e, const Options& opts, const engine::Recording& rec);
int check_replay_build_order(engine::Engine& e, const Options& opts, const engine::Recording& rec);

// After each frame of a run that is not a replay, headless or in a window: the recording's
// pose check when one is due, the level's best run when it was just set, and what stops the
// run now ("script error", "until-log", "quit"; "" for nothing).
std::string after_run_frame(engine::Engine& e, const Options& opts, engine::RunRecorder* recorder,
                            const engine::Recording& rec, const ScriptPlayer& player, const UntilLog& until);
void before_replay_frame(engine::Engine& e, const engine::RecordedFrame& f, ScriptPlayer& player);
bool after_replay_frame(engine::Engine& e, const engine::RecordedFrame& f, ScriptPlayer& player,
                        ReplayProgress& progress);
// The report with its "replay" entry; 0, 2 (the report cannot be written) or 4 (diverged).
// `cut_short_by` says what ended it before the recording's end (the window closed).
int finish_replay(engine::Engine& e, const Options& opts, const engine::Recording& rec, ScriptPlayer& player,
                  const ReplayProgress& progress, const std::string& cut_short_by = "");

// Prints "skyrun: <message>" and gives back `code`.
int complain(const std::string& message, int code);

// Runs the headless mode; returns the process exit status
// (0 done, 1 a scene or script step failed, 2 bad arguments or files, 3 --until-log never seen,
// 4 a replay that did not play as it was recorded).
int run_headless(const Options& opts, const char* argv0);

}  // namespace skyrun
