#include "engine/render/runtime.h"
#include "engine/render/window_icon.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/bindings.h"
#include "engine/platform/live_settings.h"
#include "engine/input/on_screen_controls.h"
#include "engine/input/player_devices.h"
#include "engine/ui/ui_pointer.h"
#include "engine/input/input.h"
#include "engine/platform/notices.h"
#include "engine/platform/platform.h"
#include "engine/render/ad_overlay.h"
#include "engine/render/picture_hash.h"
#include "engine/render/sound_output.h"
#include "engine/render/ui_gl.h"
#include "engine/render/ui_painter.h"

namespace engine::render {

namespace {

constexpr int kMousePointer = -1;
using Clock = std::chrono::steady_clock;

// The window's own sizes, as SDL has them now (it updates them as the window's events come in).
class SdlWindowSize : public WindowSizeSource {
public:
    explicit SdlWindowSize(SDL_Window* w) : window_(w) {}
    vec2 window_size() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    // Counted in pixels, not window units; on a high-DPI display the two sizes differ, which is
    // why both are kept apart.
    glm::ivec2 drawable_size() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {w, h};
    }

private:
    // Borrowed: the Impl creates and destroys the window.
    SDL_Window* window_;
};

// The engine's side of the runtime: input in the input phase, sound after the late hooks,
// drawing in the draw phase.
class WindowSubsystem : public Subsystem {
public:
    // Null before attach and after detach; the phases then do nothing, so the subsystem can stay
    // in the engine without a runtime.
    WindowRuntime::Impl* rt = nullptr;
    void input_phase() override;
    void late_phase() override;
    void draw_phase() override;
};

}  // namespace

struct WindowRuntime::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::shared_ptr<const WindowSizeSource> sizes;  // read every time, never kept
    bool imgui_sdl = false;
    Settings settings;
    std::unique_ptr<SceneRenderer> scene = std::make_unique<SceneRenderer>();
    UiPainter painter;
    std::unique_ptr<UiGl> ui_gl = std::make_unique<UiGl>();
    // False means the key bindings still have to be handed to the devices, which the next
    // apply_input does. Both attach and a settings change clear it.
    bool devices_ready = false;
    std::unique_ptr<SoundOutput> sound;
    Engine* engine = nullptr;
    WindowSubsystem* subsystem = nullptr;

    std::vector<SDL_Event> pending;              // applied in the input phase, in order
    // Keyed by SDL's instance id, which is also what a removal event carries. Each entry is an
    // open handle, closed on removal or in the destructor.
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    // From SDL's finger id to the pointer id given to the devices. Each touch gets a fresh number
    // from next_finger, so a finger id that SDL uses again still counts as a new pointer.
    std::map<SDL_FingerID, int> fingers;
    int next_finger = 1;

    bool focused = true;
    // Set when focus is lost and carried out by the next apply_input, since the devices take
    // pointer changes in the input phase.
    bool cancel_pointers = false;
    bool replaying = false;
    // One below the system setting, so that even a first request for the system setting counts as
    // a change in pump_events.
    int sleep_timeout = kScreenSleepSystemSetting - 1;

    const Scene* indicator_scene = nullptr;  // where the running activity indicator was first seen
    // Kept beside the pointer because a new scene may be allocated at the address of the old one;
    // the name then still tells them apart.
    std::string indicator_scene_name;

    // A frame is drawn and shown only when its picture differs from the one on screen, or
    // something the picture cannot tell (a key, the window shown again) asks for one.
    bool draw_every_frame = false;
    bool keep_ui_layer = true;
    bool must_draw = true;
    bool frame_drawn = false;   // the draw phase drew; present() shows it
    std::uint64_t shown_scene = 0, shown_ui = 0;
    std::uint64_t presented = 0;
    bool say_first_frame = false;  // $SKYRUN_SAY_FIRST_FRAME

    // The UI's kept layer: what each item drew lately, and the layer as last drawn.
    struct ItemSeen {
        std::uint64_t hash = 0, changed = 0, seen = 0;
    };
    std::unordered_map<const void*, ItemSeen> items_seen;
    std::uint64_t ui_frame = 0;
    std::uint64_t layer_picture = 0;
    bool layer_drawn = false;
    std::uint64_t layer_redraws = 0;
    std::vector<UiMark> marks;
    void track_ui_items(const ImDrawList* dl);
    void draw_ui(const ImDrawData* d, const ImDrawList* dl);

    Uint64 last_counter = 0;
    Clock::time_point next_frame = Clock::now();  // when present() lets the next frame begin
    double refresh = 60;
    bool vsync = false;

    // Zero while no applier is registered, as when open gives up early.
    int applier = 0;

    void apply(const Settings& next);

    ~Impl() {
        // Goes first, so that a settings change can no longer reach an Impl that is being taken
        // apart.
        if (applier) remove_settings_applier(applier);
        // GL objects go while their context is still current.
        scene.reset();
        painter.release_textures();
        ui_gl.reset();
        // The backend is shut down before the ImGui context it keeps its data in, and only if it
        // started.
        if (imgui_sdl) ImGui_ImplSDL2_Shutdown();
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
        sound.reset();
        set_audio_backend(nullptr);
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        // Balances the SDL_InitSubSystem call in open, which creates the runtime only after that
        // call has succeeded.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    }

    vec2 window_size() const { return sizes->window_size(); }
    glm::ivec2 drawable_size() const { return sizes->drawable_size(); }
    // The stored pointer is compared with the current engine and not followed, so the test also
    // works after the engine has been destroyed.
    bool engine_alive() const { return engine && Engine::exists() && &Engine::current() == engine; }

    // The window changed size (a resize, fullscreen on or off): the keyboard's focus moves on
    // the new layout from now, not from the next input phase.
    void size_changed() {
        if (engine_alive() && !replaying) player_devices().set_view_size(window_size());
    }

    void pause_for_focus() {
        // Let go of what the player held; the releases fire in the next input phase.
        cancel_pointers = true;
        if (engine_alive() && !replaying) player_devices().focus_lost(settings.window.pause_when_unfocused);
    }

    void resume_from_focus() {
        if (engine_alive() && !replaying) player_devices().focus_regained();
    }

    void apply_input();
    void draw(bool force);
    void settle_activity_indicator();
};

