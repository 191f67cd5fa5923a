/*
 * Sets up, plays and reports runs driven by a script, the autopilot, a recording or a course under
 * check. A run opens its store first; then prepare_session loads the scenes, checks course and
 * script, makes the engine services and either starts a recording or restores one. Hooks around
 * each engine step note or replay input, keep new bests and decide when to stop, and a JSON report
 * closes the run. RunSession carries the start, the recording and the script player between these
 * stages. Scripts and recordings meet in ScriptStep, which converts to and from recorded input
 * events, so one apply method plays both.
 */
#include "app/runner.h"

#include "app/best_runs.h"
#include "app/data_folder.h"
#include "app/course_file.h"
#include "app/course_play.h"
#include "app/ghost.h"
#include "app/reference.h"
#include "app/splits.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>
#include <unordered_set>

#include "ads/AdSdks.h"
#include "ads/HouseAdLayout.h"
#include "ads/HouseAds.h"
#include "autopilot/Autopilot.h"
#include "engine/core/json_file.h"
#include "engine/core/registry.h"
#include "engine/core/scene_loader.h"
#include "engine/core/utf8.h"
#include "engine/input/bindings.h"
#include "engine/platform/live_settings.h"
#include "engine/input/player_devices.h"
#include "engine/platform/settings.h"
#include "engine/ui/ui_items.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/net/arrivals.h"
#include "engine/net/download.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/notices.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/ui/ui.h"
#include "progress/CourseRun.h"
#include "progress/BestTimes.h"
#include "progress/CourseBests.h"
#include "progress/CourseShelf.h"
#include "progress/Medals.h"
#include "progress/GameManager.h"
#include "promo/PromoFeed.h"
#include "progress/Preferences.h"

namespace skyrun {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Lists the object before its children, depth first. Two objects that share a path give two
// entries.
void collect_paths(const engine::GameObject& go, std::vector<std::string>& out) {
    out.push_back(go.path());
    for (auto& c : go.children()) collect_paths(*c, out);
}

}  // namespace

// Reads the whole script into steps sorted by time, stopping at the first fault with a message
// that carries the label and, inside a step, its index counted from 0. A null known_paths skips
// the check of object paths, while component types, operations, keys and axes are still checked.
// After a fault in a step, out holds the steps before it, unsorted, so it is only of use when the
// result is true.
bool parse_script(const std::string& text, const std::string& label, std::vector<ScriptStep>& out,
                  std::string& error, const std::vector<std::string>* known_paths) {
    json doc;
    engine::JsonError fault;
    if (!engine::parse_json(text, doc, fault)) {
        error = fault.message(label);
        return false;
    }
    // Numbers held as floats must fit one (1e39 would turn into infinity).
    auto fits_float = [](const json& n) {
        const double d = n.get<double>();
        return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
    };
    if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
        error = label + ": a script is {\"steps\": [...]}";
        return false;
    }
    auto path_known = [&](const std::string& p) {
        if (!known_paths) return true;
        for (auto& k : *known_paths)
            if (k == p) return true;
        return false;
    };
    out.clear();
    const auto& steps = doc["steps"];
    for (size_t i = 0; i < steps.size(); ++i) {
        const json& s = steps[i];
        const std::string where = label + ": step " + std::to_string(i) + ": ";
        if (!s.is_object()) {
            error = where + "a step is an object";
            return false;
        }
        if (!s.contains("at") || !s["at"].is_number() || s["at"].get<double>() < 0) {
            error = where + "needs \"at\", the run time in seconds";
            return false;
        }
        ScriptStep st;
        st.at = s["at"].get<double>();
        // The action is whichever of these keys the step has. Two in one step, such as click and
        // key, are refused, because the keys of an object say nothing about which comes first.
        static const char* kActions[] = {"click", "call", "axis", "hold", "release", "key", "place", "scroll", "down", "up"};
        int actions = 0;
        std::string action;
        for (auto* a : kActions)
            if (s.contains(a)) {
                ++actions;
                action = a;
            }
        if (actions != 1) {
            error = where + "needs exactly one action (click, call, axis, hold, release, key, down, up, place, scroll)";
            return false;
        }
        // Keys are allowed per action, so a misspelt or misplaced one is refused instead of
        // ignored: "value" beside "click" counts as an unknown key.
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& k = it.key();
            const bool extra_ok = k == "at" || k == action ||
                                  (k == "arg" && action == "call") ||
                                  (k == "value" && (action == "axis" || action == "scroll")) ||
                                  ((k == "position" || k == "rotation") && action == "place");
            if (!extra_ok) {
                error = where + "unknown key \"" + k + "\"";
                return false;
            }
        }
        if (!s[action].is_string() || s[action].get<std::string>().empty()) {
            error = where + "\"" + action + "\" names a target as a string";
            return false;
        }
        // The action's own value is the target, so {"at": 2, "key": "Space"} has the target
        // "Space".
        st.target = s[action].get<std::string>();
        if (action == "click" || action == "place" || action == "scroll") {
            st.kind = action == "click" ? ScriptStep::Kind::Click
                      : action == "place" ? ScriptStep::Kind::Place
                                          : ScriptStep::Kind::Scroll;
            // These three address an object, and the path is looked up among the objects of all
            // scenes in the build order. Whether the object is there in the scene that runs at
            // that moment is only found out in apply.
            if (!path_known(st.target)) {
                error = where + "no object \"" + st.target + "\" in any scene of the build order";
                return false;
            }
            if (action == "place") {
                // True only for exactly three numbers that each fit a float; otherwise v keeps its
                // value.
                auto vec = [&](const char* key, engine::vec3& v) {
                    const json& p = s[key];
                    if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
                        return false;
                    if (!fits_float(p[0]) || !fits_float(p[1]) || !fits_float(p[2])) return false;
                    v = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
                    return true;
                };
                if (!s.contains("position") || !vec("position", st.position)) {
                    error = where + "\"place\" needs \"position\": [x, y, z]";
                    return false;
                }
                // Without "rotation" the step's optional stays empty, and apply then leaves the
                // object's rotation alone.
                if (s.contains("rotation")) {
                    engine::vec3 r;
                    if (!vec("rotation", r)) {
                        error = where + "\"rotation\" is [pitch, yaw, roll] in degrees";
                        return false;
                    }
                    st.rotation = r;
                }
            }
            if (action == "scroll") {
                if (!s.contains("value") || !s["value"].is_number() || !fits_float(s["value"])) {
                    error = where + "\"scroll\" needs \"value\" from 0 to 1";
                    return false;
                }
                st.value = s["value"].get<float>();
            }
        } else if (action == "call") {
            st.kind = ScriptStep::Kind::Call;
            // Split at the last dot, so the type's name may itself hold dots: "A.B.Go" gives the
            // type "A.B" and the operation "Go". A dot at either end would leave one half empty
            // and is refused.
            const auto dot = st.target.rfind('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == st.target.size()) {
                error = where + "\"call\" is \"Type.operation\"";
                return false;
            }
            st.op = st.target.substr(dot + 1);
            st.target = st.target.substr(0, dot);
            // Type and operation are both found here, which is why apply can use type->op(s.op)
            // without a test. What apply still has to find is a live component of that type.
            const engine::TypeInfo* type = engine::Registry::instance().find(st.target);
            if (!type) {
                error = where + "no component type \"" + st.target + "\"";
                return false;
            }
            const engine::OpInfo* op = type->op(st.op);
            if (!op) {
                error = where + st.target + " has no operation \"" + st.op + "\"";
                return false;
            }
            if (s.contains("arg")) {
                // The JSON library counts unsigned values as integers too, so each kind is
                // compared in its own 64-bit type. 3.0 is held as a float and is refused.
                const json& a = s["arg"];
                // In 64 bits first: 4294967297 is not a way of writing 1.
                if (!a.is_number_integer() ||
                    (a.is_number_unsigned() ? a.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)
                                            : a.get<long long>() < INT_MIN || a.get<long long>() > INT_MAX)) {
                    error = where + "\"arg\" is a whole number";
                    return false;
                }
                // An argument for an operation that takes none is refused instead of dropped.
                if (!op->takes_int) {
                    error = where + st.target + "." + st.op + " takes no argument";
                    return false;
                }
                st.arg = s["arg"].get<int>();
            }
        } else if (action == "axis") {
            st.kind = ScriptStep::Kind::Axis;
            if (!s.contains("value") || !s["value"].is_number() || !fits_float(s["value"])) {
                error = where + "\"axis\" needs \"value\" from -1 to 1";
                return false;
            }
            st.value = s["value"].get<float>();
            // Nothing reads an axis of another name: a typo would do nothing, silently.
            if (!engine::is_virtual_axis(st.target)) {
                error = where + "no virtual axis named \"" + st.target +
                        "\" (\"axis\" takes \"Horizontal\", \"Vertical\", \"Mouse X\" or \"Mouse Y\")";
                return false;
            }
        } else if (action == "hold" || action == "release") {
            st.kind = action == "hold" ? ScriptStep::Kind::Hold : ScriptStep::Kind::Release;
            if (!engine::is_virtual_button(st.target)) {
                error = where + "no virtual button named \"" + st.target + "\" (\"" + action +
                        "\" takes \"Fire1\" or a key's own name: \"Space\", \"W\", \"UpArrow\", \"Alpha7\")";
                return false;
            }
        } else if (action == "down" || action == "up") {
            st.kind = action == "down" ? ScriptStep::Kind::KeyDown : ScriptStep::Kind::KeyUp;
            // The devices quietly ignore a name they do not know, so a typo is caught here.
            const std::string name = engine::canonical_key_name(st.target);
            if (name.empty()) {
                error = where + "no keyboard key named \"" + st.target +
                        "\" (\"" + action + "\" takes a key as settings.json names it: \"Left\", \"Space\", \"Left Ctrl\", \"F1\", \"P\")";
                return false;
            }
            // The canonical spelling replaces the one in the script, so the devices are handed
            // that form.
            st.target = name;
        } else {  // key
            st.kind = ScriptStep::Kind::Key;
            if (!engine::key_from_name(st.target)) {
                error = where + "no key named \"" + st.target + "\"";
                return false;
            }
        }
        out.push_back(std::move(st));
    }
    // Stable, so steps with the same time keep their order in the file: a hold and a release that
    // are both at 2 run as written. input_phase relies on the sorting, as it stops at the first
    // step that is not yet due.
    std::stable_sort(out.begin(), out.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    return true;
}

