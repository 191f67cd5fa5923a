// Frame time in a real window at 1280x720, each scene as a ratio to a bare frame drawn in the
// same window in the same run: a lit cube and one Dear ImGui window, cleared, swapped and
// finished, with none of our renderer in it (the cheapest honest frame this machine can do).
// Scenes: levels 1, 9 and 12 as the player sees them after closing the briefing, a busy
// flying scene (some 170 objects, about a thousand mesh parts before culling, smoke, a
// mini-map and a HUD) and the main menu. Each frame is the engine's step with its drawing, a
// glFinish and the buffer swap, so the software renderer's whole cost counts.
//
// The scenes take turns, round after round, so a loaded machine slows them all alike; the
// medians are over every round's frames. Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_render_frame [--rounds 5] [--frames 120]
//       [--only "level 1,main menu"] [--paced 5] [--paced-only] [--whole-ui]
//
// Then, paced: each scene played as the game plays it, at 60 frames a second for --paced
// seconds (0: not at all), frames shown only as the runtime decides, and the process' CPU
// seconds per second of play beside the bare frame's paced the same way: a settled main
// menu, a menu visit's first 10 s, the pause panel over level 1, levels 1 and 12 flown by
// the autopilot. Rounds alternate the scenes; the table gives each one's median and range.
#include <SDL2/SDL.h>
#include <sys/resource.h>
#include <epoxy/gl.h>
#include <imgui/imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "autopilot/Autopilot.h"
#include "engine/core/engine.h"
#include "engine/input/player_devices.h"
#include "engine/platform/live_settings.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/render/runtime.h"
#include "engine/ui/ui.h"
#include "progress/Preferences.h"

// Dear ImGui's OpenGL 3 backend (in libimgui); its header reaches imgui.h by a path this
// program is not given.
bool ImGui_ImplOpenGL3_Init(const char* glsl_version);
void ImGui_ImplOpenGL3_Shutdown();
void ImGui_ImplOpenGL3_NewFrame();
void ImGui_ImplOpenGL3_RenderDrawData(ImDrawData* draw_data);

namespace {

using Clock = std::chrono::steady_clock;

const char* kCubeVS = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_mvp;
uniform mat3 u_normal;
out vec3 v_normal;
void main() {
    v_normal = u_normal * a_normal;
    gl_Position = u_mvp * vec4(a_pos, 1.0);
}
)";

const char* kCubeFS = R"(#version 330 core
in vec3 v_normal;
uniform vec3 u_to_light;
out vec4 o_color;
void main() {
    float d = max(dot(normalize(v_normal), u_to_light), 0.0);
    o_color = vec4(vec3(0.9, 0.5, 0.2) * (0.3 + 0.7 * d), 1.0);
}
)";

GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

