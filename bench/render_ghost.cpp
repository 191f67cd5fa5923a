// The ghost's cost per window frame, as a ratio to the same frame without it, and a ghost
// track's size per minute of play.
//
// Levels 1 and 9 after the briefing's close, in a 1280x720 window: batches of frames with the
// ghost drawn (the followed vehicle's meshes once more, see-through, 12 m ahead and 6 m to the
// side, with its label) take turns with batches without it, so a loaded machine slows both
// alike. Each frame is the engine's step with its drawing, a glFinish and the swap.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render_ghost [--rounds 10] [--frames 30]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/ghost_track.h"
#include "engine/core/log.h"
#include "engine/look/ghost_look.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/render/runtime.h"
#include "engine/ui/ui.h"
#include "progress/Preferences.h"
#include "vehicles/FollowedVehicle.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double cpu_now_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Where the ghost is drawn this frame: beside and ahead of the vehicle, or nowhere.
void place_ghost(bool shown) {
    engine::GhostLook& g = engine::ghost_look();
    g = engine::GhostLook{};
    engine::GameObject* v = FollowedVehicle();
    if (!shown || !v) return;
    const engine::Transform& t = v->transform();
    g.vehicle = v->path();
    g.position = t.position() + t.forward() * 12.0f + t.right() * 6.0f;
    g.rotation = t.rotation();
    g.alpha = 0.45f;
    g.label = "Best 1:02.4";
}

// A minute of play at 60 frames a second, as the game keeps it.
size_t minute_track_bytes() {
    engine::GhostTrack t;
    t.game_version = "1.0";
    t.level = 1;
    t.level_key = engine::level_content_key("level");
    t.hand_over(0, "Levels/Level01/Plane");
    for (int f = 0; f <= 3600; ++f) {
        const double s = f / 60.0;
        const float a = static_cast<float>(s * 0.1);
        t.add_pose(s, engine::vec3(800 * std::sin(a), 60 + 20 * std::sin(a * 3), 800 * std::cos(a)),
                   glm::angleAxis(a, engine::vec3(0, 1, 0)));
    }
    for (int i = 0; i < 10; ++i) t.split(i * 6.0, "ring " + std::to_string(i + 1));
    t.split(60, "finish");
    t.final_time = 60;
    return engine::encode_ghost_track(t).size();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10, frames = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--frames")) frames = std::max(5, std::atoi(argv[i + 1]));
    }
    std::printf("ghost track: %zu bytes a minute of play (20 poses a second)\n", minute_track_bytes());
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"\n");
        return 2;
    }
    engine::debug_log().set_capture(false);
    engine::set_prefs(std::make_unique<engine::MemoryPrefStore>());
    engine::set_platform(nullptr);
    engine::Settings settings;
    settings.window.vsync = false;
    engine::render::RuntimeConfig cfg;
    cfg.sound = false;
    std::string err;
    auto rt = engine::render::WindowRuntime::open(cfg, settings, err);
    if (!rt) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    const std::string game = std::string(SKYRUN_SOURCE_DIR) + "/scenes";
    std::printf("%-10s %12s %12s %7s %12s %12s %7s\n", "scene", "ms without", "ms with", "ratio", "cpu without",
                "cpu with", "ratio");
    for (int level : {1, 9}) {
        engine::Engine e;
        Preferences::Instance()->Level(level);
        if (!e.load_build_order_file(game + "/build.json", err) || !e.load_scene_now("GamePlay", &err)) {
            std::fprintf(stderr, "level %d: %s\n", level, err.c_str());
            return 1;
        }
        rt->attach(e);
        for (int i = 0; i < 90; ++i) {
            rt->pump_events();
            e.step(1.0 / 60);
            rt->present();
            if (i == 60) engine::press_button("Canvas/pnMission/Card/btnClose");
        }
        std::vector<double> ms[2];
        double cpu[2] = {0, 0};
        for (int r = 0; r < rounds; ++r)
            for (int with = 0; with < 2; ++with) {
                const double c0 = cpu_now_ms();
                for (int i = 0; i < frames; ++i) {
                    const auto t0 = Clock::now();
                    rt->pump_events();
                    e.step(1.0 / 60);
                    place_ghost(with == 1);
                    rt->finish();
                    rt->present();
                    ms[with].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
                cpu[with] += cpu_now_ms() - c0;
            }
        place_ghost(false);
        rt->detach();
        const double n = static_cast<double>(rounds) * frames;
        std::printf("level %-4d %12.2f %12.2f %6.3fx %12.2f %12.2f %6.3fx\n", level, median(ms[0]), median(ms[1]),
                    median(ms[1]) / median(ms[0]), cpu[0] / n, cpu[1] / n, cpu[1] / cpu[0]);
    }
    rt.reset();
    return 0;
}