// The recorded form of a step: the target goes in a, an operation in b, values in numbers. The
// step's time is left out, because the frame that holds an event says when it plays. event_step
// reads this form back, so the two have to change together.
engine::InputEvent step_event(const ScriptStep& s) {
    using K = engine::InputEventKind;
    engine::InputEvent e;
    e.a = s.target;
    switch (s.kind) {
        case ScriptStep::Kind::Click: e.kind = K::Click; break;
        case ScriptStep::Kind::Call:
            e.kind = K::Call;
            e.b = s.op;
            e.arg = s.arg;
            break;
        case ScriptStep::Kind::Axis: e.kind = K::Axis, e.numbers = {s.value}; break;
        case ScriptStep::Kind::Hold: e.kind = K::Hold; break;
        case ScriptStep::Kind::Release: e.kind = K::Release; break;
        case ScriptStep::Kind::Key: e.kind = K::Key; break;
        case ScriptStep::Kind::KeyDown: e.kind = K::KeyDown; break;
        case ScriptStep::Kind::KeyUp: e.kind = K::KeyUp; break;
        case ScriptStep::Kind::Place:
            e.kind = K::Place;
            e.numbers = {s.position.x, s.position.y, s.position.z};
            // Three numbers for a position alone, six with a rotation; event_step tells the two
            // apart by this count.
            if (s.rotation) e.numbers.insert(e.numbers.end(), {s.rotation->x, s.rotation->y, s.rotation->z});
            break;
        case ScriptStep::Kind::Scroll: e.kind = K::Scroll, e.numbers = {s.value}; break;
    }
    return e;
}

// The reverse of step_event, and at the same time the test of whether a recorded event can be
// played: false when its kind, its names or its count of numbers do not fit. No time is set, as an
// event has none. KeyDown and KeyUp fall to the default and are refused, since both callers deal
// with these kinds before they come here.
bool event_step(const engine::InputEvent& e, ScriptStep& out) {
    using K = engine::InputEventKind;
    out = ScriptStep{};
    out.target = e.a;
    const size_t n = e.numbers.size();
    switch (e.kind) {
        case K::Click: out.kind = ScriptStep::Kind::Click; return n == 0 && !e.a.empty();
        case K::Call: {
            out.kind = ScriptStep::Kind::Call;
            out.op = e.b;
            out.arg = e.arg;
            const engine::TypeInfo* type = engine::Registry::instance().find(e.a);
            const auto* op = type ? type->op(e.b) : nullptr;
            // A call recorded with an argument needs an operation that takes one. Without an
            // argument either sort passes, and apply then hands over 0.
            return n == 0 && op && (!e.arg || op->takes_int);
        }
        case K::Axis: out.kind = ScriptStep::Kind::Axis; break;
        case K::Scroll: out.kind = ScriptStep::Kind::Scroll; break;
        case K::Hold: out.kind = ScriptStep::Kind::Hold; return n == 0 && !e.a.empty();
        case K::Release: out.kind = ScriptStep::Kind::Release; return n == 0 && !e.a.empty();
        case K::Key: out.kind = ScriptStep::Kind::Key; return n == 0 && engine::key_from_name(e.a).has_value();
        case K::Place:
            out.kind = ScriptStep::Kind::Place;
            // A position, or a position and a rotation; four or five numbers would leave a
            // rotation half filled.
            if (n != 3 && n != 6) return false;
            out.position = {e.numbers[0], e.numbers[1], e.numbers[2]};
            if (n == 6) out.rotation = engine::vec3(e.numbers[3], e.numbers[4], e.numbers[5]);
            return !e.a.empty();
        default: return false;
    }
    // Axis and Scroll: one value.
    if (n != 1) return false;
    out.value = e.numbers[0];
    return !e.a.empty();
}

// Tests the events frame by frame with a rule for each kind and names the first that fails,
// counting frames from 1. ScriptPlayer::replay counts on it: it reads e.arg and e.numbers without
// looking whether they are filled, so a kind added there needs its rule here.
bool check_recording(const engine::Recording& r, const std::string& label, std::string& error) {
    using K = engine::InputEventKind;
    for (size_t i = 0; i < r.frames.size(); ++i)
        for (const auto& e : r.frames[i].events) {
            bool ok = false;
            // A kind without a rule of its own goes to event_step at the end of the chain. Pointer
            // events need an arg and two finite coordinates, focus lost an arg of 0 or 1, a
            // hand-over a run that was recorded with the autopilot, and a view size two positive
            // numbers, so 0 by 720 is refused.
            if (e.kind == K::KeyDown || e.kind == K::KeyUp) ok = !engine::canonical_key_name(e.a).empty();
            else if (e.kind == K::ReleaseAllKeys) ok = e.a.empty();
            else if (e.kind == K::HandOver) ok = r.autopilot;
            else if (e.kind == K::ViewSize)
                ok = e.numbers.size() == 2 && e.numbers[0] > 0 && e.numbers[1] > 0 && std::isfinite(e.numbers[0]) &&
                     std::isfinite(e.numbers[1]);
            else if (e.kind == K::PointerDown || e.kind == K::PointerMove || e.kind == K::PointerUp)
                ok = e.arg && e.numbers.size() == 2 && std::isfinite(e.numbers[0]) && std::isfinite(e.numbers[1]);
            else if (e.kind == K::CancelPointers || e.kind == K::FocusRegained) ok = true;
            else if (e.kind == K::FocusLost) ok = e.arg && (*e.arg == 0 || *e.arg == 1);
            else if (e.kind == K::NetArrived) {
                // Decoded only to see whether it can be. The result is dropped, and
                // before_replay_frame decodes the event again when its frame comes.
                engine::net::Arrival a;
                ok = engine::net::arrival_from_event(e, a);
            }
            else if (e.kind == K::Pads) {
                std::vector<engine::PadState> pads;
                ok = engine::pads_from_event(e, pads);
            }
            else {
                ScriptStep st;
                ok = event_step(e, st);
            }
            if (!ok) {
                error = label + ": frame " + std::to_string(i + 1) + ": an input event (kind " +
                        std::to_string(static_cast<int>(e.kind)) + ", \"" + e.a + "\") this game cannot play";
                return false;
            }
        }
    return true;
}

// Plays the input of one frame: the recorded frame if one was set, else the script steps that are
// due. After a failure it does nothing more, so the first failure's message stays.
void ScriptPlayer::input_phase() {
    if (failed()) return;
    if (replay_) {
        // Cleared before it is played, so a recorded frame is played once even if no new one is
        // set before the next call.
        const engine::RecordedFrame* f = replay_;
        replay_ = nullptr;
        replay(*f);
        return;
    }
    // Unscaled time, so a game slowed down or stopped by its time scale does not hold the script
    // back. The 1e-9 below covers rounding: 120 frames of 1/60 s may add up to slightly less than
    // 2, and a step at 2 still runs in that frame.
    const double now = engine::time().unscaled_now;
    while (next_ < steps_.size() && steps_[next_].at <= now + 1e-9) {
        // A step that fails is not noted in the recording and next_ stays on it; failed() then
        // keeps later frames from trying it again.
        if (!apply(steps_[next_])) return;
        // Key steps are noted by the devices, as the window's keys are.
        if (engine::InputRecorder* r = engine::input_recorder();
            r && steps_[next_].kind != ScriptStep::Kind::KeyDown && steps_[next_].kind != ScriptStep::Kind::KeyUp)
            r->note(step_event(steps_[next_]));
        ++next_;
    }
}

// Hands the events of one frame to the devices in their recorded order. Kinds that a script step
// can express go through apply, the way a live script takes. KeyDown to Pads were noted at the
// devices and are put in again at the same place.
void ScriptPlayer::replay(const engine::RecordedFrame& f) {
    using K = engine::InputEventKind;
    for (const auto& e : f.events) {
        switch (e.kind) {
            case K::KeyDown: engine::player_devices().key_down(e.a); break;
            case K::KeyUp: engine::player_devices().key_up(e.a); break;
            case K::ReleaseAllKeys: engine::player_devices().release_all_keys(); break;
            case K::HandOver: break;  // between frames, as the window does it (run_replay)
            case K::NetArrived: break;  // the arrivals take them (before_replay_frame)
            case K::ViewSize: engine::player_devices().set_view_size({e.numbers[0], e.numbers[1]}); break;
            case K::PointerDown: engine::player_devices().pointer_down(*e.arg, {e.numbers[0], e.numbers[1]}); break;
            case K::PointerMove: engine::player_devices().pointer_move(*e.arg, {e.numbers[0], e.numbers[1]}); break;
            case K::PointerUp: engine::player_devices().pointer_up(*e.arg, {e.numbers[0], e.numbers[1]}); break;
            case K::CancelPointers: engine::player_devices().cancel_pointers(); break;
            case K::FocusLost: engine::player_devices().focus_lost(*e.arg == 1); break;
            case K::FocusRegained: engine::player_devices().focus_regained(); break;
            case K::Pads: {
                std::vector<engine::PadState> pads;
                engine::pads_from_event(e, pads);
                engine::player_devices().set_pads(std::move(pads));
                break;
            }
            default: {
                ScriptStep st;
                event_step(e, st);  // checked before the replay began
                // Read only for the message if apply fails; apply does not wait for it.
                st.at = engine::time().unscaled_now;
                // A failure drops the rest of the frame's events, and after_replay_frame then
                // counts the replay as diverged.
                if (!apply(st)) return;
            }
        }
    }
}

