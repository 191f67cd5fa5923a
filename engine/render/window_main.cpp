#include "engine/render/window_main.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/runner.h"
#include "autopilot/Autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/recording.h"
#include "engine/platform/live_settings.h"
#include "engine/input/player_devices.h"
#include "engine/platform/settings.h"
#include "engine/net/arrivals.h"
#include "engine/net/download.h"
#include "engine/platform/platform.h"
#include "engine/render/runtime.h"

namespace skyrun {

namespace {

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

// The demo mode's watch on the player: the first key or game-controller button that goes down
// (F11 aside: watching the demo full screen is still watching) hands the game over.
class PlayerWatch {
public:
    PlayerWatch() { SDL_AddEventWatch(&PlayerWatch::seen, this); }
    ~PlayerWatch() { SDL_DelEventWatch(&PlayerWatch::seen, this); }
    PlayerWatch(const PlayerWatch&) = delete;
    PlayerWatch& operator=(const PlayerWatch&) = delete;

    // What went down since the last call ("" for nothing).
    std::string take() {
        if (!pressed_.exchange(false)) return {};
        return pad_ ? "a game controller button" : "a key";
    }

private:
    static int seen(void* data, SDL_Event* ev) {
        auto* w = static_cast<PlayerWatch*>(data);
        if (ev->type == SDL_KEYDOWN && !ev->key.repeat && ev->key.keysym.sym != SDLK_F11) w->pressed_ = true;
        if (ev->type == SDL_CONTROLLERBUTTONDOWN) {
            w->pad_ = true;
            w->pressed_ = true;
        }
        return 1;
    }
    std::atomic<bool> pressed_{false};
    std::atomic<bool> pad_{false};
};

}  // namespace

int run_window(const Options& opts, const char* argv0, const std::string& data_folder) {
    std::string why;
    if (!have_display(why)) return complain(why + "; run `skyrun --headless` to play a scene without a display", 2);
    engine::debug_log().set_echo(echo_for(opts));
    // No game data: said before a window opens, not after.
    std::string scenes_dir, no_data;
    if (!resolve_scenes_dir(opts, scenes_dir, no_data)) return complain(no_data, 2);

    const engine::Settings settings = engine::load_settings(engine::settings_path());
    // What the Settings screen shows and saves.
    engine::live_settings() = settings;
    engine::live_settings_path() = engine::settings_path();

    // A replay plays on a temporary store seeded from its file, with the bindings it was
    // recorded with; everything about the file is checked before the window opens.
    RunSession s;
    if (int status = open_run_store(opts, s)) return status;
    std::string err;
    engine::set_platform(std::make_unique<engine::DesktopPlatform>());

    if (SDL_Init(SDL_INIT_EVENTS) != 0) return complain(std::string("cannot start SDL: ") + SDL_GetError(), 2);
    engine::render::RuntimeConfig cfg;
    cfg.sounds_dir = engine::render::find_sounds_dir(argv0, data_folder);
    cfg.draw_every_frame = env_set("SKYRUN_DRAW_EVERY_FRAME");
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
        // The window's own events reach the game after the downloads, before the script.
        if (int code = prepare_session(e, opts, argv0, &settings, [&] { rt->attach(e); }, s)) return code;
        rt->set_replaying(opts.replay.has_value());
        // The demo hands over on the player's first key or button; a replay hands over where
        // the recording did, never on a key of this window.
        std::unique_ptr<PlayerWatch> watch;
        if (s.pilot && !opts.replay) watch = std::make_unique<PlayerWatch>();
        // Every source of input notes what it changed, frame by frame: for --record, and for
        // a level's best run (not in a replay).
        if (s.recorder) engine::set_input_recorder(&*s.recorder);
        struct StopNoting {
            ~StopNoting() { engine::set_input_recorder(nullptr); }
        } stop_noting;
        ScriptPlayer& player = *s.player;
        Autopilot* pilot = s.pilot;
        engine::Recording& replay = s.replay;
        engine::Recording& rec = s.rec;
        std::optional<engine::RunRecorder>& recorder = s.recorder;

        UntilLog until(opts);
        if (!e.load_scene_now(s.start.first_scene, &err)) {
            rt->detach();
            return complain(err, 2);
        }

        if (opts.replay) {
            // The recorded frames at their recorded time steps, shown as they play.
            ReplayProgress progress;
            std::string cut_short_by;
            for (const engine::RecordedFrame& f : replay.frames) {
                if (!rt->pump_events()) {
                    cut_short_by = "window closed";
                    break;
                }
                before_replay_frame(e, f, player);
                e.step(f.dt);
                rt->present();
                if (!after_replay_frame(e, f, player, progress)) break;
            }
            bool shot = true;
            if (opts.screenshot) {
                rt->draw();
                if (!rt->save_screenshot(*opts.screenshot, err)) shot = complain(err, 2) == 0;
            }
            status = finish_replay(e, opts, replay, player, progress, cut_short_by);
            if (status == 0 && !shot) status = 2;
        } else {
            std::string stopped_by = "window closed";
            rt->frame_time();
            while (true) {
                if (recorder) recorder->begin_frame(0);
                if (!rt->pump_events()) {
                    if (recorder) recorder->cancel_frame();  // the window closed: no frame ran
                    break;
                }
                if (watch)
                    if (const std::string what = watch->take(); !what.empty()) {
                        if (recorder) recorder->note({engine::InputEventKind::HandOver, what, {}, {}, {}});
                        pilot->hand_over(what);
                    }
                const double dt = rt->frame_time();
                if (recorder) recorder->set_dt(dt);
                e.step(dt);
                const std::string stop = after_run_frame(e, opts, recorder ? &*recorder : nullptr, rec, player, until);
                rt->present();
                if (!stop.empty()) {
                    stopped_by = stop;
                    break;
                }
                if (opts.seconds && e.time().unscaled_now + 1e-9 >= *opts.seconds) {
                    stopped_by = "seconds";
                    break;
                }
            }
            if (opts.screenshot) {
                rt->draw();
                if (!rt->save_screenshot(*opts.screenshot, err)) {
                    complain(err, 2);
                    status = 2;
                }
            }
            engine::set_input_recorder(nullptr);
            if (opts.record && !finish_recording(e, opts, stopped_by, rec)) status = 2;
            if (opts.report && !write_report(e, opts, stopped_by)) status = kReportNotWritten;
            if (player.failed()) {
                complain(player.failure(), 1);
                status = 1;
            } else if (opts.until_log && !until.seen() && status == 0) {
                status = 3;
            }
        }
        rt->detach();
    }
    rt.reset();
    SDL_Quit();
    return status;
}

}  // namespace skyrun

extern "C" int skyrun_window_main(const skyrun::Options* opts, const char* argv0, const char* data_folder) {
    return skyrun::run_window(*opts, argv0, data_folder ? data_folder : "");
}
