// A ghost track: the pose of the vehicle the view follows through one play of a level, on
// the play clock, so that a run can be shown again without the simulation (it cannot drift).
//
//   GhostTrack t; t.add_pose(secs, pos, rot)   a pose, kept when it is due (kGhostRate a second)
//   t.hand_over(secs, vehicle)                 the view moved on to `vehicle` (its object path)
//   t.split(secs, event)                       a timed event: "ring 3", "hand-over", "finish"...
//   encode_ghost_track(t)                      the file's bytes
//   decode_ghost_track(bytes, t, err)          false with a plain reason for a bad track
//   ghost_pose_at(t, secs)                     the pose at a play-clock time, between samples
//
// The file: "SKYGHOST", a format version, then the game version, the level, the level's
// content key, the final time, the hand-overs, the splits and the poses (positions in
// millimetres, rotations as four 16-bit parts), and a checksum of everything before it.
// A pose takes about 21 bytes: some 25 KB a minute.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

inline constexpr double kGhostRate = 20;  // poses a second of play clock

struct GhostPose {
    double t = 0;  // play-clock seconds
    vec3 position{0.0f};
    quat rotation{1, 0, 0, 0};
};

struct GhostMark {
    double t = 0;
    std::string name;  // a hand-over's vehicle path, or a split's event
};

struct GhostTrack {
    std::string game_version;
    int level = 0;
    std::string level_key;  // level_content_key of the level played
    double final_time = 0;  // the play's time at its finish
    std::vector<GhostMark> hand_overs;  // the first names the vehicle at the start
    std::vector<GhostMark> splits;
    std::vector<GhostPose> poses;  // in time order

    // Kept only when at least 1/kGhostRate after the last kept pose (or the first).
    void add_pose(double t, const vec3& position, const quat& rotation);
    void hand_over(double t, const std::string& vehicle) { hand_overs.push_back({t, vehicle}); }
    void split(double t, const std::string& event) { splits.push_back({t, event}); }
    // Back to empty, keeping the level and its keys (the play clock started again).
    void restart();
};

// Limits a reader holds a track to; one beyond them is refused.
inline constexpr std::size_t kGhostMaxPoses = 20 * 60 * 60;  // an hour at 20 a second
inline constexpr std::size_t kGhostMaxMarks = 4096;
inline constexpr std::size_t kGhostMaxText = 512;

std::string encode_ghost_track(const GhostTrack& t);
bool decode_ghost_track(const std::string& bytes, GhostTrack& out, std::string& error);
// The file at `path`; the error names it.
bool read_ghost_track(const std::string& path, GhostTrack& out, std::string& error);

// The track's pose at play-clock time `t`: its first before the first, its last after the
// last, in between along the line and the shortest turn. Which vehicle: ghost_vehicle_at.
GhostPose ghost_pose_at(const GhostTrack& track, double t);
// The path of the vehicle the view followed at `t` ("" when the track names none).
std::string ghost_vehicle_at(const GhostTrack& track, double t);

// A fingerprint of a level's scene data (its file's bytes): a track of other content is not
// that level's run.
std::string level_content_key(const std::string& scene_bytes);

}  // namespace engine