// Carries out one step at once, whatever its time, and returns false only after the reason is
// stored in failure_ and logged. Names were checked beforehand by parse_script or check_recording,
// which is why the results of op and key_from_name are used untested. What can still fail is
// whether the object, component or widget is there at this moment.
bool ScriptPlayer::apply(const ScriptStep& s) {
    engine::Engine& e = engine::Engine::current();
    auto fail = [&](const std::string& m) {
        failure_ = "script: at " + std::to_string(s.at) + " s: " + m;
        engine::log_error(failure_);
        return false;
    };
    switch (s.kind) {
        case ScriptStep::Kind::Click: {
            std::string err;
            if (!engine::press_button(s.target, &err)) return fail(err);
            return true;
        }
        case ScriptStep::Kind::Call: {
            const engine::TypeInfo* type = engine::Registry::instance().find(s.target);
            engine::Component* c = type ? e.find_first_of(*type) : nullptr;
            if (!c) return fail("no active " + s.target + " to call " + s.op + " on");
            // An operation that takes no argument is handed 0 as well.
            type->op(s.op)->call(*c, s.arg.value_or(0));
            return true;
        }
        case ScriptStep::Kind::Axis: e.input().set_axis(s.target, s.value); return true;
        case ScriptStep::Kind::Hold: e.input().set_button(s.target, true); return true;
        case ScriptStep::Kind::Release: e.input().set_button(s.target, false); return true;
        case ScriptStep::Kind::Key: e.input().tap_key(*engine::key_from_name(s.target)); return true;
        case ScriptStep::Kind::KeyDown: engine::player_devices().key_down(s.target); return true;
        case ScriptStep::Kind::KeyUp: engine::player_devices().key_up(s.target); return true;
        case ScriptStep::Kind::Place: {
            engine::GameObject* g = e.find_object(s.target);
            if (!g) return fail("no object \"" + s.target + "\" in the running scenes");
            g->transform().set_position(s.position);
            if (s.rotation) g->transform().set_rotation(engine::euler_to_quat(*s.rotation));
            return true;
        }
        case ScriptStep::Kind::Scroll: {
            std::string err;
            if (!engine::ui_set_value(s.target, s.value, &err)) return fail(err);
            return true;
        }
    }
    return true;
}

// The first source that names a folder wins: the option, then a non-empty SKYRUN_SCENES_DIR, then
// scenes in the data folder. The first two are taken as given without a look at the disk, so a
// wrong one shows when prepare_run cannot read build.json there.
bool resolve_scenes_dir(const Options& opts, std::string& out, std::string& error) {
    if (opts.scenes_dir) {
        out = *opts.scenes_dir;
        return true;
    }
    if (const char* env = std::getenv("SKYRUN_SCENES_DIR"); env && *env) {
        out = env;
        return true;
    }
    const DataSearch& data = game_data(opts);
    if (data.folder.empty()) {
        error = data.failure();
        return false;
    }
    out = (fs::path(data.folder) / "scenes").string();
    return true;
}

// Builds the scenes of the build order one by one to list their object paths, so a scene file that
// cannot be loaded stops the run before its first frame. A probe is thrown away after its turn,
// except the one named keep, which is passed on to the engine. Paths are appended to what the list
// already holds.
bool collect_scene_paths(engine::Engine& e, std::vector<std::string>& paths, std::string& error,
                         const std::string& keep) {
    const auto& order = e.build_order();
    for (size_t i = 0; i < order.size(); ++i) {
        const engine::SceneSource& src = order[i];
        auto probe = std::make_unique<engine::Scene>(src.name, static_cast<int>(i));
        // A build function stands in for the file; stage_course installs one for the gameplay
        // scene. A scene made this way is not kept, so its function is run again when the scene
        // starts.
        if (src.build) {
            src.build(*probe);
        } else if (!engine::SceneLoader::load_file(src.file, *probe, error)) {
            return false;
        }
        for (auto& r : probe->roots()) collect_paths(*r, paths);
        // Read and built once: the run starts with this very scene.
        if (!src.build && src.name == keep) e.keep_built_scene(std::move(probe));
    }
    return true;
}

// When both are given, quiet wins over log.
engine::LogEcho echo_for(const Options& opts) {
    if (opts.quiet) return engine::LogEcho::None;
    return opts.log ? engine::LogEcho::All : engine::LogEcho::Problems;
}

// Gives back the code it was handed, so a caller can print and return in one statement. The run
// functions below use 1 for a failed script or a course not completed, 2 for a run that cannot be
// set up or recorded, 3 for an awaited log line that never came and 4 for a diverged replay.
int complain(const std::string& message, int code) {
    std::fprintf(stderr, "skyrun: %s\n", engine::valid_utf8(message).c_str());
    return code;
}

// Opens the player's store and the course times in the data folder, and returns 0 or an exit code.
// Holding the bests and checking the kept runs come before set_prefs, which takes the store over
// and leaves nothing here to call them on.
int open_device_store(const Options& opts) {
    const std::string data_dir = opts.data_dir ? *opts.data_dir : engine::default_data_dir();
    std::error_code ec;
    // The error is not looked at: without the folder the store cannot be opened, and that failure
    // has a message.
    fs::create_directories(data_dir, ec);
    std::string err;
    auto store = engine::SqlitePrefStore::open(engine::default_prefs_path(data_dir), &err);
    if (!store) return complain("cannot open the device store: " + err, 2);
    // A new best waits for its run to be kept (keep_best_run), so the two always agree.
    store->hold_bests(true);
    check_best_runs(data_dir, *store);
    engine::set_prefs(std::move(store));
    CourseBests::Open(course_times_file(data_dir));
    check_course_runs(data_dir);
    return 0;
}

namespace {

// What the gameplay scene builds: the staged course while one is, else the levels. Once the
// player comes back to the main menu from a course, the game is the game again.
struct CourseStage {
    // text is the whole scene made from the course, ready for the scene loader; file is the course
    // it came from, which the loader is given along with it.
    std::string text, file;
    bool on = false;
};

// Ends the course when the active scene changes to the main menu, which it notices by comparing
// the name with that of the frame before. The build function installed by stage_course shares this
// stage, so switching it off here makes the next build of the gameplay scene load the levels
// again.
class CourseMenuWatch : public engine::Subsystem {
public:
    std::shared_ptr<CourseStage> stage = std::make_shared<CourseStage>();
    bool built = false;  // the gameplay scene's build reads the stage
    std::string last_scene;
    void late_phase() override {
        const std::string now = engine::Engine::current().active_scene().name();
        // Arriving in the menu, not choosing a course from it.
        if (stage->on && now == "MainMenu" && last_scene != "MainMenu") stage->on = false;
        last_scene = now;
    }
};

// Makes the course in `file` the one the gameplay scene builds next; refused whole (with
// why) before anything of it runs, as a scene file is.
bool stage_course(engine::Engine& e, const std::string& file, const std::string& scenes_dir,
                  const std::string& recorded_hash, Course& course, std::string& err) {
    // The checks below fill course and text as they go, but the stage and the build order are
    // touched only after the last of them. A refused course therefore leaves the one staged before
    // in place.
    std::string text;
    if (!read_course_file(file, course, err)) return false;
    // An empty recorded_hash accepts the content as it is. A replay passes the hash from its
    // recording, since the recorded input fits only the course it was played on.
    if (!recorded_hash.empty() && course.hash != recorded_hash) {
        err = file + ": this course's content (hash " + course.hash + ") is not the one the run was recorded on (hash " +
              recorded_hash + "); it cannot be replayed";
        return false;
    }
    if (!course_scene_text(course, file, scenes_dir, text, err)) return false;
    std::vector<engine::SceneSource> order = e.build_order();
    int index = -1;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i].name == "GamePlay") index = static_cast<int>(i);
    if (index < 0) {
        err = scenes_dir + "/build.json has no \"GamePlay\" scene to play a course in";
        return false;
    }
    {
        // A trial build, thrown away at the closing brace. A fault found here can still refuse the
        // course with a message, while the build function below has no result to return and can
        // only log.
        engine::Scene probe("GamePlay", index);
        if (!engine::SceneLoader::load_text_in(text, file, scenes_dir, probe, err)) return false;
    }
    CourseMenuWatch& watch = e.subsystem<CourseMenuWatch>();
    *watch.stage = {text, file, true};
    // Chosen in the menu: still in it this frame, which is no arrival.
    watch.last_scene = e.active_scene().name();
    // Installed once per engine. A second course only replaces what the stage holds, and the
    // installed function reads that at the next build.
    if (!watch.built) {
        watch.built = true;
        // Copied into the function, so the stage lives for as long as the build order holds the
        // function, whatever becomes of the watch.
        const std::shared_ptr<CourseStage> stage = watch.stage;
        const std::string levels = order[static_cast<size_t>(index)].file;
        // stage->on is read when the scene is built, not when the function is made: true builds
        // the course's text, false loads the file the gameplay scene had before.
        order[static_cast<size_t>(index)].build = [stage, scenes_dir, levels](engine::Scene& scene) {
            std::string why;
            if (!(stage->on ? engine::SceneLoader::load_text_in(stage->text, stage->file, scenes_dir, scene, why)
                            : engine::SceneLoader::load_file(levels, scene, why)))
                engine::log_error(why);
        };
        e.set_build_order(std::move(order));
    }
    return true;
}

