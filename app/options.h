// Command line of the skyrun executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace skyrun {

struct Options {
    bool headless = false;
    bool log = false;                 // echo the debug log to standard error
    bool help = false;
    bool version = false;             // print the version and stop
    bool quiet = false;               // nothing on standard error but what stops the game
    bool autopilot = false;           // the game plays itself until a key or pad button is pressed
    bool offline = false;             // no download reaches the network: each fails at once
    std::optional<std::string> scene;
    std::optional<int> level;
    std::optional<std::string> script;
    std::optional<double> seconds;
    std::optional<std::string> until_log;
    std::vector<std::string> watch;
    std::optional<std::string> data_dir;
    std::optional<std::string> report;  // a file, or "-" for standard output
    std::optional<std::string> screenshot;
    std::optional<std::string> scenes_dir;
    std::optional<std::string> assets_dir;  // the game's data folder, first of those tried
    std::optional<std::string> record;  // write the run to this file as it is played
    std::optional<std::string> replay;  // play the run this file holds instead
    std::optional<std::string> ghost;   // "off", "best", "autopilot" or "faster": the ghost this run shows
    std::optional<std::string> course;        // play this course file instead of a level
    std::optional<std::string> check_course;  // let the autopilot try this course, and say how it went
};

// False with a message naming the fault when the arguments cannot be used.
bool parse_options(int argc, char** argv, Options& out, std::string& error);
const char* usage_text();

}  // namespace skyrun
