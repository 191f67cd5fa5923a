/*
 * Builds a copy of the game's scenes under the caller's folder and changes the advert timing in
 * the copy alone. Each JSON file directly in that copy is parsed, its object tree is walked
 * recursively, and the file is written back only if the walk changed a component.
 */
#include "support/ad_scenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/process.h"

namespace skyrun_test {

namespace {

// Sets the cap on every facade among `objects` and their children; how many it found.
int set_cap(nlohmann::json& objects, double start_delay, double cooldown) {
    int found = 0;
    for (auto& o : objects) {
        if (o.contains("components"))
            for (auto& c : o["components"])
                if (c.value("type", "") == "KorvexSdk") {
                    // Indexing creates a missing key, so a component that left these fields out
                    // gets them too.
                    c["fields"]["houseAdInterstitialStartDelay"] = start_delay;
                    c["fields"]["houseAdInterstitialCooldown"] = cooldown;
                    ++found;
                }
        if (o.contains("children")) found += set_cap(o["children"], start_delay, cooldown);
    }
    return found;
}

}  // namespace

std::string ad_scenes_with_cap(const std::string& dir, double start_delay, double cooldown) {
    namespace fs = std::filesystem;
    const fs::path to = fs::path(dir) / "scenes";
    // The copy below has no overwrite option and throws on files already there, so an earlier copy
    // must go first.
    fs::remove_all(to);
    fs::copy(SKYRUN_SCENES_DIR, to, fs::copy_options::recursive);
    int facades = 0;
    for (const auto& entry : fs::directory_iterator(to)) {
        if (entry.path().extension() != ".json") continue;
        nlohmann::json scene = nlohmann::json::parse(read_text(entry.path().string()));
        if (!scene.is_object() || !scene.contains("objects")) continue;
        if (const int n = set_cap(scene["objects"], start_delay, cooldown); n > 0) {
            facades += n;
            write_text(entry.path().string(), scene.dump(1));
        }
    }
    EXPECT_GT(facades, 0) << "no ad facade in the game's scenes";
    return to.string();
}

}  // namespace skyrun_test
