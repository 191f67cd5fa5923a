/*
 * Picks the folder the game's data is read from by trying candidate paths in a fixed order and
 * taking the first whose marker file names the running version. game_data drives it: it has
 * data_candidates build the list, passes that to find_data_folder, which judges each entry with
 * data_folder_fault, and keeps the outcome for later calls, a failed search included. An empty
 * `folder` means that nothing fitted, and `tried` then holds the reasons failure() prints.
 */
#include "app/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "engine/core/json_file.h"
#include "engine/core/log.h"

namespace skyrun {

namespace fs = std::filesystem;

namespace {

// The marker is one short line; anything longer is not ours.
constexpr std::size_t kMarkerCap = 4096;

}  // namespace

std::string DataSearch::failure() const {
    std::string out = "found no game data (a folder whose " + std::string(kDataMarker) +
                      " names this version); tried:";
    for (const std::string& t : tried) out += "\n  " + t;
    out += "\nreinstall the game, or name its data folder with --assets DIR";
    return out;
}

std::vector<DataCandidate> data_candidates(const std::optional<std::string>& assets_option,
                                           const std::string& exe_path) {
    std::vector<DataCandidate> out;
    // "/a/b/" and "/a/./b" are "/a/b": one folder is tried once.
    auto same_folder = [](const std::string& a, const std::string& b) {
        // Compares spelling only: links are not followed, and a relative path differs from its
        // absolute form.
        auto plain = [](const std::string& p) {
            fs::path n = fs::path(p).lexically_normal();
            return n.has_filename() ? n : n.parent_path();
        };
        return plain(a) == plain(b);
    };
    // The earliest source of a folder keeps its place and label; a later one naming the same
    // folder is dropped without a word.
    auto add = [&](std::string path, const char* from) {
        if (path.empty()) return;
        for (const DataCandidate& c : out)
            if (same_folder(c.path, path)) return;
        out.push_back({std::move(path), from});
    };
    if (assets_option) add(*assets_option, "--assets");
    if (const char* env = std::getenv("SKYRUN_ASSETS_DIR"); env && *env) add(env, "SKYRUN_ASSETS_DIR");
    // bin/../share/skyrun: a package, an unpacked tarball or any --prefix.
    if (!exe_path.empty())
        add((fs::path(exe_path).parent_path().parent_path() / "share" / "skyrun").string(), "beside the executable");
#ifdef SKYRUN_INSTALL_DATA_PATH
    add(SKYRUN_INSTALL_DATA_PATH, "the install path");
#endif
#ifdef SKYRUN_SOURCE_DATA_PATH
    add(SKYRUN_SOURCE_DATA_PATH, "the source tree");
#endif
    return out;
}

std::string data_folder_fault(const std::string& dir, const std::string& version) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fs::exists(dir, ec) ? "not a folder" : "no such folder";
    const std::string marker = (fs::path(dir) / kDataMarker).string();
    if (!fs::exists(marker, ec)) return std::string("no ") + kDataMarker + " in it";
    std::string text, err;
    if (!engine::read_capped_file(marker, kMarkerCap, text, err)) return err;
    // Without a newline find() gives npos, and the whole text is taken as the line.
    const std::string line = text.substr(0, text.find('\n'));
    const std::string lead = "skyrun data ";
    // The length test refuses a marker that has the lead but no version after it.
    if (line.rfind(lead, 0) != 0 || line.size() == lead.size())
        return "its " + std::string(kDataMarker) + " does not say which version it is";
    const std::string theirs = line.substr(lead.size());
    // Compared as exact text, so even a trailing space in the marker makes another version of it.
    if (theirs != version) return "its data is for version " + theirs + ", this is version " + version;
    return {};
}

DataSearch find_data_folder(const std::vector<DataCandidate>& candidates, const std::string& version) {
    DataSearch out;
    for (const DataCandidate& c : candidates) {
        const std::string why = data_folder_fault(c.path, version);
        if (why.empty()) {
            out.folder = c.path;
            return out;
        }
        const std::string shown = c.path + " (" + c.from + "): " + why;
        out.tried.push_back(shown);
        // A folder that is not there is no news; one that is there and is not ours is.
        std::error_code ec;
        if (fs::exists(c.path, ec)) engine::log_warning("data: passed over " + shown);
    }
    return out;
}

const DataSearch& game_data(const Options& opts) {
    // Found once per option and environment, so each folder passed over is told once.
    static std::map<std::pair<std::optional<std::string>, std::string>, DataSearch> found;
    // An unset variable and an empty one share a key, just as data_candidates ignores both.
    const char* env = std::getenv("SKYRUN_ASSETS_DIR");
    const auto key = std::make_pair(opts.assets_dir, std::string(env ? env : ""));
    if (auto it = found.find(key); it != found.end()) return it->second;
    std::error_code ec;
    // If the link cannot be resolved, an empty path is passed on and the folder beside the
    // executable is not tried.
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    DataSearch search = find_data_folder(data_candidates(opts.assets_dir, ec ? std::string() : exe.string()),
                                         SKYRUN_VERSION);
    if (!search.folder.empty()) engine::log("data: " + search.folder);
    // Adding to a std::map does not move its other entries, so references returned earlier stay
    // good.
    return found.emplace(key, std::move(search)).first->second;
}

}  // namespace skyrun
