// The autopilot's reference runs: its ghost track of every level, made by the build from the
// levels it builds (reference/level_NN.skyrun-ghost) and shipped as game data. Their final
// times are the medals' reference times; their tracks the "Autopilot" ghost.
//
//   reference_dir(scenes)            the folder: $SKYRUN_REFERENCE_DIR, else reference/ in the
//                                    data folder holding `scenes` (share/skyrun once
//                                    installed), else <executable dir>/reference (a build
//                                    folder); "" when there is none
//   reference_track_file(dir, level) dir + "/level_NN.skyrun-ghost"
//   load_reference_runs(e, scenes)   reads every level's track, keeps those of this game
//                                    version and the levels' current content (a log line for
//                                    each refused) and gives their times to the medals; with
//                                    no folder, one log line and no reference at all
//   reference_track(level)           the kept track of a level, or null
// Main thread only.
#pragma once

#include <string>

#include "engine/core/ghost_track.h"

namespace engine {
class Engine;
}

namespace skyrun {

std::string reference_dir(const std::string& scenes_dir);
std::string reference_track_file(const std::string& dir, int level);
void load_reference_runs(engine::Engine& e, const std::string& scenes_dir);
const engine::GhostTrack* reference_track(int level);

}  // namespace skyrun
