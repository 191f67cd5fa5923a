/*
 * Turns the command line into an Options record and holds the help text. parse_options walks the
 * arguments once from left to right, checking each value as it is read, and only then looks for
 * flags that cannot go together, so their order on the command line does not matter. The first
 * problem ends the parse with false and a message in error; out may by then be partly filled and
 * should not be used. Nothing is opened or run here: acting on the options is the caller's part.
 */
#include "app/options.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "engine/core/utf8.h"

namespace skyrun {

namespace {

// Plain decimal only: digits with at most one point ("10", "2.5", ".5"); no sign, exponent,
// hex, inf or nan, nothing after.
bool plain_decimal(std::string_view v, double& out) {
    // This scan is needed because from_chars alone would take "-1", "inf" and "nan". It lets at
    // most one point through, so "1.2.3" stops at the second.
    bool digit = false, point = false;
    for (char c : v) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // Refuses "" and ".", which pass the loop without a digit.
    if (!digit) return false;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out, std::chars_format::fixed);
    // Success needs both halves: ec catches a number too large for a double, and end shows that
    // the whole text was used.
    return ec == std::errc() && end == v.data() + v.size();
}

// A whole number in plain decimal, "-" allowed in front ("3", "-1"); nothing else.
bool plain_whole(std::string_view v, long long& out) {
    // The empty check must come first, as front() on an empty view is undefined.
    if (v.empty() || v.front() == '+') return false;
    // from_chars skips no spaces and stops at the first character that does not fit, so " 3" fails
    // at once and "12x" fails the end check below. A number beyond long long sets ec.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out, 10);
    return ec == std::errc() && end == v.data() + v.size();
}

}  // namespace

// One literal, so the pointer stays valid for the whole run and nobody frees it. Nothing ties this
// text to parse_options: a new flag needs both a line here and a branch there. Descriptions start
// after 20 columns, and a longer name such as --screenshot FILE has its description on the next
// line.
const char* usage_text() {
    return "Usage: skyrun [OPTION]...\n"
           "Plays Skyrun in a window, or with --headless frame by frame with no display.\n"
           "\n"
           "  --headless        run frames of 1/60 s with no display and write a JSON report\n"
           "  --scene NAME      start at this scene of the build order instead of the first\n"
           "  --level N         store Level N first and start at \"GamePlay\"\n"
           "  --script FILE     timed input steps (JSON: {\"steps\": [...]})\n"
           "  --seconds S       stop after S seconds of run time (default 10 headless)\n"
           "  --until-log TEXT  stop at the first log line that contains TEXT\n"
           "  --watch PATH      report on the object at PATH: active, position, rotation and\n"
           "                    speed, or a widget's value and text (repeatable)\n"
           "  --data-dir DIR    where the device store lives (default: the XDG data directory)\n"
           "  --report FILE|-   where the JSON report goes (default: standard output)\n"
           "  --screenshot FILE\n"
           "                    write a PNG of the last frame (window mode)\n"
           "  --scenes DIR      the folder with build.json and the scene files (default: the\n"
           "                    data folder's scenes/; SKYRUN_SCENES_DIR does the same)\n"
           "  --assets DIR      the game's data folder (scenes, sounds), tried before\n"
           "                    SKYRUN_ASSETS_DIR, <executable>/../share/skyrun, the install path\n"
           "                    and the source tree; it holds a skyrun-data file naming the version\n"
           "  --log             the debug log on standard error too, not only warnings and errors\n"
           "  --quiet           nothing on standard error but the messages that stop the game\n"
           "  --autopilot       the game plays the level itself (the saved one, or --level N)\n"
           "                    with the player's controls; any key or pad button takes over.\n"
           "                    Headless, the run ends with the level (or after --seconds,\n"
           "                    300 by default) and the report tells how it went\n"
           "  --offline         no download reaches the network: each fails at once (the promos\n"
           "                    stay hidden), so two runs of the same input give the same log\n"
           "  --record FILE     write the run to FILE as it is played: where it started, the\n"
           "                    device store's values then, and each frame's time step and input\n"
           "  --replay FILE     play the run FILE holds again, frame by frame, to where it ended\n"
           "                    (headless, or in a window), on a temporary store seeded from the\n"
           "                    file (yours is not touched), with the recorded key bindings;\n"
           "                    the report's \"replay\" tells whether it played exactly as recorded\n"
           "                    (exit 4 at the first frame that does not). Takes no --scene,\n"
           "                    --level, --script, --autopilot, --seconds, --until-log or\n"
           "                    --offline (a run recorded offline replays offline), and the\n"
           "                    downloads arrive in the frames they arrived in when recorded.\n"
           "                    best:N as FILE plays level N's best run, kept in the data folder\n"
           "  --ghost off|best|autopilot|faster\n"
           "                    the ghost this run shows: none, the level's best play (the\n"
           "                    autopilot's where there is no best), the autopilot's run, or\n"
           "                    the faster of those two (default: settings.json's ghost.show,\n"
           "                    \"best\" headless)\n"
           "  --course FILE     play this course (a .skyrun-course file, or one of that name in\n"
           "                    the data folder's courses/ or the game's own courses/) like a level\n"
           "  --check-course FILE  the autopilot flies, drives or swims the course headless and\n"
           "                    says what is wrong with it or its time: exit 0 completed inside\n"
           "                    the countdown, 1 not completed (and where), 2 not a course\n"
           "  --version         print the game's version and stop\n"
           "  -h, --help        print this help and stop\n";
}

