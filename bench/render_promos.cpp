// The promos of the main menu in a real window at 1280x720, fed from a local HTTP server:
// frame times with a normal feed (small pictures, short titles), with a 1.5 MB title, and
// with 4096x4096 pictures, each as a ratio to the normal feed's frame rate measured in the
// same run; then the icon tapped 100 times through 4096x4096 pictures, with the memory the
// process holds after the first cycle and after the last. Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render_promos
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/render/runtime.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui.h"
#include "promo/PromoBanner.h"
#include "promo/PromoFeed.h"
#include "promo/PromoIcon.h"

namespace {

// Found by going two folders up from the fixtures, so moving either folder breaks the scene
// loading in Window::open.
const std::string kScenes = std::string(SKYRUN_FIXTURES_DIR) + "/../../scenes";
// Object paths inside the MainMenu scene. If one no longer matches, alpha() gives 0 for it and the
// waits below run out.
const std::string kIcon = "Canvas/Mainmenu/PromoIcon";
const std::string kBanner = "Canvas/Mainmenu/PromoBanner";

// The callback stb hands its encoded bytes to; ctx is the string that png() returns. It appends,
// so the output may arrive in several pieces.
void append(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// A PNG of side x side pixels: a gradient, so it is a real picture but compresses well.
std::string png(int side, unsigned char tint) {
    // Four bytes a pixel: a side of 4096 takes 4096 * 4096 * 4 = 67,108,864 bytes here before
    // encoding.
    std::vector<unsigned char> rgba(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            unsigned char* p = &rgba[(static_cast<size_t>(y) * side + x) * 4];
            // Red grows with x and blue with y, while tint sets the green that tells one picture
            // from another. The division keeps both ramps below 255: at side 256 the last column
            // gives 255 * 255 / 256 = 254.
            p[0] = static_cast<unsigned char>(x * 255 / side), p[1] = tint, p[2] = static_cast<unsigned char>(y * 255 / side), p[3] = 255;
        }
    std::string out;
    stbi_write_png_to_func(append, &out, side, side, 4, rgba.data(), side * 4);
    return out;
}

// Gives the number that follows `field` in the process' status, or 0 if no line starts with it.
// The field must include its colon; atol then skips the blanks and stops before the unit.
long rss_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return 0;
}

// Three games whose pictures are /<set>/<n>.png and whose first title is `title_one`.
std::string feed(int port, const std::string& set, const std::string& title_one) {
    std::string out = "<games><count id=\"3\"/>";
    // Only game 1 takes title_one; the others are "Game 2" and "Game 3". The title goes in
    // unescaped, so it must hold no XML markup characters.
    for (int n = 1; n <= 3; ++n)
        out += "<game id=\"" + std::to_string(n) + "\"><promoText>" + (n == 1 ? title_one : "Game " + std::to_string(n)) +
               "</promoText><thumbURL>http://127.0.0.1:" + std::to_string(port) + "/" + set + "/" + std::to_string(n) +
               ".png</thumbURL><Link>https://games.example/" + std::to_string(n) + "</Link></game>";
    return out + "</games>";
}

// Serves the three feeds and six pictures from inside the benchmark's own process, so the encoded
// pictures it keeps are part of every memory figure reported below.
struct Server {
    httplib::Server srv;
    std::thread thread;
    int port = 0;
    Server() {
        const std::string small[3] = {png(256, 40), png(256, 120), png(256, 200)};
        const std::string big[3] = {png(4096, 40), png(4096, 120), png(4096, 200)};
        // The port has to be known before the feeds are built, because each thumbURL contains it.
        port = srv.bind_to_any_port("127.0.0.1");
        const std::string title(1500 * 1024, 'A');
        const std::string feeds[3][2] = {{"/normal.xml", feed(port, "small", "Jet Racer")},
                                         {"/long_title.xml", feed(port, "small", title)},
                                         {"/big.xml", feed(port, "big", "Jet Racer")}};
        // Each handler keeps its own copy of the body, since the arrays here are gone once the
        // constructor returns and requests come later.
        for (const auto& [path, body] : feeds)
            srv.Get(path, [body](const httplib::Request&, httplib::Response& r) { r.set_content(body, "text/xml"); });
        for (int n = 1; n <= 3; ++n) {
            srv.Get("/small/" + std::to_string(n) + ".png",
                    [p = small[n - 1]](const httplib::Request&, httplib::Response& r) { r.set_content(p, "image/png"); });
            srv.Get("/big/" + std::to_string(n) + ".png",
                    [p = big[n - 1]](const httplib::Request&, httplib::Response& r) { r.set_content(p, "image/png"); });
        }
        // listen_after_bind blocks until stop(), hence the thread. It starts last, when every
        // route is registered, and it holds `this`, so a Server must stay where it was built.
        thread = std::thread([this] { srv.listen_after_bind(); });
    }
    ~Server() {
        // stop() makes the listening call return so that join() can finish; destroying a thread
        // that is still joinable would end the program.
        srv.stop();
        thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

Server& server() {
    // Built on the first call and shared by both benchmarks, so the pictures are encoded once,
    // before the first window opens and outside any timed frame.
    static Server s;
    return s;
}

// One run of the main menu against one feed. open() must succeed before frame(), alpha() or
// until_shown() is called, as these use rt and e unchecked.
struct Window {
    std::unique_ptr<engine::render::WindowRuntime> rt;
    std::unique_ptr<engine::Engine> e;
    std::string err;
    bool open(const std::string& feed_url) {
        engine::debug_log().set_capture(false);
        engine::set_prefs(std::make_unique<engine::MemoryPrefStore>());
        engine::set_platform(nullptr);
        // These are static and outlive a Window, so they are reset to give each run the same
        // start.
        PromoBanner::pickGame = 0;
        PromoIcon::pickGame = 0;
        // Set before MainMenu is loaded, so the address is in place by the time its promos need
        // it.
        promo::set_feed_address(feed_url, "the benchmark");
        engine::Settings settings;
        // With vsync on, the swap would wait for the display and hide the differences between
        // feeds.
        settings.window.vsync = false;
        engine::render::RuntimeConfig cfg;
        cfg.sound = false;
        rt = engine::render::WindowRuntime::open(cfg, settings, err);
        if (!rt) return false;
        e = std::make_unique<engine::Engine>();
        if (!e->load_build_order_file(kScenes + "/build.json", err) || !e->load_scene_now("MainMenu", &err)) return false;
        rt->attach(*e);
        return true;
    }
    // Advances the game by a fixed 1/60 s but returns the real time taken in ms. finish() comes
    // before present() and inside the timing, so the drawing itself is counted.
    double frame() {
        const auto t0 = std::chrono::steady_clock::now();
        rt->pump_events();
        e->step(1.0 / 60);
        rt->finish();
        rt->present();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    // A missing object reads as 0, the same as not shown yet. An object that exists must have a
    // CanvasGroup.
    float alpha(const std::string& path) {
        auto* g = e->find_object(path);
        return g ? g->get_component<engine::CanvasGroup>()->alpha : 0;
    }
    // Frames until the icon (and, with `banner`, the banner) shows; false after 20 s.
    bool until_shown(bool banner) {
        // The limit is in real time, not in frames, because the downloads do not follow the game's
        // fixed step. Only an alpha of exactly 1 counts, so a promo still fading in keeps the loop
        // going; if it is already 1, no frame is drawn.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(alpha(kIcon) == 1 && (!banner || alpha(kBanner) == 1))) {
            if (std::chrono::steady_clock::now() > end) return false;
            frame();
        }
        return true;
    }
    ~Window() {
        // The runtime lets go of the engine before the engine is destroyed, and the runtime goes
        // last. The feed address and log capture are global, so they are set again for whatever
        // runs next.
        if (rt && e) rt->detach();
        e.reset();
        rt.reset();
        promo::set_feed_address("", "the benchmark");
        engine::debug_log().set_capture(true);
    }
};

// The median frame of 300 once both promos are up, and the worst frame on the way there.
bool median_frame(const std::string& feed_path, double& median, double& worst, std::string& err) {
    Window w;
    if (!w.open(server().url(feed_path))) {
        err = w.err;
        return false;
    }
    worst = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Does its own waiting instead of calling until_shown(), because it needs the time of each
    // frame to find the worst.
    while (!(w.alpha(kIcon) == 1 && w.alpha(kBanner) == 1)) {
        if (std::chrono::steady_clock::now() > end) {
            err = feed_path + ": the promos never showed";
            return false;
        }
        worst = std::max(worst, w.frame());
    }
    std::vector<double> ms;
    for (int i = 0; i < 300; ++i) ms.push_back(w.frame());
    std::sort(ms.begin(), ms.end());
    // With 300 sorted times this is index 150, the upper of the two middle values.
    median = ms[ms.size() / 2];
    return true;
}

bool have_display(benchmark::State& state) {
    if (std::getenv("DISPLAY") || std::getenv("SDL_VIDEODRIVER")) return true;
    state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    return false;
}

void BM_PromoFeeds(benchmark::State& state) {
    if (!have_display(state)) return;
    for (auto _ : state) {
        double normal = 0, title = 0, big = 0, w_normal = 0, w_title = 0, w_big = 0;
        std::string err;
        // The || stops at the first feed that fails, so err holds that feed's reason.
        if (!median_frame("/normal.xml", normal, w_normal, err) || !median_frame("/long_title.xml", title, w_title, err) ||
            !median_frame("/big.xml", big, w_big, err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        state.counters["normal_median_ms"] = normal;
        // Frame rate is the inverse of frame time, so the normal time goes on top: 4 ms against 5
        // ms gives 0.8, or 80% of the normal rate.
        state.counters["long_title_fps_ratio"] = normal / title;
        state.counters["big_picture_fps_ratio"] = normal / big;
        state.counters["worst_frame_ms_normal"] = w_normal;
        state.counters["worst_frame_ms_long_title"] = w_title;
        state.counters["worst_frame_ms_big_picture"] = w_big;
        // VmHWM is the peak since the process started and never falls, so it covers all three
        // feeds and the encoding of the server's pictures.
        state.counters["peak_rss_mb"] = static_cast<double>(rss_kb("VmHWM:")) / 1024;
    }
}
// One iteration already holds three full window runs, and a repeat would only overwrite the
// counters.
BENCHMARK(BM_PromoFeeds)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IconCycles4096(benchmark::State& state) {
    if (!have_display(state)) return;
    for (auto _ : state) {
        Window w;
        if (!w.open(server().url("/big.xml")) || !w.until_shown(false)) {
            // A timeout in until_shown() leaves err empty, which is how it is told apart from a
            // window that failed to open.
            state.SkipWithError(w.err.empty() ? "the icon never showed" : w.err.c_str());
            return;
        }
        double first = 0;
        for (int cycle = 1; cycle <= 100; ++cycle) {
            engine::press_button(kIcon);  // the next game: its picture replaces this one
            if (!w.until_shown(false)) {
                state.SkipWithError("the icon did not come back");
                return;
            }
            for (int i = 0; i < 3; ++i) w.frame();  // drawn, so the texture is made
            // The baseline is taken after one full replacement, so the cost of loading the scene
            // and the first pictures does not count as growth.
            if (cycle == 1) first = static_cast<double>(rss_kb("VmRSS:")) / 1024;
        }
        const double last = static_cast<double>(rss_kb("VmRSS:")) / 1024;
        state.counters["rss_after_first_mb"] = first;
        state.counters["rss_after_100_mb"] = last;
        state.counters["growth_mb"] = last - first;
        state.counters["peak_rss_mb"] = static_cast<double>(rss_kb("VmHWM:")) / 1024;
    }
}
BENCHMARK(BM_IconCycles4096)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