// A change from the Settings screen: the window, the sound and the devices follow at once.
void WindowRuntime::Impl::apply(const Settings& next) {
    const Settings before = settings;
    settings = next;
    if (sound) sound->set_volumes(next.audio);
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (next.window.fullscreen != before.window.fullscreen && next.window.fullscreen != full) {
        SDL_SetWindowFullscreen(window, next.window.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        size_changed();
    }
    if (next.window.vsync != vsync) {
        vsync = next.window.vsync;
        if (vsync) {
            if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
        } else {
            SDL_GL_SetSwapInterval(0);
        }
    }
    // Unfocused pauses follow the flag from the next focus change on.
    if (!next.window.pause_when_unfocused && engine_alive() && !replaying) player_devices().resume_after_focus();
    devices_ready = false;
}

// --- input ---------------------------------------------------------------------------------------

namespace {

// Gives an empty name for a key that has none, and the callers then ignore the key.
std::string key_name_of(SDL_Keycode k) { return canonical_key_name(SDL_GetKeyName(k)); }

}  // namespace

void WindowRuntime::Impl::apply_input() {
    const vec2 win = window_size();
    PlayerDevices& devices = player_devices();
    if (!devices_ready) {
        // A replay keeps the bindings and prompts it was recorded with.
        if (!replaying) {
            devices.set_bindings(settings.bindings);
            devices.set_prompt_choice(settings.prompts);
        }
        devices_ready = true;
    }
    devices.set_follow_focus(true);
    // A replay plays its recorded input; this window's keys, pointers and pads do nothing.
    if (replaying) {
        pending.clear();
        cancel_pointers = false;
        fingers.clear();
        return;
    }
    // First, so pointers land on this frame's layout.
    devices.set_view_size(win);
    if (cancel_pointers) {
        devices.cancel_pointers();
        fingers.clear();
        cancel_pointers = false;
    }
    // Pointer motion is only needed where it ends up; drags read the latest place.
    std::map<int, vec2> moved;
    auto flush_moves = [&] {
        for (auto& [id, p] : moved) devices.pointer_move(id, p);
        moved.clear();
    };
    for (const SDL_Event& ev : pending) {
        switch (ev.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                flush_moves();
                devices.pointer_down(kMousePointer, {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                flush_moves();
                devices.pointer_up(kMousePointer, {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                moved[kMousePointer] = {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)};
                break;
            case SDL_FINGERDOWN: {
                flush_moves();
                const int id = next_finger++;
                fingers[ev.tfinger.fingerId] = id;
                devices.pointer_down(id, {ev.tfinger.x * win.x, ev.tfinger.y * win.y});
                break;
            }
            case SDL_FINGERMOTION: {
                auto it = fingers.find(ev.tfinger.fingerId);
                if (it != fingers.end()) moved[it->second] = {ev.tfinger.x * win.x, ev.tfinger.y * win.y};
                break;
            }
            case SDL_FINGERUP: {
                flush_moves();
                auto it = fingers.find(ev.tfinger.fingerId);
                if (it == fingers.end()) break;
                devices.pointer_up(it->second, {ev.tfinger.x * win.x, ev.tfinger.y * win.y});
                fingers.erase(it);
                break;
            }
            case SDL_KEYDOWN: {
                if (ev.key.repeat) break;
                const std::string n = key_name_of(ev.key.keysym.sym);
                if (!n.empty()) devices.key_down(n);
                break;
            }
            case SDL_KEYUP: {
                const std::string n = key_name_of(ev.key.keysym.sym);
                if (!n.empty()) devices.key_up(n);
                break;
            }
            default: break;
        }
    }
    flush_moves();
    pending.clear();

    // Game controllers: their state this frame; the devices read it after the script's steps.
    std::vector<PadState> states;
    for (auto& [id, pad] : pads) {
        PadState st;
        for (auto name : known_pad_buttons()) {
            const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(std::string(name).c_str());
            if (b != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(pad, b)) st.buttons[std::string(name)] = true;
        }
        for (auto name : known_pad_axes()) {
            const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(std::string(name).c_str());
            if (a == SDL_CONTROLLER_AXIS_INVALID) continue;
            const float v = std::clamp(SDL_GameControllerGetAxis(pad, a) / 32767.0f, -1.0f, 1.0f);
            if (v != 0) st.axes[std::string(name)] = v;
        }
        states.push_back(std::move(st));
    }
    devices.set_pads(std::move(states));
}

// --- drawing -------------------------------------------------------------------------------------

// The front end starts the indicator for a scene load and never stops it, as a phone hides
// its own once the load is through; here it goes once another scene is up.
void WindowRuntime::Impl::settle_activity_indicator() {
    Platform& p = platform();
    if (!engine || !p.activity_indicator_running()) {
        // Forgotten once the indicator stops, so that its next run records the scene it starts in
        // afresh.
        indicator_scene = nullptr;
        return;
    }
    const Scene* now = &engine->active_scene();
    // The first frame that sees the indicator running only remembers the scene; later frames
    // compare against it.
    if (!indicator_scene) {
        indicator_scene = now;
        indicator_scene_name = now->name();
    } else if (now != indicator_scene || now->name() != indicator_scene_name) {
        p.stop_activity_indicator();
        indicator_scene = nullptr;
    }
}

namespace {

// Everything ImGui is about to draw: vertices, indices, clip rectangles, textures.
std::uint64_t ui_picture(const ImDrawData* d) {
    PictureHash hash;
    if (!d) return hash.h;
    hash.add(&d->DisplaySize, sizeof d->DisplaySize);
    hash.add(&d->FramebufferScale, sizeof d->FramebufferScale);
    for (int l = 0; l < d->CmdListsCount; ++l) {
        const ImDrawList* dl = d->CmdLists[l];
        hash.add(dl->VtxBuffer.Data, static_cast<size_t>(dl->VtxBuffer.Size) * sizeof(ImDrawVert));
        hash.add(dl->IdxBuffer.Data, static_cast<size_t>(dl->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : dl->CmdBuffer) {
            hash.add(&c.ClipRect, sizeof c.ClipRect);
            hash.mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(c.TextureId)));
            hash.mix(static_cast<std::uint64_t>(c.VtxOffset) << 32 | c.IdxOffset);
            hash.mix(c.ElemCount);
        }
    }
    return hash.h;
}

}  // namespace

void WindowRuntime::Impl::draw(bool force) {
    // Both sizes once, now: the 3D view, the UI and ImGui's own idea of the screen all follow
    // what the window is this frame.
    const vec2 win = window_size();
    const glm::ivec2 px = drawable_size();
    frame_drawn = false;
    const std::uint64_t scene_picture = engine ? scene->prepare(px.x, px.y) : 0;
    bool drawing = force || draw_every_frame || must_draw || scene_picture != shown_scene;
    auto issue_scene = [&] {
        if (engine) {
            scene->issue();
            // The software renderer shades what it holds only when flushed: handed over now,
            // the 3D view is shaded on its threads while the UI is built and issued here.
            if (scene->stats().draw_calls > 0) glFlush();
        } else {
            glViewport(0, 0, px.x, px.y);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    };
    if (drawing) issue_scene();

    ImGui_ImplSDL2_NewFrame();
    if (win.x > 0 && win.y > 0 && px.x > 0 && px.y > 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(win.x, win.y);
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(px.x) / win.x, static_cast<float>(px.y) / win.y);
    }
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    settle_activity_indicator();
    marks.clear();
    marks.push_back({nullptr, dl->IdxBuffer.Size, dl->VtxBuffer.Size});
    if (engine) {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        const bool mouse_in = (SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_FOCUS) != 0;
        // The map sits under the canvases, so panels cover it.
        painter.paint_mini_map(dl, win, &marks);
        // Where Enter would press; not over an advert, which takes the keys while up.
        const Component* focused = key_overlay_up() ? nullptr : player_devices().focus().focused();
        painter.paint(dl, win, player_devices().pointers(), {static_cast<float>(mx), static_cast<float>(my)}, mouse_in, focused,
                      &marks);
        painter.paint_activity_indicator(dl, win, engine->time().unscaled_now);
        paint_ad_overlay(dl, painter.fonts(), win, engine->time().unscaled_now);
        // Over everything, adverts too: the player sees why nothing moves.
        if (player_devices().paused_by_focus()) painter.paint_focus_pause(dl, win);
        // Over that too: progress that could not be saved must not go unseen.
        if (const Notice* n = notices().showing(engine->time().unscaled_now)) painter.paint_notice(dl, win, n->text);
    }
    ImGui::Render();
    track_ui_items(dl);
    PictureHash ui;
    ui.mix(ui_picture(ImGui::GetDrawData()));
    ui.mix(painter.pictures_uploaded());
    ui.mix(static_cast<std::uint64_t>(px.x) << 32 | static_cast<std::uint32_t>(px.y));
    // The same picture as the one on screen: the window keeps it.
    if (!drawing && ui.h == shown_ui) return;
    if (!drawing) issue_scene();
    draw_ui(ImGui::GetDrawData(), dl);
    shown_scene = scene_picture;
    shown_ui = ui.h;
    must_draw = false;
    frame_drawn = true;
}

namespace {

// An item whose drawing stayed the same this many frames goes into the kept layer.
constexpr std::uint64_t kSettledFrames = 30;
// The kept layer is pasted back in squares of this many pixels.
constexpr int kPasteCell = 16;

struct Piece {
    const void* item;
    int idx_first, idx_end, vtx_first, vtx_end;
};

std::vector<Piece> pieces_of(const std::vector<UiMark>& marks, const ImDrawList* dl) {
    std::vector<Piece> out;
    for (size_t i = 0; i < marks.size(); ++i) {
        const int idx_end = i + 1 < marks.size() ? marks[i + 1].idx : dl->IdxBuffer.Size;
        const int vtx_end = i + 1 < marks.size() ? marks[i + 1].vtx : dl->VtxBuffer.Size;
        if (idx_end > marks[i].idx) out.push_back({marks[i].item, marks[i].idx, idx_end, marks[i].vtx, vtx_end});
    }
    return out;
}

}  // namespace

// What each item drew this frame, against what it drew before: one that changed lately is
// drawn live, one that has not goes into the kept layer.
void WindowRuntime::Impl::track_ui_items(const ImDrawList* dl) {
    ++ui_frame;
    if (!dl) return;
    const std::vector<Piece> pieces = pieces_of(marks, dl);
    int cmd = 0;
    for (const Piece& p : pieces) {
        if (!p.item) continue;
        PictureHash h;
        h.add(dl->VtxBuffer.Data + p.vtx_first, static_cast<size_t>(p.vtx_end - p.vtx_first) * sizeof(ImDrawVert));
        h.mix(static_cast<std::uint64_t>(p.idx_end - p.idx_first));
        // The textures and clips its triangles are drawn with.
        while (cmd < dl->CmdBuffer.Size &&
               static_cast<int>(dl->CmdBuffer[cmd].IdxOffset + dl->CmdBuffer[cmd].ElemCount) <= p.idx_first)
            ++cmd;
        for (int c = cmd; c < dl->CmdBuffer.Size && static_cast<int>(dl->CmdBuffer[c].IdxOffset) < p.idx_end; ++c) {
            h.mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(dl->CmdBuffer[c].TextureId)));
            h.add(&dl->CmdBuffer[c].ClipRect, sizeof(ImVec4));
        }
        ItemSeen& seen = items_seen[p.item];
        if (seen.seen == 0 || seen.hash != h.h) {
            seen.hash = h.h;
            seen.changed = ui_frame;
        }
        seen.seen = ui_frame;
    }
    if (ui_frame % 600 == 0)
        for (auto it = items_seen.begin(); it != items_seen.end();)
            it = it->second.seen + 600 < ui_frame ? items_seen.erase(it) : std::next(it);
}

// The UI over the 3D view: items that have settled from the kept layer (drawn into it again
// only when it changes), the rest live over it, in as few pixels as they cover.
void WindowRuntime::Impl::draw_ui(const ImDrawData* d, const ImDrawList* dl) {
    int bg = -1;
    for (int n = 0; d && n < d->CmdListsCount; ++n)
        if (d->CmdLists[n] == dl) bg = n;
    if (!keep_ui_layer || bg < 0) {
        ui_gl->draw(d);
        return;
    }
    const ImVec2 scale = d->FramebufferScale;
    const int fb_w = static_cast<int>(d->DisplaySize.x * scale.x), fb_h = static_cast<int>(d->DisplaySize.y * scale.y);
    std::vector<UiSpan> kept, live;
    std::vector<ImVec4> kept_boxes, live_boxes;
    PictureHash layer;
    layer.mix(static_cast<std::uint64_t>(fb_w) << 32 | static_cast<std::uint32_t>(fb_h));
    for (const Piece& p : pieces_of(marks, dl)) {
        // Where it can draw: its triangles' bounds, within the clip of each command.
        ImVec4 box(1e9f, 1e9f, -1e9f, -1e9f);
        for (const ImDrawCmd& c : dl->CmdBuffer) {
            const int lo = std::max(p.idx_first, static_cast<int>(c.IdxOffset));
            const int hi = std::min(p.idx_end, static_cast<int>(c.IdxOffset + c.ElemCount));
            if (lo >= hi || c.UserCallback) continue;
            ImVec4 part(1e9f, 1e9f, -1e9f, -1e9f);
            for (int i = lo; i < hi; ++i) {
                const ImVec2 q = dl->VtxBuffer[static_cast<int>(dl->IdxBuffer[i] + c.VtxOffset)].pos;
                part = ImVec4(std::min(part.x, q.x), std::min(part.y, q.y), std::max(part.z, q.x), std::max(part.w, q.y));
            }
            part = ImVec4(std::max(part.x, c.ClipRect.x), std::max(part.y, c.ClipRect.y), std::min(part.z, c.ClipRect.z),
                          std::min(part.w, c.ClipRect.w));
            if (part.x >= part.z || part.y >= part.w) continue;
            box = ImVec4(std::min(box.x, part.x), std::min(box.y, part.y), std::max(box.z, part.z), std::max(box.w, part.w));
        }
        if (box.x >= box.z) continue;  // nothing of it shows
        box = ImVec4(box.x - 1, box.y - 1, box.z + 1, box.w + 1);
        bool is_live = true;
        if (p.item) {
            const ItemSeen& seen = items_seen[p.item];
            is_live = ui_frame - seen.changed < kSettledFrames;
            // Under something live drawn before it, it must stay above that: live too.
            for (const ImVec4& l : live_boxes)
                if (!is_live && box.x < l.z && l.x < box.z && box.y < l.w && l.y < box.w) is_live = true;
            if (!is_live) {
                layer.mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p.item)));
                layer.mix(seen.hash);
            }
        }
        const UiSpan span{bg, static_cast<unsigned>(p.idx_first), static_cast<unsigned>(p.idx_end)};
        if (is_live) {
            live.push_back(span);
            live_boxes.push_back(box);
        } else {
            kept.push_back(span);
            kept_boxes.push_back(box);
        }
    }
    if (kept.empty() || fb_w <= 0 || fb_h <= 0) {
        ui_gl->draw(d);
        return;
    }
    if (!layer_drawn || layer.h != layer_picture) {
        ui_gl->begin_layer(fb_w, fb_h);
        ui_gl->draw(d, &kept);
        ui_gl->end_layer();
        layer_picture = layer.h;
        layer_drawn = true;
        ++layer_redraws;
    }
    // The squares the kept items touch, joined along each row.
    const int cols = (fb_w + kPasteCell - 1) / kPasteCell, rows = (fb_h + kPasteCell - 1) / kPasteCell;
    std::vector<unsigned char> cells(static_cast<size_t>(cols) * rows, 0);
    for (const ImVec4& b : kept_boxes) {
        const int x0 = std::clamp(static_cast<int>(std::floor(b.x * scale.x)) / kPasteCell, 0, cols - 1);
        const int x1 = std::clamp(static_cast<int>(std::ceil(b.z * scale.x)) / kPasteCell, 0, cols - 1);
        const int y0 = std::clamp(static_cast<int>(std::floor(b.y * scale.y)) / kPasteCell, 0, rows - 1);
        const int y1 = std::clamp(static_cast<int>(std::ceil(b.w * scale.y)) / kPasteCell, 0, rows - 1);
        if (b.z < 0 || b.w < 0 || b.x * scale.x > fb_w || b.y * scale.y > fb_h) continue;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells[static_cast<size_t>(y) * cols + x] = 1;
    }
    std::vector<std::array<int, 4>> rects;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols;) {
            if (!cells[static_cast<size_t>(y) * cols + x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < cols && cells[static_cast<size_t>(y) * cols + end]) ++end;
            rects.push_back({x * kPasteCell, y * kPasteCell, std::min(end * kPasteCell, fb_w), std::min((y + 1) * kPasteCell, fb_h)});
            x = end;
        }
    ui_gl->paste_layer(rects, fb_w, fb_h);
    // Then what is live, and every other list whole.
    for (int n = 0; n < d->CmdListsCount; ++n)
        if (n != bg) live.push_back({n, 0, static_cast<unsigned>(d->CmdLists[n]->IdxBuffer.Size)});
    std::sort(live.begin(), live.end(), [](const UiSpan& a, const UiSpan& b) { return a.list != b.list ? a.list < b.list : a.first < b.first; });
    ui_gl->draw(d, &live);
}