// The gameplay scene, built with the course in place of the levels.
int use_course(engine::Engine& e, const Options& opts, const std::string& scenes_dir, RunStart& out) {
    const std::string data_dir = opts.data_dir ? *opts.data_dir : engine::default_data_dir();
    const std::string file = find_course(out.course_file, data_dir, scenes_dir);
    Course course;
    std::string err;
    // out.course_hash is empty unless prepare_session filled it in from a recording, so only a
    // replay insists on the content.
    if (!stage_course(e, file, scenes_dir, out.course_hash, course, err)) return complain(err, 2);
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    // Made absolute, so that a recording of this run still names the course when it is replayed
    // from another working directory. If that fails, the path stays as it was found.
    out.course_file = ec ? file : absolute.lexically_normal().string();
    out.course_hash = course.hash;
    out.countdown = course.countdown;
    // Replaces a scene chosen by an option, because prepare_run calls this after it has read that
    // one.
    out.first_scene = "GamePlay";
    return 0;
}

// The Courses page's shelf: the data folder's courses/, then the game's own.
std::vector<CourseShelfEntry> list_courses(const std::string& data_dir, const std::string& scenes_dir) {
    std::vector<CourseShelfEntry> out;
    fs::path scenes = fs::path(scenes_dir).lexically_normal();
    // A trailing slash leaves an empty last element: the parent of "a/scenes/" is "a/scenes", not
    // "a". Going up once here makes the parent_path below give "a" with or without the slash.
    if (scenes.filename().empty()) scenes = scenes.parent_path();
    for (const fs::path& dir : {fs::path(courses_dir(data_dir)), scenes.parent_path() / "courses"}) {
        std::vector<fs::path> files;
        std::error_code ec;
        // A folder that is missing or cannot be read sets ec, and the loop ends with the files
        // found so far. increment(ec) is used because ++ would throw instead.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".skyrun-course") files.push_back(it->path());
        // Directory order is unspecified; sorting gives the page the same order each time.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            CourseShelfEntry entry;
            entry.file = f.string();
            entry.name = f.stem().string();
            Course c;
            std::string err;
            nlohmann::json root;
            // A course that cannot be read keeps its row, with the reason in place of title,
            // vehicle and hash. course_level is called only for its verdict; the root it fills is
            // not used.
            if (!read_course_file(entry.file, c, err) || !course_level(c, entry.file, scenes_dir, root, err)) {
                entry.fault = CourseShelf::Reason(err, entry.file);
            } else {
                entry.title = c.title;
                entry.vehicle = c.vehicle;
                entry.hash = c.hash;
            }
            out.push_back(std::move(entry));
        }
    }
    return out;
}

}  // namespace

// The shelf's functions can point into this session's recording, so they are replaced by empty
// ones before it goes.
RunSession::~RunSession() { CourseShelf::Set({}, {}); }

namespace {

// The page's listings as a recording keeps them, one row a line: the listing's number (from
// 0, each time the page opened), the course's hash ("!" for one that could not be read) and
// its file, tab-separated.
void add_listing(std::string& text, std::size_t listing, const std::vector<CourseShelfEntry>& shelf) {
    // An empty listing adds no row, so its number is missing from the text. Reading it back still
    // gives an empty shelf: as a gap when a later number follows, else because the replay asks
    // beyond the last listing.
    for (const CourseShelfEntry& entry : shelf)
        text += std::to_string(listing) + "\t" + (entry.fault.empty() ? entry.hash : "!") + "\t" + entry.file + "\n";
}

// Turns the rows back into listings, each at the index of its number. A row without two tabs, or
// whose number does not parse, is passed over and the rest are still read. A last line without a
// newline counts as a row.
std::vector<std::vector<CourseShelfEntry>> listings_from_text(const std::string& text) {
    std::vector<std::vector<CourseShelfEntry>> out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        // a ends the number and b ends the hash. If the first tab is missing, b becomes npos as
        // well, so one test covers both.
        const std::size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        std::size_t listing = 0;
        try {
            listing = std::stoul(line.substr(0, a));
        } catch (const std::exception&) {
            continue;
        }
        // The number comes from the file and decides the size of the resize below, so it is
        // bounded first.
        if (listing > 100000) continue;
        if (out.size() <= listing) out.resize(listing + 1);
        CourseShelfEntry entry;
        entry.hash = line.substr(a + 1, b - a - 1);
        entry.file = line.substr(b + 1);
        if (entry.hash == "!") {
            entry.hash.clear();
            entry.fault = "it could not be read when this run was recorded";
        }
        // The rows hold no titles, so the file's stem serves as name and title. It is made valid
        // UTF-8 for that, while file keeps its bytes, as the chosen course is looked up and opened
        // by it.
        entry.name = engine::valid_utf8(fs::path(entry.file).stem().string());
        entry.title = entry.name;
        out[listing].push_back(std::move(entry));
    }
    return out;
}

// Courses chosen on the page play as --course plays them. The run's recording names the
// first course it played, and keeps every listing of the page with each row's hash; a
// replay lists the page as it was listed then, and plays the same row's course, refused when
// its content is no longer what was recorded.
void open_course_shelf(const Options& opts, RunSession& s) {
    const std::string data_dir = opts.data_dir ? *opts.data_dir : engine::default_data_dir();
    const std::string scenes_dir = s.start.scenes_dir;
    const bool replay = opts.replay.has_value();
    // Null in a replay, which records nothing. Otherwise it points into the session, which has to
    // outlive the functions set below; its destructor takes them away.
    engine::Recording* rec = replay ? nullptr : &s.rec;
    // Shared pointers, because CourseShelf keeps the two functions after this one has returned,
    // and both have to work on the same map of hashes.
    auto listings = std::make_shared<std::vector<std::vector<CourseShelfEntry>>>(
        replay ? listings_from_text(s.replay.course_shelf) : std::vector<std::vector<CourseShelfEntry>>{});
    auto listed = std::make_shared<std::size_t>(0);
    // The hash each file showed with when last listed (a replay's, as recorded).
    auto shown = std::make_shared<std::map<std::string, std::string>>();
    CourseShelf::Set(
        [=] {
            // Counts how often the page was opened, from 0. In a replay the third opening gets the
            // third recorded listing, and an opening beyond the recorded ones gets an empty shelf.
            const std::size_t n = (*listed)++;
            std::vector<CourseShelfEntry> shelf;
            if (replay)
                shelf = n < listings->size() ? (*listings)[n] : std::vector<CourseShelfEntry>{};
            else
                shelf = list_courses(data_dir, scenes_dir);
            if (rec) add_listing(rec->course_shelf, n, shelf);
            for (const CourseShelfEntry& entry : shelf) (*shown)[entry.file] = entry.hash;
            return shelf;
        },
        [=](const std::string& file, std::string& error) {
            engine::Engine& e = engine::Engine::current();
            Course course;
            const auto it = shown->find(file);
            // Only a replay asks for a certain content. In a live run a file edited since the page
            // listed it is played as it is now.
            const std::string expected = replay && it != shown->end() ? it->second : std::string();
            if (!stage_course(e, file, scenes_dir, expected, course, error)) return false;
            // Only the first course is named. For a run started on a course, start_recording has
            // set the hash already, and a course chosen later does not replace it.
            if (rec && rec->course_hash.empty()) {
                std::error_code ec;
                const fs::path absolute = fs::absolute(file, ec);
                rec->course_file = ec ? file : absolute.lexically_normal().string();
                rec->course_hash = course.hash;
            }
            engine::log("courses: playing " + file + " (hash " + course.hash + ")");
            return e.load_scene("GamePlay");
        });
}

}  // namespace

// Settles which scene the run starts with and checks what it will play, returning 0 or an exit
// code. The choices go from weakest to strongest, the later overwriting the earlier: the first
// scene of the build order, the gameplay scene for the autopilot or a level, a scene named by
// option, a course.
int prepare_run(engine::Engine& e, const Options& opts, const char* /*argv0*/, RunStart& out) {
    std::string err;
    std::string scenes_dir;
    if (!resolve_scenes_dir(opts, scenes_dir, err)) return complain(err, 2);
    if (!e.load_build_order_file(scenes_dir + "/build.json", err)) return complain(err, 2);
    if (e.build_order().empty()) return complain(scenes_dir + "/build.json lists no scenes", 2);

    out.first_scene = e.build_order().front().name;
    load_reference_runs(e, scenes_dir);
    // The autopilot plays a level: the saved one unless told which (or where to start).
    if (opts.autopilot) out.first_scene = "GamePlay";
    if (opts.level) {
        Preferences::Instance()->Level(*opts.level);
        out.first_scene = "GamePlay";
    }
    if (opts.scene) out.first_scene = *opts.scene;
    // In a replay course_file may already be set from the recording. An option then replaces the
    // path, while the recorded hash stays and is still compared.
    if (opts.course) out.course_file = *opts.course;
    if (!out.course_file.empty())
        if (int status = use_course(e, opts, scenes_dir, out)) return status;
    out.scenes_dir = scenes_dir;

    // Every scene and the whole script are checked before a single frame runs; the first
    // scene, built for the check, is the one the run starts with.
    std::vector<std::string> paths;
    // Comes after use_course, so the gameplay scene built here is the course's and a script can
    // address its objects. It also comes after first_scene is settled, since that is the one to
    // keep.
    if (!collect_scene_paths(e, paths, err, out.first_scene)) return complain(err, 2);
    if (opts.script) {
        // Capped, so a pipe or /dev/zero given as the script ends with a message.
        std::string text;
        if (!engine::read_capped_file(*opts.script, engine::kScriptFileCap, text, err)) return complain(err, 2);
        if (!parse_script(text, *opts.script, out.steps, err, &paths)) return complain(err, 2);
    }
    return 0;
}

