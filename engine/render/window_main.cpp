#include "engine/render/window_main.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/runner.h"
#include "engine/core/engine.h"
#include "engine/graphics/settings.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/render/runtime.h"
#include "progress/Preferences.h"

namespace skyrun {

namespace fs = std::filesystem;

namespace {

int complain(const std::string& m, int code) {
    std::fprintf(stderr, "skyrun: %s\n", m.c_str());
    return code;
}

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL falls back to drawing off screen when there is no display; a player would then see
// nothing at all, so that counts as no display unless it was asked for by name.
bool have_display(std::string& why) {
    if (env_set("SDL_VIDEODRIVER")) return true;
    if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) {
        why = "no display to open the game's window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    return true;
}

void write_report(engine::Engine& e, const Options& opts, const std::string& stopped_by) {
    nlohmann::ordered_json report;
    report["scene"] = e.active_scene().name();
    report["frames"] = e.time().frame;
    report["run_time"] = e.time().unscaled_now;
    report["game_time"] = e.time().now;
    report["time_scale"] = e.time().scale;
    report["stopped_by"] = stopped_by;
    auto& log = report["log"] = nlohmann::ordered_json::array();
    for (const auto& l : engine::debug_log().entries())
        log.push_back({{"frame", l.frame}, {"time", l.time}, {"text", l.text}, {"error", l.error}});
    auto& prefs = report["prefs"] = nlohmann::ordered_json::object();
    for (const auto& [k, v] : engine::prefs().all()) prefs[k] = v;
    auto& objects = report["objects"] = nlohmann::ordered_json::object();
    for (const auto& w : opts.watch) {
        engine::GameObject* g = e.find_object(w);
        objects[w] = g && g->active_in_hierarchy();
    }
    const std::string text = report.dump(1) + "\n";
    if (*opts.report == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    } else {
        std::ofstream out(*opts.report, std::ios::binary);
        out << text;
        if (!out) complain(*opts.report + ": cannot be written", 2);
    }
}

}  // namespace

int run_window(const Options& opts, const char* argv0) {
    std::string why;
    if (!have_display(why)) return complain(why + "; run `skyrun --headless` to play a scene without a display", 2);
    engine::debug_log().set_echo(opts.log);

    const engine::Settings settings = engine::load_settings(engine::settings_path());

    std::string data_dir = opts.data_dir ? *opts.data_dir : engine::default_data_dir();
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    std::string err;
    auto store = engine::SqlitePrefStore::open(engine::default_prefs_path(data_dir), &err);
    if (!store) return complain("cannot open the device store: " + err, 2);
    engine::set_prefs(std::move(store));
    engine::set_platform(std::make_unique<engine::DesktopPlatform>());

    if (SDL_Init(SDL_INIT_EVENTS) != 0) return complain(std::string("cannot start SDL: ") + SDL_GetError(), 2);
    engine::render::RuntimeConfig cfg;
    cfg.sounds_dir = engine::render::find_sounds_dir(argv0);
    auto rt = engine::render::WindowRuntime::open(cfg, settings, err);
    if (!rt) {
        SDL_Quit();
        return complain(err + "; run `skyrun --headless` to play a scene without a display", 2);
    }
    if (!env_set("SDL_VIDEODRIVER")) {
        const char* drv = SDL_GetCurrentVideoDriver();
        if (drv && (std::string(drv) == "offscreen" || std::string(drv) == "dummy")) {
            rt.reset();
            SDL_Quit();
            return complain("no display to open the game's window on; run `skyrun --headless` to play a scene without a display", 2);
        }
    }

    int status = 0;
    {
        engine::Engine e;
        const std::string scenes_dir = resolve_scenes_dir(opts, argv0);
        if (!e.load_build_order_file(scenes_dir + "/build.json", err)) return complain(err, 2);
        if (e.build_order().empty()) return complain(scenes_dir + "/build.json lists no scenes", 2);
        std::vector<std::string> paths;
        if (!collect_scene_paths(e, paths, err)) return complain(err, 2);
        std::vector<ScriptStep> steps;
        if (opts.script) {
            std::ifstream in(*opts.script, std::ios::binary);
            if (!in) return complain(*opts.script + ": cannot be read", 2);
            std::stringstream ss;
            ss << in.rdbuf();
            if (!parse_script(ss.str(), *opts.script, steps, err, &paths)) return complain(err, 2);
        }
        std::string first = e.build_order().front().name;
        if (opts.level) {
            Preferences::Instance()->Level(*opts.level);
            first = "GamePlay";
        }
        if (opts.scene) first = *opts.scene;

        // Devices first, then the script, so a script step has the last word in a frame.
        rt->attach(e);
        auto& player = e.subsystem<ScriptPlayer>();
        player.set_steps(std::move(steps));

        std::atomic<bool> seen{false};
        if (opts.until_log) {
            const std::string needle = *opts.until_log;
            engine::debug_log().set_listener([&seen, needle](const engine::LogEntry& l) {
                if (l.text.find(needle) != std::string::npos) seen = true;
            });
        }
        if (!e.load_scene_now(first, &err)) {
            rt->detach();
            return complain(err, 2);
        }

        std::string stopped_by = "window closed";
        rt->frame_time();
        while (true) {
            if (!rt->pump_events()) break;
            e.step(rt->frame_time());
            rt->present();
            if (player.failed()) {
                stopped_by = "script error";
                break;
            }
            if (seen) {
                stopped_by = "until-log";
                break;
            }
            if (engine::platform().quit_requested()) {
                stopped_by = "quit";
                break;
            }
            if (opts.seconds && e.time().unscaled_now + 1e-9 >= *opts.seconds) {
                stopped_by = "seconds";
                break;
            }
        }
        engine::debug_log().set_listener(nullptr);

        if (opts.screenshot) {
            rt->draw();
            if (!rt->save_screenshot(*opts.screenshot, err)) {
                complain(err, 2);
                status = 2;
            }
        }
        if (opts.report) write_report(e, opts, stopped_by);
        if (player.failed()) {
            complain(player.failure(), 1);
            status = 1;
        } else if (opts.until_log && !seen && status == 0) {
            status = 3;
        }
        rt->detach();
    }
    rt.reset();
    SDL_Quit();
    return status;
}

}  // namespace skyrun