namespace {

void WindowSubsystem::input_phase() {
    if (rt) rt->apply_input();
}

void WindowSubsystem::late_phase() {
    if (rt && rt->sound) rt->sound->update();
}

void WindowSubsystem::draw_phase() {
    if (rt) rt->draw(false);
}

}  // namespace

// --- the runtime ---------------------------------------------------------------------------------

WindowRuntime::WindowRuntime() : impl_(std::make_unique<Impl>()) {}
WindowRuntime::~WindowRuntime() {
    // Clears the subsystem's pointer to the Impl before the Impl is destroyed.
    detach();
}

std::unique_ptr<WindowRuntime> WindowRuntime::open(const RuntimeConfig& config, const Settings& settings,
                                                   std::string& error) {
    // Touches are pointers of their own; they must not also move the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL's video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<WindowRuntime> rt(new WindowRuntime());
    Impl& s = *rt->impl_;
    s.settings = settings;
    s.draw_every_frame = config.draw_every_frame;
    s.keep_ui_layer = config.keep_ui_layer && !config.draw_every_frame;
    if (const char* say = std::getenv("SKYRUN_SAY_FIRST_FRAME")) s.say_first_frame = *say != 0;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (settings.window.fullscreen && !config.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                settings.window.width, settings.window.height, flags);
    if (!s.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(s.window, 320, 200);
    {
        // The game's own picture in the title bar and the task bar; SDL keeps a copy.
        constexpr int kIcon = 64;
        std::vector<std::uint8_t> icon = window_icon_pixels(kIcon);
        if (SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), kIcon, kIcon, 32, kIcon * 4,
                                                                  SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(s.window, pic);
            SDL_FreeSurface(pic);
        }
    }
    s.sizes = std::make_shared<SdlWindowSize>(s.window);
    s.gl = SDL_GL_CreateContext(s.window);
    if (!s.gl) {
        error = std::string("cannot get OpenGL 3.3 (core profile): ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(s.window, s.gl);
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    // Adaptive vsync where offered (a late frame tears rather than stalls), else plain vsync.
    s.vsync = settings.window.vsync;
    if (s.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(s.window, &mode) == 0 && mode.refresh_rate > 0) s.refresh = mode.refresh_rate;

    if (!s.scene->init(error)) {
        error = "cannot build the renderer's shaders: " + error;
        return nullptr;
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    s.painter.init();
    s.imgui_sdl = ImGui_ImplSDL2_InitForOpenGL(s.window, s.gl);
    if (!s.imgui_sdl) {
        error = "cannot start Dear ImGui's SDL2 backend";
        return nullptr;
    }
    if (!s.ui_gl->init(error)) {
        error = "cannot build the UI's shaders: " + error;
        return nullptr;
    }

    if (config.sound) {
        s.sound = SoundOutput::open(settings.audio);
        if (s.sound) {
            if (!config.sounds_dir.empty()) {
                const int n = s.sound->load_clips(config.sounds_dir);
                log("audio: " + std::to_string(n) + " sound clips from " + config.sounds_dir);
            } else {
                log_error("audio: no sound clips found (assets/sounds); the game plays silently");
            }
            set_audio_backend(s.sound.get());
        }
    }
    Impl* impl = &s;
    s.applier = add_settings_applier([impl](const Settings& next) { impl->apply(next); });
    s.last_counter = SDL_GetPerformanceCounter();
    s.next_frame = Clock::now();
    s.focused = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return rt;
}

void WindowRuntime::attach(Engine& e) {
    Impl& s = *impl_;
    s.engine = &e;
    s.devices_ready = false;
    s.must_draw = true;
    s.subsystem = &e.subsystem<WindowSubsystem>();
    s.subsystem->rt = &s;
}

void WindowRuntime::detach() {
    Impl& s = *impl_;
    // Only an engine that is still there is told; its subsystem goes with it.
    const bool alive = s.engine_alive();
    if (alive && s.subsystem) s.subsystem->rt = nullptr;
    if (alive && !s.replaying) player_devices().resume_after_focus();
    s.subsystem = nullptr;
    s.engine = nullptr;
}

bool WindowRuntime::pump_events() {
    Impl& s = *impl_;
    SDL_Event ev;
    bool open = true;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                // Shown again, uncovered, resized, refocused: what is on screen may be gone.
                s.must_draw = true;
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    s.focused = false;
                    s.pending.clear();
                    s.pause_for_focus();
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    s.focused = true;
                    s.resume_from_focus();
                } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) {
                    s.size_changed();
                } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                    open = false;
                }
                break;
            case SDL_KEYDOWN:
                s.must_draw = true;
                if (ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) {
                    const bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
                    if (SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
                        fullscreen_changed(!full);  // the Settings screen's Fullscreen follows
                    // Some window managers say the new size later; its event re-reads it then.
                    s.size_changed();
                }
                s.pending.push_back(ev);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
                    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    if (s.pads.count(id)) SDL_GameControllerClose(pad);
                    else {
                        s.pads[id] = pad;
                        log(std::string("input: game controller \"") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?") +
                            "\" connected");
                    }
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = s.pads.find(ev.cdevice.which); it != s.pads.end()) {
                    SDL_GameControllerClose(it->second);
                    s.pads.erase(it);
                    log("input: game controller disconnected");
                }
                break;
            case SDL_KEYUP:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                if (ev.type != SDL_MOUSEMOTION && ev.type != SDL_FINGERMOTION) s.must_draw = true;
                // While unfocused (and paused) the game takes no input.
                if (s.focused || ev.type == SDL_KEYUP || !s.settings.window.pause_when_unfocused) s.pending.push_back(ev);
                break;
            default: break;
        }
    }
    // Keep the screen awake when the game asks to.
    const int want = platform().screen_sleep_timeout();
    if (want != s.sleep_timeout) {
        s.sleep_timeout = want;
        if (want == kScreenNeverSleep) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
    return open;
}