// The anchor: its own GL objects and its own ImGui context in the runtime's window and GL
// context, so it pays the same swap and the same display as the game.
class BareFrame {
public:
    bool init() {
        game_ui_ = ImGui::GetCurrentContext();
        ui_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(ui_);  // a second context is not made current by itself
        ImGui::GetIO().IniFilename = nullptr;
        const bool ok = ImGui_ImplOpenGL3_Init("#version 330 core");
        ImGui::SetCurrentContext(game_ui_);
        if (!ok) return false;

        const GLuint vs = compile(GL_VERTEX_SHADER, kCubeVS), fs = compile(GL_FRAGMENT_SHADER, kCubeFS);
        prog_ = glCreateProgram();
        glAttachShader(prog_, vs);
        glAttachShader(prog_, fs);
        glLinkProgram(prog_);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(prog_, GL_LINK_STATUS, &linked);
        if (!linked) return false;
        mvp_ = glGetUniformLocation(prog_, "u_mvp");
        normal_ = glGetUniformLocation(prog_, "u_normal");
        to_light_ = glGetUniformLocation(prog_, "u_to_light");

        std::vector<float> v;
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f}) {
                glm::vec3 n(0), a(0), b(0);
                n[axis] = sign;
                a[(axis + 1) % 3] = 1;
                b[(axis + 2) % 3] = 1;
                const glm::vec3 c = n * 0.5f;
                const glm::vec3 p[4] = {c - (a + b) * 0.5f, c + (a - b) * 0.5f, c + (a + b) * 0.5f, c + (b - a) * 0.5f};
                for (int i : {0, 1, 2, 0, 2, 3}) v.insert(v.end(), {p[i].x, p[i].y, p[i].z, n.x, n.y, n.z});
            }
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
        glBindVertexArray(0);
        return true;
    }

    ~BareFrame() {
        if (ui_) {
            ImGui::SetCurrentContext(ui_);
            ImGui_ImplOpenGL3_Shutdown();
            ImGui::DestroyContext(ui_);
            ImGui::SetCurrentContext(game_ui_);
        }
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
        if (prog_) glDeleteProgram(prog_);
    }

    void draw(int w, int h, int frame) {
        glViewport(0, 0, w, h);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glClearColor(0.45f, 0.65f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const float t = static_cast<float>(frame) / 60.0f;
        const glm::mat4 model = glm::rotate(glm::rotate(glm::mat4(1), t, {0, 1, 0}), 0.5f, {1, 0, 0});
        const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0));
        const glm::mat4 proj = glm::perspective(glm::radians(60.0f), static_cast<float>(w) / static_cast<float>(h), 0.1f, 100.0f);
        const glm::mat4 mvp = proj * view * model;
        const glm::mat3 nm(model);
        const glm::vec3 to_light = glm::normalize(glm::vec3(0.4f, 0.8f, 0.5f));
        glUseProgram(prog_);
        glUniformMatrix4fv(mvp_, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniformMatrix3fv(normal_, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform3fv(to_light_, 1, glm::value_ptr(to_light));
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, 36);
        glBindVertexArray(0);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);

        ImGui::SetCurrentContext(ui_);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
        io.DeltaTime = 1.0f / 60.0f;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(40, 40));
        ImGui::SetNextWindowSize(ImVec2(320, 140));
        ImGui::Begin("Bare frame");
        ImGui::Text("frame %d", frame);
        ImGui::Text("a lit cube and this window");
        ImGui::Button("A button");
        ImGui::End();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        ImGui::SetCurrentContext(game_ui_);
    }

private:
    ImGuiContext* game_ui_ = nullptr;
    ImGuiContext* ui_ = nullptr;
    GLuint prog_ = 0, vao_ = 0, vbo_ = 0;
    GLint mvp_ = -1, normal_ = -1, to_light_ = -1;
};

struct Scene {
    std::string name;
    std::string dir;    // "" for the bare frame
    std::string scene;
    int level = 0;
    std::vector<double> ms;
    std::vector<double> issue_ms, finish_ms;  // of each frame: issuing its drawing, the driver finishing it
    double cpu_ms = 0;  // the process' CPU time over all its timed frames, every thread
    double ui_screens = 0;  // the area of the UI's triangles in the last frame, in screens
    int ui_vertices = 0;
    engine::render::SceneStats stats;
};

double cpu_now_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * p))];
}

// How much the UI drew in the frame just made: its triangles' area (overlaps counted each
// time, as the driver blends each) and vertices.
void ui_cover(Scene& s, glm::ivec2 px) {
    const ImDrawData* d = ImGui::GetDrawData();
    if (!d || px.x <= 0 || px.y <= 0) return;
    double area = 0;
    int verts = 0;
    for (int l = 0; l < d->CmdListsCount; ++l) {
        const ImDrawList* dl = d->CmdLists[l];
        verts += dl->VtxBuffer.Size;
        for (int i = 0; i + 2 < dl->IdxBuffer.Size; i += 3) {
            const ImVec2 a = dl->VtxBuffer[dl->IdxBuffer[i]].pos, b = dl->VtxBuffer[dl->IdxBuffer[i + 1]].pos,
                         c = dl->VtxBuffer[dl->IdxBuffer[i + 2]].pos;
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
        }
    }
    s.ui_screens = area / (static_cast<double>(px.x) * px.y);
    s.ui_vertices = verts;
}