// The first source that applies sets the address: the recording, the environment, then the
// settings. A recording counts even when its address is empty. When none applies, the address
// stays as it was.
void apply_promo_feed(const engine::Settings* settings, const engine::Recording* replay) {
    // A replay reads the feed its run read, whatever this machine says.
    if (replay) {
        promo::set_feed_address(replay->promo_feed, "the recording");
        return;
    }
    if (const char* env = std::getenv("SKYRUN_PROMO_FEED"); env && *env) {
        promo::set_feed_address(env, "SKYRUN_PROMO_FEED");
        return;
    }
    if (settings && !settings->promo.feed.empty()) promo::set_feed_address(settings->promo.feed, "settings.json");
}

namespace {

// The UI is what lies on a canvas; a widget without a rect of its own still sits on one.
bool is_ui_object(const engine::GameObject& g) {
    return g.get_component<engine::RectTransform>() || engine::enclosing_canvas(g);
}

// What carries the object along: its own rigid body or character controller, else a
// parent's (a child without a body of its own rides on the one above it).
engine::vec3 carried_velocity(const engine::GameObject& go) {
    // Goes from the object up to the root and stops at the first rigid body or controller. One
    // that is disabled gives zero and does not pass the question on to a parent. A body's velocity
    // is taken at the object's own position, so a part far from the centre of a spinning body
    // reports the speed of that part.
    const engine::vec3 at = go.transform().position();
    for (const engine::GameObject* g = &go; g; g = g->parent()) {
        if (auto* rb = g->get_component<engine::Rigidbody>())
            return rb->is_active_and_enabled() ? rb->point_velocity(at) : engine::vec3(0.0f);
        if (auto* cc = g->get_component<engine::CharacterController>())
            return cc->is_active_and_enabled() ? cc->velocity() : engine::vec3(0.0f);
    }
    return engine::vec3(0.0f);
}

}  // namespace

// Describes one watched object for the report. A path that is not in the running scenes gives
// active and found as false; for an object that exists found is left out. UI objects report what
// they show, others their pose and speed.
nlohmann::ordered_json watch_entry(engine::Engine& e, const std::string& path) {
    nlohmann::ordered_json o;
    engine::GameObject* g = e.find_object(path);
    if (!g) {
        o["active"] = false;
        o["found"] = false;
        return o;
    }
    o["active"] = g->active_in_hierarchy();
    if (is_ui_object(*g)) {
        if (auto* s = g->get_component<engine::Slider>()) o["value"] = s->value();
        else if (auto* b = g->get_component<engine::Scrollbar>()) o["value"] = b->value();
        if (auto* t = g->get_component<engine::Text>()) o["text"] = t->text;
        if (auto* i = g->get_component<engine::Image>(); i && i->filled) o["fill"] = i->fill_amount();
        return o;
    }
    const engine::vec3 p = g->transform().position();
    const engine::vec3 r = engine::quat_to_euler(g->transform().rotation());
    o["position"] = {p.x, p.y, p.z};
    o["rotation"] = {r.x + 0.0f, r.y + 0.0f, r.z + 0.0f};  // + 0 turns -0 into 0
    o["speed"] = glm::length(carried_velocity(*g));
    return o;
}

namespace {

// Adds a member the caller knows is new: an ordered object looks each key up from the start,
// so a report of many keys is built this way instead.
void append_new(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value) {
    // Goes to the vector underneath and tests nothing, so a key that is already there would be
    // written twice.
    object.get_ref<nlohmann::ordered_json::object_t&>().emplace_back(std::move(key), std::move(value));
}

}  // namespace

// Maps the path of a UI object to the text it shows, at a fixed view of 1280 by 720, so the result
// does not depend on a window's size.
nlohmann::ordered_json visible_texts() {
    nlohmann::ordered_json texts = nlohmann::ordered_json::object();
    std::unordered_set<std::string> seen;
    for (const engine::UiItem& item : engine::collect_ui_items({1280, 720})) {
        // Two objects of one path: the first drawn keeps it.
        std::string path = item.object->path();
        if (seen.count(path)) continue;
        for (engine::Text* t : item.object->get_components<engine::Text>()) {
            // The text's own alpha and the alpha its item is drawn with are multiplied: 0.5 and
            // 0.5 count as 0.25 against kFadedOut. The first text component that passes stands for
            // the object.
            if (!t->enabled() || t->text.empty() || t->color.w * item.alpha <= engine::kFadedOut) continue;
            seen.insert(path);
            // path is moved away here, so the loop has to end with this text.
            append_new(texts, std::move(path), t->text);
            break;
        }
    }
    return texts;
}

namespace {

// What the report says of the autopilot: its state, the level it plays, the result, the
// legs it took up.
nlohmann::ordered_json autopilot_entry(const Autopilot& pilot) {
    nlohmann::ordered_json o;
    const Autopilot::Play& play = pilot.play();
    o["state"] = pilot.state() == Autopilot::State::Engaged ? "engaged" : "handed over";
    if (pilot.state() == Autopilot::State::HandedOver) o["handed_over_because"] = pilot.handed_over_because();
    o["level"] = play.level;
    o["route"] = play.route;
    // An empty result means that the play is not over; seconds is then left out, as there is no
    // final time.
    o["result"] = play.result.empty() ? "running" : play.result;
    if (!play.result.empty()) o["seconds"] = play.seconds;
    if (!play.cause.empty()) o["cause"] = play.cause;
    auto& legs = o["legs"] = nlohmann::ordered_json::array();
    // Legs are indexed from 0 in the pilot and numbered from 1 in the report.
    for (const auto& l : play.legs)
        legs.push_back({{"leg", l.index + 1}, {"kind", l.kind}, {"vehicle", l.vehicle}, {"started", l.started},
                        {"done", l.done}});
    o["status"] = pilot.status();
    return o;
}

}  // namespace

namespace {

// The course being played: its title, how many of its rings and checkpoints are behind the
// player, and where a play that ended without finishing stopped.
nlohmann::ordered_json course_entry(const CourseRun& run) {
    nlohmann::ordered_json o;
    o["title"] = run.title;
    // The key of its best and medal in "bests" and "medals" is "course:" and this.
    o["hash"] = run.hash;
    o["passed"] = run.GatesPassed();
    o["gates"] = run.gates.size();
    const GameManager* gm = GameManager::instance.get();
    // isCompleted is asked before isOver, so a game with both flags set counts as complete.
    // "where" follows the same rule and appears only for a failure.
    o["result"] = !gm ? "none" : gm->isCompleted ? "complete" : gm->isOver ? "failed" : "running";
    if (gm && gm->isOver && !gm->isCompleted) o["where"] = run.WhereStuck();
    return o;
}

}  // namespace

// Listens to the debug log from here on; lines logged earlier do not count. The needle may stand
// anywhere in a line. The listener keeps this object's address, so the object has to stay in place
// until its destructor removes the listener.
UntilLog::UntilLog(const Options& opts) {
    if (!opts.until_log) return;
    const std::string needle = *opts.until_log;
    engine::debug_log().set_listener([this, needle](const engine::LogEntry& l) {
        if (l.text.find(needle) != std::string::npos) seen_ = true;
    });
}

UntilLog::~UntilLog() { engine::debug_log().set_listener(nullptr); }

namespace {

// A run's log can hold tens of thousands of lines (a follower writes its distance every
// physics step), so it is written straight out as text, laid out as the rest of the report
// is, rather than built up as JSON objects first. `dumped` is the report with an empty log.
std::string with_log(const std::string& dumped, const std::vector<engine::LogEntry>& entries) {
    // A newline inside a string is written escaped, so this can only be the key itself.
    const std::string key = "\n \"log\": []";
    // The key matches only a report dumped with an indent of one space, as write_report does it.
    // Were the indent changed there alone, the report would come back with an empty log.
    const size_t at = dumped.find(key);
    if (at == std::string::npos || entries.empty()) return dumped + "\n";
    std::string out;
    out.reserve(dumped.size() + entries.size() * 80);
    // Two characters less than the key, so the brackets of the empty array are left out and the
    // filled array takes their place. The text after them follows at the end.
    out.append(dumped, 0, at + key.size() - 2);
    out += "[\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const engine::LogEntry& l = entries[i];
        out += "  {\n   \"frame\": ";
        out += nlohmann::ordered_json(l.frame).dump();
        out += ",\n   \"time\": ";
        out += nlohmann::ordered_json(l.time).dump();
        out += ",\n   \"text\": ";
        // Bytes that are not UTF-8 become U+FFFD. The library's default would throw and the report
        // would be lost.
        out += nlohmann::ordered_json(l.text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        out += l.error ? ",\n   \"error\": true\n  }" : ",\n   \"error\": false\n  }";
        out += i + 1 < entries.size() ? ",\n" : "\n";
    }
    out += " ]";
    out.append(dumped, at + key.size(), std::string::npos);
    out += "\n";
    return out;
}

}  // namespace