double WindowRuntime::frame_time() {
    Impl& s = *impl_;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - s.last_counter) / static_cast<double>(SDL_GetPerformanceFrequency());
    s.last_counter = now;
    // The caller gets a step above zero even if the counter has not moved between two calls.
    return dt > 0 ? dt : 1.0 / 60.0;
}

void WindowRuntime::present() {
    Impl& s = *impl_;
    if (s.frame_drawn) {
        SDL_GL_SwapWindow(s.window);
        ++s.presented;
        s.frame_drawn = false;
        // For the start-up benchmark, which times the game from its start to this line.
        if (s.presented == 1 && s.say_first_frame) {
            std::fputs("first frame shown\n", stderr);
            std::fflush(stderr);
        }
    }
    // One frame in `period` seconds: the display's refresh with vsync, the cap if it is
    // slower; neither, and frames follow each other as fast as they come.
    double period = s.vsync ? 1.0 / s.refresh : 0.0;
    if (s.settings.window.frame_cap > 0) period = std::max(period, 1.0 / s.settings.window.frame_cap);
    const Clock::time_point now = Clock::now();
    if (period <= 0) {
        s.next_frame = now;
        return;
    }
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    // Deadlines a whole period apart, slept to (not whole milliseconds from now), so the
    // rate is the period's to the microsecond; a driver that waits for the display itself
    // leaves little or nothing to sleep; a frame late by more than a period does not make
    // the next ones hurry.
    s.next_frame += step;
    if (s.next_frame < now - step || s.next_frame > now + step) s.next_frame = now;
    if (s.next_frame > now) std::this_thread::sleep_until(s.next_frame);
}