// One turn of a scene: loaded afresh, played to where it is measured, then `frames` frames.
bool run_turn(engine::render::WindowRuntime& rt, BareFrame& bare, Scene& s, int frames, std::string& err) {
    auto timed = [&](const std::function<void(int)>& frame) {
        const double cpu0 = cpu_now_ms();
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            frame(i);
            const auto t1 = Clock::now();
            s.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        s.cpu_ms += cpu_now_ms() - cpu0;
    };
    if (s.dir.empty()) {
        const glm::ivec2 px = rt.drawable_size();
        for (int i = 0; i < 30; ++i) {
            rt.pump_events();
            bare.draw(px.x, px.y, i);
            rt.finish();
            rt.present_own_frame();
        }
        timed([&](int i) {
            rt.pump_events();
            bare.draw(px.x, px.y, i);
            rt.finish();
            rt.present_own_frame();
        });
        return true;
    }
    engine::Engine e;
    if (s.level > 0) Preferences::Instance()->Level(s.level);
    if (!e.load_build_order_file(s.dir + "/build.json", err) || !e.load_scene_now(s.scene, &err)) return false;
    rt.attach(e);
    for (int i = 0; i < 90; ++i) {
        rt.pump_events();
        e.step(1.0 / 60);
        rt.present();
        // A level starts behind its briefing; the player closes it.
        if (s.level > 0 && i == 60) engine::press_button("Canvas/pnMission/Card/btnClose");
    }
    timed([&](int) {
        rt.pump_events();
        const auto t0 = Clock::now();
        e.step(1.0 / 60);
        const auto t1 = Clock::now();
        rt.finish();
        const auto t2 = Clock::now();
        rt.present();
        s.issue_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        s.finish_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    });
    s.stats = rt.scene_stats();
    ui_cover(s, rt.drawable_size());
    rt.detach();
    return true;
}

// One paced scene: what it is and how it gets to where it is measured.
struct PacedScene {
    std::string name;
    std::string scene;  // "" for the bare frame
    int level = 0;
    double settle = 0;     // seconds played before measuring
    bool pilot = false;    // the autopilot flies it
    bool pause = false;    // the player pauses before it is measured
    double seconds = 0;    // how long it is measured, if not as long as the others
    std::vector<double> cpu_per_s, fps, shown;  // shown: frames that reached the screen, per second
    std::vector<double> layer;                   // the UI's kept layer drawn, per second
};