// Gathers the state of the engine, the store, the medals, the ghost and the screen into one JSON
// object and writes it to a file or standard output. Members of extra come last and replace a key
// of the same name. When it returns false the message is already printed, and callers answer with
// kReportNotWritten.
bool write_report(engine::Engine& e, const Options& opts, const std::string& stopped_by,
                  const nlohmann::ordered_json* extra) {
    nlohmann::ordered_json report;
    report["scene"] = e.active_scene().name();
    report["frames"] = e.time().frame;
    report["run_time"] = e.time().unscaled_now;
    report["game_time"] = e.time().now;
    report["time_scale"] = e.time().scale;
    report["stopped_by"] = stopped_by;
    // A stand-in: the log goes into the text below.
    report["log"] = nlohmann::ordered_json::array();
    auto& prefs = report["prefs"] = nlohmann::ordered_json::object();
    for (const auto& [k, v] : engine::prefs().all()) append_new(prefs, k, v);  // a map's keys are distinct
    report["bests"] = bests_report();
    report["medals"] = medals_report();
    report["ghost"] = ghost_run().report();
    report["splits"] = split_board().report();
    report["notices"] = engine::notices().texts();
    auto& objects = report["objects"] = nlohmann::ordered_json::object();
    // A path watched twice gets one entry; append_new depends on its keys being new.
    std::unordered_set<std::string> watched;
    for (const auto& w : opts.watch)
        if (watched.insert(w).second) append_new(objects, w, watch_entry(e, w));
    report["texts"] = visible_texts();
    // A full-screen house advert is drawn over every canvas, so it is not among the texts.
    if (const ads::HouseAds* h = ads::house_ads(); h && h->overlay() != ads::HouseAdKind::None)
        report["advert"] = {{"kind", ads::house_ad_kind_name(h->overlay())},
                            {"network", h->overlay_network()},
                            {"close", ads::house_ad_close_label()}};
    if (const Autopilot* pilot = e.find_subsystem<Autopilot>(); pilot && pilot->state() != Autopilot::State::Off)
        report["autopilot"] = autopilot_entry(*pilot);
    if (const CourseRun* run = engine::find_first<CourseRun>()) report["course"] = course_entry(*run);
    // Headless runs record what would have reached the browser or ended the app.
    if (auto* rec = dynamic_cast<engine::RecordingPlatform*>(&engine::platform())) {
        report["opened_urls"] = rec->opened_urls();
        report["quit"] = rec->quit_count() > 0;
    }
    if (extra)
        for (auto it = extra->begin(); it != extra->end(); ++it) report[it.key()] = it.value();
    // Text enters the game as UTF-8 (the log, the store, the feed see to it); should any slip
    // through, the report still gets written, with U+FFFD in its place.
    const std::string text =
        with_log(report.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                 engine::debug_log().entries());
    const bool to_stdout = !opts.report || *opts.report == "-";
    const std::string name = to_stdout ? std::string("the report on standard output") : *opts.report;
    // The text is complete by now, so an existing report is emptied only when there is a new one
    // to put in its place.
    std::FILE* out = to_stdout ? stdout : std::fopen(opts.report->c_str(), "wb");
    if (!out) {
        complain(name + ": cannot be written (" + std::strerror(errno) + ")", kReportNotWritten);
        return false;
    }
    // Every byte must land: a full disk fails the flush or the close, not the write.
    errno = 0;
    bool whole = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // The call stands before && whole, so the flush, and the close below, run even when an earlier
    // step failed.
    whole = std::fflush(out) == 0 && whole;
    // Saved before fclose, which may change errno. The close's own error is taken only if none was
    // set before it.
    int err = errno;
    if (!to_stdout) {
        whole = std::fclose(out) == 0 && whole;
        if (!err) err = errno;
    }
    if (!whole) {
        complain(name + ": the report could not be written completely (" +
                     (err ? std::strerror(err) : "a short write") + ")",
                 kReportNotWritten);
        return false;
    }
    return true;
}

// Hashes position, rotation, velocity and angular velocity of the bodies in the physics world by
// the bits of their floats, so a difference in the last bit, or 0 against -0, gives another value.
// Bodies are taken in the world's order, which therefore has to be the same in a replay as it was
// in the recording. Without a physics world the start value comes back.
std::uint32_t pose_checksum(engine::Engine& e) {
    std::uint32_t h = 2166136261u;
    auto mix = [&](float f) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
        // Takes the bytes from the lowest up by shifting, so the result does not depend on the
        // machine's byte order.
        for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xFF)) * 16777619u;
    };
    auto mix3 = [&](const engine::vec3& v) { mix(v.x), mix(v.y), mix(v.z); };
    // The bodies the world moves: a still one off the world cannot differ.
    engine::PhysicsWorld* world = e.find_subsystem<engine::PhysicsWorld>();
    if (!world) return h;
    for (engine::Rigidbody* rb : world->bodies_in_world()) {
        if (rb->is_destroyed()) continue;
        const engine::Transform& t = rb->game_object().transform();
        mix3(t.position());
        const engine::quat q = t.rotation();
        mix(q.x), mix(q.y), mix(q.z), mix(q.w);
        mix3(rb->velocity());
        mix3(rb->angular_velocity());
    }
    return h;
}

namespace {


// Makes the subsystems in the order in which they are to get a frame: arrivals, window input,
// script player, devices, autopilot. That order decides who has the last word on an input, so a
// new one has to be put in at the right place. attach_input may be empty, and pilot comes back
// null without an autopilot.
void make_engine_services(engine::Engine& e, bool autopilot, const std::function<void()>& attach_input,
                          ScriptPlayer*& player, Autopilot*& pilot) {
    // First: downloads arrive before anything of a frame looks at them.
    e.subsystem<engine::net::Arrivals>();
    // Then the window's own events, before the script: a script step has the last word.
    if (attach_input) attach_input();
    player = &e.subsystem<ScriptPlayer>();
    // Made after the script player, so a key step reaches the devices in the same frame.
    engine::player_devices();
    // After the devices: it sees this frame's keys, and its hands have the last word.
    pilot = nullptr;
    if (autopilot) {
        pilot = &e.subsystem<Autopilot>();
        pilot->engage();
    }
}

// Notes the run's input into a recording while it lives.
class RecorderScope {
public:
    // The recorder is one global setting, so two such scopes must not overlap: the end of the
    // inner one would leave the outer one without a recorder.
    explicit RecorderScope(engine::InputRecorder* r) { engine::set_input_recorder(r); }
    ~RecorderScope() { engine::set_input_recorder(nullptr); }
};

}  // namespace

// Reads the recording and puts back what it started from: settings, offline state and store.
// Format, best-run label, events and game version are checked in turn before any of that is
// changed, and a refusal returns 2. The events are checked here because the replay plays them
// untested.
int open_replay(const Options& opts, engine::Recording& rec, engine::Settings& settings) {
    // Everything about the file is checked before a frame runs.
    std::string err;
    const int best_of = best_run_level(*opts.replay);
    if (best_of == 0)
        return complain("--replay " + *opts.replay + ": best:N takes a level from 1 to " +
                            std::to_string(kBestRunLevels),
                        2);
    if (!engine::read_recording(replay_file(opts), rec, err)) return complain(err, 2);
    // A best run names its level (and its time) as what stopped it: a file copied over another
    // level's is not that level's.
    const std::string label = "best of level " + std::to_string(best_of);
    // The label alone or the label with a colon and a space after it is accepted. For level 1,
    // "best of level 1: 42.0" passes and "best of level 12" does not, though it begins with the
    // same characters.
    if (best_of > 0 && rec.stopped_by != label && rec.stopped_by.rfind(label + ": ", 0) != 0)
        return complain(replay_file(opts) + ": not the best run of level " + std::to_string(best_of) + " (it says \"" +
                            rec.stopped_by + "\")",
                        2);
    if (!check_recording(rec, replay_file(opts), err)) return complain(err, 2);
    if (rec.game_version != kGameVersion)
        return complain(replay_file(opts) + ": recorded on game version " + rec.game_version + ", this is version " +
                            kGameVersion + "; it cannot be replayed here",
                        2);
    // The recorded run's bindings, whatever this machine's settings say.
    settings = engine::Settings{};
    if (!engine::parse_settings(rec.settings, settings, err))
        return complain(replay_file(opts) + ": the recorded settings cannot be used: " + err, 2);
    // Offline when recorded so: the downloads must fail as they did.
    engine::net::settings().offline = rec.offline;
    // A store of its own, seeded as the recorded run found it: the player's is never opened.
    auto store = std::make_unique<engine::MemoryPrefStore>();
    for (const auto& [k, v] : rec.store) store->set_int(k, v);
    store->flush();
    engine::set_prefs(std::move(store));
    return 0;
}

// The level for best:N, -1 for text that is no such form and so is a file, 0 when N is not a
// level. "best:3" gives 3 and "run.rec" gives -1, while "best:", "best:0", "best:+3" and
// "best:1000" give 0.
int best_run_level(const std::string& replay) {
    if (replay.rfind("best:", 0) != 0) return -1;
    const std::string n = replay.substr(5);
    // Only digits and at most three of them, so stoi below can neither throw nor overflow.
    if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int level = std::stoi(n);
    return level >= 1 && level <= kBestRunLevels ? level : 0;
}

// The path for reading and for messages alike. opts.replay has to be set, as it is read without a
// test.
std::string replay_file(const Options& opts) {
    const std::string& r = *opts.replay;
    const int level = best_run_level(r);
    // best: with no level of the game's is refused before any file is read (open_replay).
    return level > 0 ? best_run_path(opts, level) : r;
}

std::string best_run_path(const Options& opts, int level) {
    return best_run_file(opts.data_dir ? *opts.data_dir : engine::default_data_dir(), level);
}

