/*
 * Finds the folder of recorded autopilot runs, loads one ghost track per level and hands each
 * track's final time to Medals. Loading first empties all slots and reference times, then fills in
 * the levels whose file exists, is accepted and holds a finished run; a refused level is logged
 * and the rest still load. The tracks sit in one array private to this code, which the lookup
 * reads, so a lookup before loading finds nothing.
 */
#include "app/reference.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/ghost.h"
#include "engine/core/log.h"
#include "progress/Medals.h"

namespace skyrun {

namespace fs = std::filesystem;

namespace {

// Indexed by the level number itself, so slot 0 exists but stays empty.
std::array<std::optional<engine::GhostTrack>, Medals::kLevels + 1> tracks;

}  // namespace

std::string reference_dir(const std::string& scenes_dir) {
    std::error_code ec;
    // A variable that names no folder ends the search with an empty result; the other places are
    // not tried.
    if (const char* env = std::getenv("SKYRUN_REFERENCE_DIR"); env && *env)
        return fs::is_directory(env, ec) ? std::string(env) : std::string();
    // In the data folder once installed; beside the executable in a build folder.
    std::vector<fs::path> dirs;
    if (!scenes_dir.empty()) dirs.push_back(fs::path(scenes_dir).parent_path() / "reference");
    if (const fs::path exe = fs::canonical("/proc/self/exe", ec); !ec) dirs.push_back(exe.parent_path() / "reference");
    for (const fs::path& dir : dirs)
        if (fs::is_directory(dir, ec)) return dir.lexically_normal().string();
    return {};
}

std::string reference_track_file(const std::string& dir, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.skyrun-ghost", level);
    return (fs::path(dir) / name).string();
}

void load_reference_runs(engine::Engine& e, const std::string& scenes_dir) {
    for (int level = 0; level <= Medals::kLevels; ++level) {
        // Cleared before the folder is looked for, so a reload that finds none keeps no earlier
        // run.
        tracks[static_cast<size_t>(level)].reset();
        Medals::SetReferenceTime(level, std::nullopt);
    }
    const std::string dir = reference_dir(scenes_dir);
    if (dir.empty()) {
        engine::log("reference runs: none found; no autopilot ghost and no autopilot medal times");
        return;
    }
    std::error_code ec;
    for (int level = 1; level <= Medals::kLevels; ++level) {
        const std::string path = reference_track_file(dir, level);
        if (!fs::exists(path, ec)) {
            engine::log("reference run: " + path + " is missing; no autopilot ghost or medal time for level " +
                        std::to_string(level));
            continue;
        }
        engine::GhostTrack t;
        if (!read_level_track(e, path, level, "reference run: ", "; no autopilot ghost or medal time", t)) continue;
        if (t.final_time <= 0 || t.poses.empty()) {
            engine::log("reference run: " + path + " holds no finished run; no autopilot ghost or medal time");
            continue;
        }
        Medals::SetReferenceTime(level, t.final_time);
        tracks[static_cast<size_t>(level)].emplace(std::move(t));
    }
}

const engine::GhostTrack* reference_track(int level) {
    if (level < 1 || level > Medals::kLevels) return nullptr;
    const auto& t = tracks[static_cast<size_t>(level)];
    // The pointer leads into tracks, so the next load_reference_runs makes it invalid.
    return t ? &*t : nullptr;
}

}  // namespace skyrun