// Plays `seconds` at the runtime's own pacing; the CPU seconds of every thread per second of play.
bool run_paced(engine::render::WindowRuntime& rt, BareFrame& bare, PacedScene& p, double seconds, const std::string& dir,
               std::string& err) {
    auto measure = [&](const std::function<void(double)>& frame) {
        const double cpu0 = cpu_now_ms();
        const auto t0 = Clock::now();
        const std::uint64_t shown0 = rt.frames_presented(), layer0 = rt.kept_layer_redraws();
        int n = 0;
        rt.frame_time();
        const double length = p.seconds > 0 ? p.seconds : seconds;
        while (std::chrono::duration<double>(Clock::now() - t0).count() < length) {
            frame(rt.frame_time());
            ++n;
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        p.cpu_per_s.push_back((cpu_now_ms() - cpu0) * 1e-3 / wall);
        p.fps.push_back(n / wall);
        p.shown.push_back(static_cast<double>(rt.frames_presented() - shown0) / wall);
        p.layer.push_back(static_cast<double>(rt.kept_layer_redraws() - layer0) / wall);
    };
    if (p.scene.empty()) {
        const glm::ivec2 px = rt.drawable_size();
        int i = 0;
        measure([&](double) {
            rt.pump_events();
            bare.draw(px.x, px.y, i++);
            rt.present_own_frame();
        });
        return true;
    }
    engine::Engine e;
    if (p.level > 0) Preferences::Instance()->Level(p.level);
    if (!e.load_build_order_file(dir + "/build.json", err) || !e.load_scene_now(p.scene, &err)) return false;
    rt.attach(e);
    if (p.pilot) e.subsystem<Autopilot>().engage();
    auto frame = [&](double dt) {
        rt.pump_events();
        e.step(dt);
        rt.present();
    };
    rt.frame_time();
    for (double t = 0; t < p.settle;) {
        const double dt = rt.frame_time();
        frame(dt);
        t += dt;
        // A level starts behind its briefing; the player closes it.
        if (p.level > 0 && !p.pilot && t > 1.0 && t - dt <= 1.0) engine::press_button("Canvas/pnMission/Card/btnClose");
        if (p.pause && t > p.settle - 0.5 && t - dt <= p.settle - 0.5) engine::player_devices().key_down("P");
        if (p.pause && t > p.settle - 0.4 && t - dt <= p.settle - 0.4) engine::player_devices().key_up("P");
    }
    measure(frame);
    rt.detach();
    return true;
}

void paced_table(engine::render::WindowRuntime& rt, BareFrame& bare, int rounds, double seconds, const std::string& game,
                 const std::string& only) {
    auto scene = [](std::string name, std::string file, int level, double settle, bool pilot, bool pause) {
        PacedScene p;
        p.name = std::move(name);
        p.scene = std::move(file);
        p.level = level;
        p.settle = settle;
        p.pilot = pilot;
        p.pause = pause;
        return p;
    };
    std::vector<PacedScene> scenes = {
        scene("bare frame (cube + ImGui window)", "", 0, 0, false, false),
        scene("settled main menu", "MainMenu", 0, 5, false, false),
        scene("menu visit (10 s from its start)", "MainMenu", 0, 0, false, false),
        scene("pause panel", "GamePlay", 1, 3, false, true),
        scene("level 1 in flight", "GamePlay", 1, 4, true, false),
        scene("level 12", "GamePlay", 12, 4, true, false),
    };
    scenes[2].seconds = 10;
    if (!only.empty())
        scenes.erase(std::remove_if(scenes.begin() + 1, scenes.end(),
                                    [&](const PacedScene& sc) { return ("," + only + ",").find("," + sc.name + ",") == std::string::npos; }),
                     scenes.end());
    engine::Settings paced = engine::live_settings();
    paced.window.vsync = true;
    engine::apply_settings(paced);
    std::string err;
    for (int r = 0; r < rounds; ++r)
        for (PacedScene& p : scenes)
            if (!run_paced(rt, bare, p, seconds, game, err)) {
                std::fprintf(stderr, "%s: %s\n", p.name.c_str(), err.c_str());
                return;
            }
    std::printf("\npaced at 60 fps, %d rounds x %.0f s per scene, interleaved\n", rounds, seconds);
    std::printf("%-34s %7s %7s %7s %14s %9s %16s\n", "scene", "fps", "shown", "layer", "CPU s per s", "ratio", "ratio range");
    const double bare_cpu = median(scenes[0].cpu_per_s);
    for (const PacedScene& p : scenes) {
        const double cpu = median(p.cpu_per_s);
        // Each round against the bare frame of the same round.
        std::vector<double> ratios;
        for (size_t i = 0; i < p.cpu_per_s.size(); ++i) ratios.push_back(p.cpu_per_s[i] / scenes[0].cpu_per_s[i]);
        std::printf("%-34s %7.1f %7.1f %7.1f %14.3f %8.2fx %7.2f-%.2fx\n", p.name.c_str(), median(p.fps), median(p.shown),
                    median(p.layer), cpu, cpu / bare_cpu,
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    }
    engine::Settings back = engine::live_settings();
    back.window.vsync = false;
    engine::apply_settings(back);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, frames = 120;
    double paced_seconds = 5;
    bool paced_only = false;
    bool whole_ui = false;  // the UI drawn whole every frame, no kept layer
    std::string only;  // names of the scenes to run (with the bare frame), comma-separated
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--paced-only")) paced_only = true;
        else if (!std::strcmp(argv[i], "--whole-ui")) whole_ui = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--paced-only") || !std::strcmp(argv[i], "--whole-ui")) {
            --i;
            continue;
        }
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--paced")) paced_seconds = std::max(0.0, std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--frames")) frames = std::max(10, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--only")) only = argv[i + 1];
    }
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "no display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"\n");
        return 2;
    }
    engine::debug_log().set_capture(false);
    engine::set_prefs(std::make_unique<engine::MemoryPrefStore>());
    engine::set_platform(nullptr);
    engine::Settings settings;
    settings.window.vsync = false;
    engine::live_settings() = settings;
    engine::render::RuntimeConfig cfg;
    cfg.sound = false;
    cfg.keep_ui_layer = !whole_ui;
    std::string err;
    auto rt = engine::render::WindowRuntime::open(cfg, settings, err);
    if (!rt) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    int code = 0;
    {
        BareFrame bare;
        if (!bare.init()) {
            std::fprintf(stderr, "the bare frame's shaders or ImGui backend did not start\n");
            return 1;
        }
        const std::string game = std::string(SKYRUN_SOURCE_DIR) + "/scenes";
        const std::string demo = std::string(SKYRUN_SOURCE_DIR) + "/tests/render/scenes";
        auto scene = [](std::string name, std::string dir, std::string file, int level) {
            Scene s;
            s.name = std::move(name);
            s.dir = std::move(dir);
            s.scene = std::move(file);
            s.level = level;
            return s;
        };
        std::vector<Scene> scenes = {
            scene("bare frame (cube + ImGui window)", "", "", 0),
            scene("level 1", game, "GamePlay", 1),
            scene("level 9", game, "GamePlay", 9),
            scene("level 12", game, "GamePlay", 12),
            scene("busy flying scene", demo, "RenderDemo", 0),
            scene("main menu", game, "MainMenu", 0),
        };
        if (!only.empty())
            scenes.erase(std::remove_if(scenes.begin() + 1, scenes.end(),
                                        [&](const Scene& sc) { return ("," + only + ",").find("," + sc.name + ",") == std::string::npos; }),
                         scenes.end());
        for (int r = 0; r < rounds && !code && !paced_only; ++r)
            for (Scene& s : scenes)
                if (!run_turn(*rt, bare, s, frames, err)) {
                    std::fprintf(stderr, "%s: %s\n", s.name.c_str(), err.c_str());
                    code = 1;
                    break;
                }
        if (!code && paced_only) paced_table(*rt, bare, rounds, paced_seconds, game, only);
        else if (!code) {
            const glm::ivec2 px = rt->drawable_size();
            const double anchor = median(scenes[0].ms);
            std::printf("%d rounds x %d frames per scene, interleaved, %dx%d\n", rounds, frames, px.x, px.y);
            const double anchor_cpu = scenes[0].cpu_ms / static_cast<double>(scenes[0].ms.size());
            // CPU: all threads' time per frame (the driver shades on several), less upset by a
            // loaded machine than the wall clock.
            std::printf("%-34s %8s %8s %8s %7s %8s %7s %6s %9s %8s %8s %7s %7s\n", "scene", "min ms", "median", "p99", "ratio", "cpu ms",
                        "ratio", "calls", "triangles", "ui area", "ui verts", "issue", "finish");
            for (const Scene& s : scenes) {
                const double cpu = s.cpu_ms / static_cast<double>(s.ms.size());
                std::printf("%-34s %8.2f %8.2f %8.2f %6.2fx %8.2f %6.2fx %6d %9d %8.2f %8d %7.2f %7.2f\n", s.name.c_str(),
                            *std::min_element(s.ms.begin(), s.ms.end()), median(s.ms), percentile(s.ms, 0.99),
                            median(s.ms) / anchor, cpu, cpu / anchor_cpu, s.stats.draw_calls, s.stats.triangles,
                            s.ui_screens, s.ui_vertices, median(s.issue_ms), median(s.finish_ms));
            }
            if (paced_seconds > 0) paced_table(*rt, bare, rounds, paced_seconds, game, only);
        }
    }
    rt.reset();
    return code;
}