// Called after each live frame, and saves a run only when that frame brought a new best, first for
// a level and then for a course. The recording is copied as it stands, so the kept run ends with
// this frame while rec goes on growing.
void keep_best_run(engine::Engine& e, const Options& opts, const engine::Recording& rec) {
    const int level = BestTimes::take_new_best();
    if (level > 0 && !rec.dropped.empty())
        engine::log_error("best run of level " + std::to_string(level) + " not kept: " + rec.dropped);
    if (level > 0 && !rec.frames.empty()) {
        engine::Recording run = rec;
        // A replay compares poses only in frames that carry a checksum. Giving the last frame one
        // makes sure that the end of the run is compared.
        if (!run.frames.back().poses) run.frames.back().poses = pose_checksum(e);
        const std::optional<engine::BestTime> best = engine::prefs().best(level);
        keep_run_and_best(opts.data_dir ? *opts.data_dir : engine::default_data_dir(), level, std::move(run),
                          best ? ghost_run().track_of(level, best->seconds) : std::string());
    }
    // A best with no run to keep is committed all the same.
    engine::prefs().commit_held_bests();
    const std::string course = CourseBests::TakeNewBest();
    if (course.empty()) return;
    if (!rec.dropped.empty()) engine::log_error("best run of course " + course + " not kept: " + rec.dropped);
    const std::optional<engine::BestTime> best = CourseBests::Of(course);
    // The run and its best are kept together only if there are frames, none were dropped and the
    // best is known. Otherwise the time is committed without a run.
    if (!rec.frames.empty() && rec.dropped.empty() && best) {
        engine::Recording run = rec;
        if (!run.frames.back().poses) run.frames.back().poses = pose_checksum(e);
        keep_course_run_and_best(opts.data_dir ? *opts.data_dir : engine::default_data_dir(), course, std::move(run),
                                 ghost_run().course_track_of(course, best->seconds));
    } else {
        CourseBests::Commit();
    }
}

// --ghost, else the player's setting.
GhostChoice ghost_choice(const Options& opts) {
    // A value that parse_ghost_choice does not know means no ghost.
    return parse_ghost_choice(opts.ghost ? *opts.ghost : engine::live_settings().ghost.show).value_or(GhostChoice::Off);
}

// The work that follows a live frame. The ghost takes the frame in before keep_best_run asks it
// for the track of a new best, so these two must not change places. The result is the reason to
// stop, or empty to go on; if several hold at once, a script error comes before until-log and
// until-log before quit.
std::string after_run_frame(engine::Engine& e, const Options& opts, engine::RunRecorder* recorder,
                            const engine::Recording& rec, const ScriptPlayer& player, const UntilLog& until) {
    // Counted with the frame just played, so the checksum falls on each kPoseCheckFrames-th frame.
    // A replay can then tell roughly where it left the recording without a checksum in every
    // frame.
    if (recorder && !recorder->dropped() && rec.frames.size() % engine::kPoseCheckFrames == 0)
        recorder->set_poses(pose_checksum(e));
    ghost_run().after_frame(e);
    keep_best_run(e, opts, rec);
    ghost_run().show(e, opts.data_dir ? *opts.data_dir : engine::default_data_dir(), ghost_choice(opts),
                     engine::live_settings().ghost.opacity);
    split_board().after_frame(e, opts.data_dir ? *opts.data_dir : engine::default_data_dir());
    if (player.failed()) return "script error";
    if (until.seen()) return "until-log";
    if (engine::platform().quit_requested()) return "quit";
    return {};
}

// Called after prepare_run, just as start_recording is, so both hashes are taken of a build order
// at the same stage, with a course already put in.
int check_replay_build_order(engine::Engine& e, const Options& opts, const engine::Recording& rec) {
    const std::string hash = engine::build_order_hash(e);
    if (hash == rec.build_order_hash) return 0;
    return complain(replay_file(opts) + ": recorded on build order " + rec.build_order_hash +
                        ", the scenes here are build order " + hash + "; it cannot be replayed here",
                    2);
}

// Has to be called before the engine steps, once for each recorded frame. It delivers what does
// not go through the script player, then sets the frame for input_phase to take. Only the address
// of f is kept, so f has to live until the step is done.
void before_replay_frame(engine::Engine& e, const engine::RecordedFrame& f, ScriptPlayer& player) {
    // The window hands over between frames; so does its replay.
    if (Autopilot* pilot = e.find_subsystem<Autopilot>())
        for (const auto& ev : f.events)
            if (ev.kind == engine::InputEventKind::HandOver) pilot->hand_over(ev.a);
    // Downloads arrive in the frames they arrived in when recorded, and in no other.
    std::vector<engine::net::Arrival> arrivals;
    for (const auto& ev : f.events) {
        engine::net::Arrival a;
        // False for events of other kinds, which are left to ScriptPlayer::replay.
        if (engine::net::arrival_from_event(ev, a)) arrivals.push_back(std::move(a));
    }
    e.subsystem<engine::net::Arrivals>().replay(std::move(arrivals));
    player.set_replay_frame(&f);
}

// Has to follow the engine's step. False ends the replay, with diverged_at set to the current
// frame: an input could not be played, the arrivals report a failure, or the bodies differ from
// the checksum. A frame that carries no checksum passes without a comparison.
bool after_replay_frame(engine::Engine& e, const engine::RecordedFrame& f, ScriptPlayer& player,
                        ReplayProgress& progress) {
    ++progress.frames;
    // The replayed play's splits as its recording showed them, against no ghost and no best.
    ghost_run().after_frame(e);
    split_board().after_frame(e, {}, true);
    const engine::net::Arrivals* arrivals = e.find_subsystem<engine::net::Arrivals>();
    if (player.failed() || (arrivals && !arrivals->failure().empty())) {
        progress.diverged_at = e.time().frame;
        return false;
    }
    if (f.poses) {
        ++progress.checks;
        if (pose_checksum(e) != *f.poses) {
            progress.diverged_at = e.time().frame;
            return false;
        }
    }
    return true;
}

// Writes the report with a replay section and returns 0, 4 for a divergence, or kReportNotWritten.
// A divergence goes before cut_short_by, and that before the recorded reason, so a replay played
// to its end reports the stopped_by of its recording. Being cut short is no error and returns 0.
int finish_replay(engine::Engine& e, const Options& opts, const engine::Recording& rec, ScriptPlayer& player,
                  const ReplayProgress& progress, const std::string& cut_short_by) {
    const bool diverged = progress.diverged_at >= 0;
    const engine::net::Arrivals* arrivals = e.find_subsystem<engine::net::Arrivals>();
    nlohmann::ordered_json extra;
    auto& r = extra["replay"];
    r["file"] = replay_file(opts);
    r["frames"] = rec.frames.size();
    r["pose_checks"] = progress.checks;
    r["result"] = diverged ? "diverged" : !cut_short_by.empty() ? "cut short" : "as recorded";
    if (diverged) r["diverged_at_frame"] = progress.diverged_at;
    const std::string stopped_by = diverged ? "replay diverged" : !cut_short_by.empty() ? cut_short_by : rec.stopped_by;
    if (!write_report(e, opts, stopped_by, &extra)) return kReportNotWritten;
    // The poses are blamed only when neither the script player nor the arrivals hold a failure of
    // their own.
    if (diverged)
        return complain(replay_file(opts) + ": the replay diverged from the recording at frame " +
                            std::to_string(progress.diverged_at) +
                            (player.failed() ? " (" + player.failure() + ")"
                             : arrivals && !arrivals->failure().empty() ? " (" + arrivals->failure() + ")"
                                                                         : " (the bodies' poses differ)"),
                        4);
    return 0;
}

// Notes the state that open_replay later puts back. It has to run before the first frame, while
// the store is still as the run found it.
void start_recording(engine::Engine& e, const Options& opts, const RunStart& start, const engine::Settings& settings,
                     engine::Recording& rec) {
    rec = engine::Recording{};
    rec.game_version = kGameVersion;
    rec.build_order_hash = engine::build_order_hash(e);
    rec.start_scene = start.first_scene;
    rec.autopilot = opts.autopilot;
    rec.offline = opts.offline;
    rec.promo_feed = promo::feed_address();
    rec.store = engine::prefs().all();
    // What shapes play besides the input and the store: the bindings, and the views the
    // run starts in (what the player sees is kept as it was); and the prompts' device, which
    // shapes the texts on screen.
    engine::Settings kept;
    // Settings not copied here go into the recording with their default values.
    kept.bindings = settings.bindings;
    kept.views = engine::live_settings().views;
    kept.prompts = settings.prompts;
    rec.settings = engine::settings_to_json_text(kept);
    rec.course_hash = start.course_hash;
    rec.course_file = start.course_file;
}

// Gives the last frame a checksum, as keep_best_run does, notes why the run ended and writes the
// file. opts.record has to be set. A recording that was dropped is refused with its reason instead
// of being written.
bool finish_recording(engine::Engine& e, const Options& opts, const std::string& stopped_by, engine::Recording& rec) {
    if (!rec.dropped.empty()) {
        complain(*opts.record + ": not written: " + rec.dropped, 2);
        return false;
    }
    if (!rec.frames.empty() && !rec.frames.back().poses) rec.frames.back().poses = pose_checksum(e);
    rec.stopped_by = stopped_by;
    std::string err;
    if (!engine::write_recording(*opts.record, rec, err)) {
        complain(err, 2);
        return false;
    }
    return true;
}

namespace {

// Replays a recording without a window. There is no time limit and no stop condition of the
// options: it ends with the last recorded frame or at the first divergence.
int run_replay(const Options& opts, const char* argv0) {
    RunSession s;
    if (int status = open_run_store(opts, s)) return status;
    engine::set_platform(std::make_unique<engine::RecordingPlatform>());

    engine::Engine e;
    if (int status = prepare_session(e, opts, argv0, nullptr, {}, s)) return status;
    std::string err;
    if (!e.load_scene_now(s.start.first_scene, &err)) return complain(err, 2);

    ReplayProgress progress;
    for (const engine::RecordedFrame& f : s.replay.frames) {
        before_replay_frame(e, f, *s.player);
        // The recorded frame time, not a fixed one. Time and physics have to advance by the same
        // steps as before, or the poses would not match.
        e.step(f.dt);
        if (!after_replay_frame(e, f, *s.player, progress)) break;
    }
    return finish_replay(e, opts, s.replay, *s.player, progress);
}

}  // namespace