void WindowRuntime::present_own_frame() {
    impl_->frame_drawn = true;
    present();
}

void WindowRuntime::draw() { impl_->draw(true); }

void WindowRuntime::finish() { glFinish(); }

bool WindowRuntime::save_screenshot(const std::string& path, std::string& error) {
    const glm::ivec2 size = impl_->drawable_size();
    const int w = size.x, h = size.y;
    if (w <= 0 || h <= 0) {
        error = "the window has no area to capture";
        return false;
    }
    // Widened before multiplying, so that a large picture does not overflow int.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // OpenGL's rows run bottom up; PNG's top down. The picture is opaque.
    std::vector<unsigned char> flipped(px.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // With three rows, output row 0 comes from row 2, row 1 from itself and row 2 from row 0.
    for (int y = 0; y < h; ++y) std::copy_n(&px[static_cast<size_t>(h - 1 - y) * row], row, &flipped[static_cast<size_t>(y) * row]);
    // Starts at the first pixel's alpha byte and steps one pixel at a time; blending may have left
    // other values there.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

vec2 WindowRuntime::window_size() const { return impl_->window_size(); }

glm::ivec2 WindowRuntime::drawable_size() const { return impl_->drawable_size(); }

void WindowRuntime::set_size_source(std::shared_ptr<const WindowSizeSource> source) {
    Impl& s = *impl_;
    s.sizes = source ? std::move(source) : std::make_shared<SdlWindowSize>(s.window);
    s.must_draw = true;
    s.size_changed();
}

std::uint64_t WindowRuntime::frames_presented() const { return impl_->presented; }
std::uint64_t WindowRuntime::kept_layer_redraws() const { return impl_->layer_redraws; }

// Resizes the real window only; with another size source in place, window_size() goes on giving
// what that source says.
void WindowRuntime::set_window_size(int width, int height) { SDL_SetWindowSize(impl_->window, width, height); }
bool WindowRuntime::focused() const { return impl_->focused; }
// Without a living engine the answer is false, and the devices are not asked.
bool WindowRuntime::paused_by_focus() const { return impl_->engine_alive() && player_devices().paused_by_focus(); }
void WindowRuntime::set_replaying(bool on) { impl_->replaying = on; }
const SceneStats& WindowRuntime::scene_stats() const { return impl_->scene->stats(); }
SoundOutput* WindowRuntime::sound() const { return impl_->sound.get(); }

std::string find_sounds_dir(const char* argv0, const std::string& data_folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto has_wavs = [&](const fs::path& d) {
        for (auto& e : fs::directory_iterator(d, ec))
            if (e.path().extension() == ".wav") return true;
        return false;
    };
    if (const char* env = std::getenv("SKYRUN_SOUNDS_DIR"); env && *env) return env;
    if (!data_folder.empty() && has_wavs(fs::path(data_folder) / "sounds")) return (fs::path(data_folder) / "sounds").string();
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (has_wavs(dir / "assets" / "sounds")) return (dir / "assets" / "sounds").string();
        if (dir == dir.parent_path()) break;
    }
#ifdef SKYRUN_BUILD_SOUNDS_DIR
    if (has_wavs(SKYRUN_BUILD_SOUNDS_DIR)) return SKYRUN_BUILD_SOUNDS_DIR;
#endif
    return {};
}

}  // namespace engine::render