bool parse_options(int argc, char** argv, Options& out, std::string& error) {
    // Takes the argument after the flag and moves the loop's own index past it, so the value is
    // not read again as a flag. It takes whatever stands there: "--scene --log" sets the scene to
    // "--log". At the end of the line it fills error and gives null, which each caller turns into
    // false.
    auto need = [&](int& i, std::string_view flag) -> const char* {
        if (i + 1 >= argc) {
            error = std::string(flag) + " needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    // Starts at 1 because argv[0] is the program's name. Flags match whole arguments, so
    // "--level=3" is unknown and "--level 3" is right.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const char* v = nullptr;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--log") {
            out.log = true;
        } else if (a == "--autopilot") {
            out.autopilot = true;
        } else if (a == "--offline") {
            out.offline = true;
        } else if (a == "--help" || a == "-h") {
            // Only notes the wish and goes on, so a mistake later in the line still wins: "--help
            // --foo" ends in an error and not in the help. --version works the same way.
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--quiet") {
            out.quiet = true;
        } else if (a == "--scene") {
            if (!(v = need(i, a))) return false;
            out.scene = v;
        } else if (a == "--level") {
            if (!(v = need(i, a))) return false;
            long long n = 0;
            // The limits make the cast to int below lossless. Negative numbers pass: "-1" is
            // stored as -1, while "+1" and "1.5" are refused.
            if (!plain_whole(v, n) || n < -1000000 || n > 1000000) {
                error = "--level takes a whole number, not \"" + std::string(v) + "\"";
                return false;
            }
            out.level = static_cast<int>(n);
        } else if (a == "--ghost") {
            if (!(v = need(i, a))) return false;
            const std::string_view g(v);
            // These must stay the same four names that ghost_choice_name gives, since the choice
            // is handed on as text and not as the enum.
            if (g != "off" && g != "best" && g != "autopilot" && g != "faster") {
                error = "--ghost takes off, best, autopilot or faster, not \"" + std::string(v) + "\"";
                return false;
            }
            out.ghost = v;
        } else if (a == "--script") {
            if (!(v = need(i, a))) return false;
            out.script = v;
        } else if (a == "--seconds") {
            if (!(v = need(i, a))) return false;
            double s = 0;
            // plain_decimal has already refused signs and words, so this mainly sets the upper
            // limit: "0" and "2.5" pass, "1000001" does not. Writing !(s >= 0) instead of s < 0
            // would refuse a NaN too.
            if (!plain_decimal(v, s) || !(s >= 0) || s > 1e6) {
                error = "--seconds takes a number of seconds, not \"" + std::string(v) + "\"";
                return false;
            }
            out.seconds = s;
        } else if (a == "--until-log") {
            if (!(v = need(i, a))) return false;
            out.until_log = v;
        } else if (a == "--watch") {
            // Each --watch adds a path to the list. The other flags that take a value keep only
            // the last one given: "--level 2 --level 5" means level 5.
            if (!(v = need(i, a))) return false;
            // A path in the report is UTF-8; no object's name holds anything else anyway.
            out.watch.emplace_back(engine::valid_utf8(v));
        } else if (a == "--data-dir") {
            if (!(v = need(i, a))) return false;
            // An empty value would put the store at the root of the file system.
            if (!*v) {
                error = "--data-dir needs a folder";
                return false;
            }
            out.data_dir = v;
        } else if (a == "--report") {
            if (!(v = need(i, a))) return false;
            out.report = v;
        } else if (a == "--screenshot") {
            if (!(v = need(i, a))) return false;
            out.screenshot = v;
        } else if (a == "--scenes") {
            if (!(v = need(i, a))) return false;
            out.scenes_dir = v;
        } else if (a == "--assets") {
            if (!(v = need(i, a))) return false;
            // An empty value is refused here, as for --data-dir, so a script's unset variable is
            // reported at once.
            if (!*v) {
                error = "--assets needs a folder";
                return false;
            }
            out.assets_dir = v;
        } else if (a == "--record") {
            if (!(v = need(i, a))) return false;
            out.record = v;
        } else if (a == "--course") {
            if (!(v = need(i, a))) return false;
            out.course = v;
        } else if (a == "--check-course") {
            if (!(v = need(i, a))) return false;
            out.check_course = v;
        } else if (a == "--replay") {
            if (!(v = need(i, a))) return false;
            out.replay = v;
        } else {
            // Arguments without a dash end here too, as the program takes no bare file names.
            error = "unknown argument \"" + std::string(a) + "\"";
            return false;
        }
    }
    // Runs after the loop, when every flag is known, so "--level 3 --course x" and "--course x
    // --level 3" get the same answer.
    if (out.course || out.check_course) {
        // A course is its own level and scene.
        const std::pair<bool, const char*> clashes[] = {
            {out.scene.has_value(), "--scene"}, {out.level.has_value(), "--level"},
            {out.course && out.check_course, "--course"},
        };
        // With both course flags given, the message names --check-course as the one in charge and
        // --course as the one it does not take; the table's last row is true only in that case.
        const char* flag = out.check_course ? "--check-course" : "--course";
        // The first row that is set gives the message, so with both --scene and --level present
        // only --scene is named.
        for (const auto& [set, other] : clashes)
            if (set) {
                error = std::string(flag) + " plays a course; it takes no " + other;
                return false;
            }
    }
    // Adds to the limits above, which a check must pass first. Flags missing from the table go
    // through, among them --seconds and --report.
    if (out.check_course) {
        // The check is the autopilot's own run.
        const std::pair<bool, const char*> clashes[] = {
            {out.replay.has_value(), "--replay"}, {out.script.has_value(), "--script"},
            {out.record.has_value(), "--record"}, {out.until_log.has_value(), "--until-log"},
            {out.screenshot.has_value(), "--screenshot"},
        };
        // Stops at the first clash, in the table's order and not the command line's: with
        // "--record r --script s" the message names --script.
        for (const auto& [set, other] : clashes)
            if (set) {
                error = std::string("--check-course runs the autopilot through the course; it takes no ") + other;
                return false;
            }
    }
    // The starting point, the input and the end all come from the recording, so a flag that sets
    // one of them would contradict the file. --ghost is not in the table: the ghost is only drawn
    // and cannot change the play.
    if (out.replay) {
        // A replay starts and ends where its recording did.
        const std::pair<bool, const char*> clashes[] = {
            {out.scene.has_value(), "--scene"},   {out.level.has_value(), "--level"},
            {out.script.has_value(), "--script"}, {out.autopilot, "--autopilot"},
            {out.seconds.has_value(), "--seconds"}, {out.until_log.has_value(), "--until-log"},
            {out.record.has_value(), "--record"}, {out.offline, "--offline"},
        };
        // --autopilot and --offline are plain switches, so their rows hold the value itself; the
        // others ask whether a value was given at all, and even an empty one counts.
        for (const auto& [set, flag] : clashes)
            if (set) {
                error = std::string("--replay plays the run its file holds; it takes no ") + flag;
                return false;
            }
    }
    // From here the flags fit together and the numbers are in range, but no path has been looked
    // at: a missing script, course or replay file shows up only when it is used.
    return true;
}

}  // namespace skyrun
