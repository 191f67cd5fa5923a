// The ghost: a pose track of each level's best play, kept beside its best run, and the
// translucent vehicle that flies that track again in step with the play clock.
//
//   ghost_track_file(dir, level)   dir + "/best_runs/level_NN.skyrun-ghost"
//   ghost_run().after_frame(e)     notes this frame of the play (the followed vehicle's pose,
//                                  hand-overs, rings, the finish); call after each frame
//                                  (of a replay too: its splits show as they were played)
//   ghost_run().track_of(level)    the encoded track of the play that just completed level
//                                  (course_track_of(hash): of a course, kept under its hash)
//   ghost_run().show(e, dir, c)    places this frame's ghost for the renderer (engine::ghost_look)
//   ghost_run().report()           {"source", "time", "position"} of the ghost now
//   ghost_run().shown_track()      the shown ghost's track, or null
//   ghost_run().play_track()       this play's track so far
//
// The ghost touches nothing of the play: it is only drawn, never simulated.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ghost_track.h"

namespace engine {
class Engine;
}

namespace skyrun {

// Which run the ghost shows: none, the player's best (the autopilot's where the player has no
// best of the level), the autopilot's reference run, or the faster of those two.
enum class GhostChoice { Off, Best, Autopilot, Faster };
const char* ghost_choice_name(GhostChoice c);
std::optional<GhostChoice> parse_ghost_choice(const std::string& name);

std::string ghost_track_file(const std::string& data_dir, int level);

// The level's content key: of its scene file, beside the gameplay scene's in the build order.
std::string level_key(engine::Engine& e, int level);
// True, with the track at `path` in `out`, when it is a run of this `level`'s content in this
// game version; else false, with a log line that starts with `what` ("ghost: ") and ends with
// `refused` ("; no ghost").
bool read_level_track(engine::Engine& e, const std::string& path, int level, const std::string& what,
                      const std::string& refused, engine::GhostTrack& out);

class GhostRun {
public:
    void after_frame(engine::Engine& e);
    // The track of the play that completed `level` in the frame just run, with its final time
    // set to `best_seconds` (as the best time keeps it); "" when there is none.
    std::string track_of(int level, double best_seconds);
    // The same for the course of that hash (its track's key is "course:<hash>").
    std::string course_track_of(const std::string& hash, double best_seconds);
    void show(engine::Engine& e, const std::string& data_dir, GhostChoice choice, float opacity);
    nlohmann::ordered_json report() const;
    // The track of the ghost shown now (null when none is shown).
    const engine::GhostTrack* shown_track() const {
        return shown_ && shown_choice_ != GhostChoice::Off ? &*shown_ : nullptr;
    }
    // This play's own track so far: its splits as they happen.
    const engine::GhostTrack& play_track() const { return track_; }
    // Forgets everything (between tests).
    void reset();

private:
    // Recording this play.
    const void* play_ = nullptr;  // the level controller of the play being noted
    bool clock_started_ = false;
    bool finished_ = false;
    int rings_ = 0;
    std::vector<const void*> goals_done_;  // compared only
    std::string vehicle_;
    engine::GhostTrack track_;

    // Showing a run.
    const void* shown_play_ = nullptr;
    bool shown_clock_ = false;
    int shown_level_ = 0;
    bool shown_loaded_ = false;
    std::optional<engine::GhostTrack> shown_;
    GhostChoice shown_choice_ = GhostChoice::Off;
    GhostChoice loaded_choice_ = GhostChoice::Off;
    bool shown_is_reference_ = false;
    std::optional<engine::GhostPose> last_pose_;
    double last_time_ = 0;
};

GhostRun& ghost_run();

}  // namespace skyrun
