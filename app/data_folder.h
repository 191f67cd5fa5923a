// Where the game's data (scenes, sounds, made-at-build-time data) is found, wherever the
// game is installed.
//
//   data_candidates(assets, exe)   the folders to try, in order: --assets, SKYRUN_ASSETS_DIR,
//                                  <exe>/../share/skyrun, the install path, the source tree
//   data_folder_fault(dir, v)      "" when dir is the data of game version v, else why not
//   find_data_folder(list, v)      the first folder that fits; each one passed over is noted
//   game_data(opts)                the run's data folder, found once per process
//
// A data folder holds a marker, `skyrun-data`, whose first line is "skyrun data VERSION":
// a folder without one (someone else's share/skyrun) or with another version's (a stale
// install) is passed over with a warning naming it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace skyrun {

inline constexpr const char* kDataMarker = "skyrun-data";

struct DataCandidate {
    std::string path;
    std::string from;  // where the path came from: "--assets", "SKYRUN_ASSETS_DIR", ...
};

struct DataSearch {
    std::string folder;              // "" when none fits
    std::vector<std::string> tried;  // "PATH (from): why not" for each one passed over
    // The exit message when none fits: every folder tried, one a line.
    std::string failure() const;
};

std::vector<DataCandidate> data_candidates(const std::optional<std::string>& assets_option,
                                           const std::string& exe_path);
std::string data_folder_fault(const std::string& dir, const std::string& version);
// Logs a warning for each folder that exists but is passed over.
DataSearch find_data_folder(const std::vector<DataCandidate>& candidates, const std::string& version);

const DataSearch& game_data(const Options& opts);

}  // namespace skyrun