// Has to come before prepare_session, which reads the recording and the settings filled in here. A
// live run takes its offline state from the options, a replay from its recording.
int open_run_store(const Options& opts, RunSession& s) {
    if (opts.replay) return open_replay(opts, s.replay, s.replay_settings);
    engine::net::settings().offline = opts.offline;
    return open_device_store(opts);
}

// Readies the engine for its first frame, live or replayed, and returns 0 or an exit code.
// player_settings may be null, as the headless runs pass it, and the devices then keep the
// bindings they have. In a replay the recording decides bindings, views and prompts, and the steps
// of a script are checked but not played.
int prepare_session(engine::Engine& e, const Options& opts, const char* argv0, const engine::Settings* player_settings,
                    const std::function<void()>& attach_input, RunSession& s) {
    if (opts.replay && s.replay.course_hash.empty() && opts.course)
        return complain(replay_file(opts) + ": recorded on the game's levels, not on a course; it takes no --course", 2);
    if (opts.replay && !s.replay.course_hash.empty()) {
        // The course it was recorded on, unless told where it is now.
        s.start.course_file = s.replay.course_file;
        // The hash goes along, so stage_course refuses the file if its content has changed since
        // the recording.
        s.start.course_hash = s.replay.course_hash;
    }
    if (int status = prepare_run(e, opts, argv0, s.start)) return status;
    if (opts.replay) {
        if (int status = check_replay_build_order(e, opts, s.replay)) return status;
        // Replaces what prepare_run chose from the options; a replay has to start in the recorded
        // scene.
        s.start.first_scene = s.replay.start_scene;
    }
    apply_promo_feed(player_settings, opts.replay ? &s.replay : nullptr);
    make_engine_services(e, opts.replay ? s.replay.autopilot : opts.autopilot, attach_input, s.player, s.pilot);
    if (opts.replay) {
        engine::player_devices().set_bindings(s.replay_settings.bindings);
        // The views, bindings and prompts as recorded: a Settings screen the recording opened
        // starts from them, and a replay never writes the player's settings file.
        engine::live_settings().views = s.replay_settings.views;
        engine::live_settings().bindings = s.replay_settings.bindings;
        engine::live_settings_path().clear();
        engine::player_devices().set_prompt_choice(s.replay_settings.prompts);
        open_course_shelf(opts, s);
        return 0;
    }
    if (player_settings) {
        engine::player_devices().set_bindings(player_settings->bindings);
        engine::player_devices().set_prompt_choice(player_settings->prompts);
    }
    // Moved out, so s.start.steps is not to be read after this.
    s.player->set_steps(std::move(s.start.steps));
    // Recorded for --record, and always for a level's best run.
    start_recording(e, opts, s.start, player_settings ? *player_settings : engine::Settings{}, s.rec);
    // Made after start_recording, which resets s.rec and fills in the start. The limit on frames
    // depends on whether the whole run was asked for or only best runs may be kept.
    s.recorder.emplace(s.rec, opts.record ? engine::kMaxRecordingFrames : engine::kMaxBestRunFrames);
    open_course_shelf(opts, s);
    return 0;
}

// Steps the game by a fixed 1/60 s, without waiting for the clock, until the time limit, a reason
// from after_run_frame or the end of the autopilot's level. Then it writes the recording and the
// report and turns the outcome into an exit code. stopped_by stays "seconds" unless something else
// ended the loop.
int run_headless(const Options& opts, const char* argv0) {
    engine::debug_log().set_echo(echo_for(opts));
    if (opts.replay) return run_replay(opts, argv0);
    RunSession s;
    if (int status = open_run_store(opts, s)) return status;
    engine::set_platform(std::make_unique<engine::RecordingPlatform>());

    engine::Engine e;
    if (int status = prepare_session(e, opts, argv0, nullptr, {}, s)) return status;
    // Made after prepare_session, so lines logged while the run is set up do not count.
    UntilLog until(opts);
    std::string stopped_by = "seconds";
    {
        // Ends with the block, so loading the first scene and all frames are covered and the work
        // after the loop is not.
        RecorderScope noting(&*s.recorder);
        std::string err;
        if (!e.load_scene_now(s.start.first_scene, &err)) return complain(err, 2);
        // An autopilot run lasts as long as its level (the countdown is 200 s).
        const double limit = opts.seconds.value_or(opts.autopilot ? std::max(300.0, s.start.countdown + 60.0) : 10.0);
        const double dt = 1.0 / 60.0;
        // Without a limit in the options this is 10 s, or for the autopilot the larger of 300 and
        // the countdown plus 60: a countdown of 400 gives 460. The 1e-9 keeps rounding from adding
        // a frame, since a sum of 9.9999999999 counts as 10.
        while (e.time().unscaled_now + 1e-9 < limit) {
            s.recorder->begin_frame(dt);
            e.step(dt);
            if (std::string stop = after_run_frame(e, opts, &*s.recorder, s.rec, *s.player, until); !stop.empty()) {
                stopped_by = std::move(stop);
                break;
            }
            // Once the pilot has handed over, the end of a level no longer stops the run.
            if (s.pilot && s.pilot->state() == Autopilot::State::Engaged && s.pilot->level_over()) {
                stopped_by = "autopilot";
                break;
            }
        }
    }
    // Recording and report are written before the script's failure or the missing log line is
    // looked at, so a failed run leaves them behind too. If one of them cannot be written, that
    // decides the exit code.
    if (opts.record && !finish_recording(e, opts, stopped_by, s.rec)) return 2;
    if (!write_report(e, opts, stopped_by)) return kReportNotWritten;
    if (s.player->failed()) return complain(s.player->failure(), 1);
    if (opts.until_log && !until.seen()) return 3;
    return 0;
}

// Lets the autopilot play one course and prints the verdict. The result is 0 when it completes the
// course, 1 when it does not, and another code when the run cannot be set up or its report
// written. It works on a copy of the options with course, autopilot and offline set, and needs
// given.check_course.
int run_check_course(const Options& given, const char* argv0) {
    engine::debug_log().set_echo(echo_for(given));
    Options opts = given;
    opts.course = given.check_course;
    opts.check_course.reset();
    opts.autopilot = true;
    opts.headless = true;
    // A check reaches no network and keeps nothing: the player's store is never opened.
    opts.offline = true;
    engine::net::settings().offline = true;
    engine::set_prefs(std::make_unique<engine::MemoryPrefStore>());
    engine::set_platform(std::make_unique<engine::RecordingPlatform>());

    engine::Engine e;
    RunSession s;
    if (int status = prepare_session(e, opts, argv0, nullptr, {}, s)) return status;
    std::string err;
    if (!e.load_scene_now(s.start.first_scene, &err)) return complain(err, 2);
    // A minute more than the countdown, so it is the countdown that ends a play that gets nowhere:
    // 90 s allow a run of 150 s.
    const double limit = opts.seconds.value_or(s.start.countdown + 60.0);
    const double dt = 1.0 / 60.0;
    std::string stopped_by = "seconds";
    while (e.time().unscaled_now + 1e-9 < limit) {
        e.step(dt);
        // Its track becomes the course's Autopilot ghost.
        ghost_run().after_frame(e);
        if (s.pilot && s.pilot->level_over()) {
            stopped_by = "autopilot";
            break;
        }
    }
    if (opts.report && !write_report(e, opts, stopped_by)) return kReportNotWritten;
    const CourseRun* run = engine::find_first<CourseRun>();
    // Not null here: opts.autopilot was set above, so prepare_session has made a pilot.
    const Autopilot::Play& play = s.pilot->play();
    const std::string& file = s.start.course_file;
    if (play.result == "complete") {
        char line[96];
        std::snprintf(line, sizeof line, "the autopilot completed it in %.1f s (countdown %d s)", play.seconds,
                      s.start.countdown);
        std::printf("%s: verified: %s\n", file.c_str(), line);
        // The autopilot's time is the course's Autopilot medal time, kept under its hash.
        const std::string data_dir = opts.data_dir ? *opts.data_dir : engine::default_data_dir();
        // Opened only after a completed play, so a failed check does not touch the course times.
        CourseBests::Open(course_times_file(data_dir));
        // The time in the form in which it is kept. The track is asked for with the same value, so
        // that medal time and ghost belong together.
        const double verified = BestTimes::kept_seconds(play.seconds);
        const std::string track = ghost_run().course_track_of(s.start.course_hash, verified);
        // Without a track the medal time is set all the same.
        if (!track.empty()) keep_course_autopilot_track(data_dir, s.start.course_hash, track);
        CourseBests::SetAutopilot(s.start.course_hash, verified);
        return 0;
    }
    std::string where = run ? run->WhereStuck() : std::string("the course never started");
    // A play that is not over was stopped by the time limit and has not failed anywhere, so the
    // next goal is named instead of a place where it got stuck.
    if (run && !s.pilot->level_over()) {
        // Cut short by --seconds, before the countdown could run out.
        char line[96];
        std::snprintf(line, sizeof line, ": not reached in the %.0f s the check ran", limit);
        where = run->NextGoal() + line;
    }
    std::printf("%s: not completed: %s\n", engine::valid_utf8(file).c_str(), engine::valid_utf8(where).c_str());
    return 1;
}

}  // namespace skyrun
