/*
 * Turns the scenes' UI components into Dear ImGui draw-list commands, in window pixels with y
 * down. The main pass gathers the UI items once, then walks them in order: an item's rectangle
 * goes through its layout into the window, and its components add shapes, text or pictures there,
 * so later items cover earlier ones. The map, spinner, pause screen and notice are separate passes
 * that the caller orders by when it calls them. Passes share the loaded fonts, so init() comes
 * before the ones that write text; raw images also share a texture cache that needs the GL
 * context.
 */
#include "engine/render/ui_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/fx/camera.h"
#include "engine/fx/goal_pointer.h"
#include "engine/look/ghost_look.h"
#include "engine/fx/mini_map.h"
#include "engine/input/on_screen_controls.h"
#include "engine/ui/ui_items.h"
#include "engine/ui/ui_pointer.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui.h"

namespace engine::render {

namespace {

HAlign halign(TextAlign a) {
    switch (a) {
        case TextAlign::Left: return HAlign::Left;
        case TextAlign::Right: return HAlign::Right;
        default: return HAlign::Center;
    }
}

// What a button's look does with its state, as game UIs tint their buttons.
vec4 button_tint(const Button& b, const UiPointers& pointers, bool hovered) {
    // The order of the tests is the priority: a button that refuses input looks disabled even
    // while it is held or hovered, and a held one looks pressed even under the mouse.
    if (!b.accepts_input()) return {0.78f, 0.78f, 0.78f, 0.55f};
    if (pointers.holds(&b)) return {0.74f, 0.74f, 0.74f, 1};
    if (hovered) return {1.06f, 1.06f, 1.06f, 1};
    return {1, 1, 1, 1};
}

// The shadow follows the text's brightness, weighted 0.3, 0.59 and 0.11 for red, green and blue:
// white (1.0) and pure green (0.59) get one, pure red (0.3) does not. It is drawn first so the
// text lies over it, and its opacity takes in the text's own alpha, so both fade together.
void shadowed_text(ImDrawList* dl, const Fonts& fonts, const Text& t, ImVec2 a, ImVec2 b, float scale, float alpha) {
    const float px = t.font_size * scale;
    const vec4 c = t.color;
    const float lum = 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
    // Light text gets a soft dark shadow so it reads on any picture.
    if (lum > 0.55f) {
        // The offset is a twentieth of the text's height, so 40 pixel text has its shadow 2 pixels
        // down and right; small text still gets one pixel.
        const float o = std::max(1.0f, px * 0.05f);
        draw_text_box(dl, fonts, t.text, px, ImVec2(a.x + o, a.y + o), ImVec2(b.x + o, b.y + o), halign(t.align),
                      IM_COL32(0, 0, 0, static_cast<int>(110 * c.w * alpha)));
    }
    draw_text_box(dl, fonts, t.text, px, a, b, halign(t.align), to_u32(c, alpha));
}

// The ends from and to are fractions of the track, 0 to 1, counted from the left or from the
// bottom. A slider reads just to, its value, and fills the track from the start up to it.
void paint_bar(ImDrawList* dl, ImVec2 a, ImVec2 b, bool vertical, float from, float to, float alpha, bool slider, float scale) {
    const float thick = vertical ? b.x - a.x : b.y - a.y;
    const float r = thick * 0.5f;
    dl->AddRectFilled(a, b, IM_COL32(10, 16, 28, static_cast<int>(170 * alpha)), r);
    dl->AddRect(a, b, IM_COL32(255, 255, 255, static_cast<int>(90 * alpha)), r, 0, std::max(1.0f, 1.5f * scale));
    // Window y grows downwards, so a vertical bar is measured back from b.y: on a track from y 100
    // to 300, t = 0.25 lands at 250. Only the coordinate along the bar means anything; the callers
    // take the other one from a or b.
    auto at = [&](float t) {
        return vertical ? ImVec2(a.x, b.y - (b.y - a.y) * t) : ImVec2(a.x + (b.x - a.x) * t, a.y);
    };
    if (slider) {
        const ImVec2 f0 = vertical ? ImVec2(a.x, at(to).y) : a;
        const ImVec2 f1 = vertical ? b : ImVec2(at(to).x, b.y);
        dl->AddRectFilled(f0, f1, IM_COL32(80, 190, 255, static_cast<int>(230 * alpha)), r);
        const ImVec2 hc = vertical ? ImVec2((a.x + b.x) * 0.5f, at(to).y) : ImVec2(at(to).x, (a.y + b.y) * 0.5f);
        // A radius of 0.75 of the thickness makes the knob half as wide again as the track. It is
        // centred on the value, so at 0 and 1 it reaches past the track's ends.
        dl->AddCircleFilled(hc, thick * 0.75f, IM_COL32(255, 255, 255, static_cast<int>(240 * alpha)), 24);
        dl->AddCircle(hc, thick * 0.75f, IM_COL32(40, 90, 160, static_cast<int>(255 * alpha)), 24, std::max(1.0f, 2 * scale));
    } else {
        // Scrollbar: the handle spans [from, to] of the track.
        const ImVec2 h0 = vertical ? ImVec2(a.x + 2, at(to).y) : ImVec2(at(from).x, a.y + 2);
        // On a vertical track the larger fraction is the higher point, so to gives the top corner
        // and from the bottom one; swapping them would turn the rectangle inside out. The handle
        // is inset by 2 pixels across the track.
        const ImVec2 h1 = vertical ? ImVec2(b.x - 2, at(from).y) : ImVec2(at(to).x, b.y - 2);
        dl->AddRectFilled(h0, h1, IM_COL32(235, 240, 250, static_cast<int>(235 * alpha)), r);
        dl->AddRect(h0, h1, IM_COL32(40, 90, 160, static_cast<int>(255 * alpha)), r, 0, std::max(1.0f, 2 * scale));
    }
}

}  // namespace

void UiPainter::init() { fonts_.load(); }

// Uploads a picture the first time it is asked for and afterwards finds it by its address. Pixels
// changed later in the same Texture object are not sent again; a new picture needs a new object.
ImTextureID UiPainter::texture_for(const std::shared_ptr<const Texture>& t) {
    // Forget textures whose pictures are gone (an address may be reused by a new one).
    for (auto it = textures_.begin(); it != textures_.end();)
        it = it->second.source.expired() ? textures_.erase(it) : std::next(it);
    // With the expired entries gone, a match on the address can only be the same living picture.
    auto it = textures_.find(t.get());
    if (it != textures_.end()) return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(it->second.gl.get()));
    CachedTexture c;
    // A weak reference, so the cache does not keep a picture alive; its GL texture goes at the
    // first call after the last owner lets go.
    c.source = t;
    c.gl = make_texture();
    glBindTexture(GL_TEXTURE_2D, c.gl.get());
    // Only level 0 is uploaded, and GL's default minifying filter wants mipmaps: without this line
    // the texture would be incomplete and would not show its picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are read as tightly packed. This is context state and stays at 1 after the call, as the
    // texture binding stays on the new picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    // Taken before the move below, which hands the GL texture to the map and leaves c without it.
    const GLuint name = c.gl.get();
    ++uploads_;
    textures_.emplace(t.get(), std::move(c));
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name));
}

// Not final: a later texture_for() uploads again and goes on counting in uploads_.
void UiPainter::release_textures() { textures_.clear(); }

// The ghost's label goes in first, so the items cover it. Within an item the components paint in
// the order the object holds them, and the focus ring comes after them.
void UiPainter::paint(ImDrawList* dl, vec2 window, const UiPointers& pointers, vec2 mouse, bool mouse_in_window,
                      const Component* focused, std::vector<UiMark>* marks) {
    // A mark notes the buffer sizes before its item draws, so an item's part of the list runs from
    // its own mark to the next one.
    auto mark = [&](const void* item) {
        if (marks) marks->push_back({item, dl->IdxBuffer.Size, dl->VtxBuffer.Size});
    };
    mark(nullptr);
    paint_ghost_label(dl, window);
    const std::vector<UiItem> items = collect_ui_items(window);
    // No hover look while a pointer is active or the mouse is outside; an empty target then
    // matches no button.
    const PointerTarget hover = mouse_in_window && !pointers.any() ? find_pointer_target(items, mouse) : PointerTarget{};
    for (const UiItem& it : items) {
        // Skipped before the mark, so a faded item leaves none, and its focus ring is not drawn
        // either.
        if (it.alpha <= kFadedOut) continue;
        const GameObject& go = *it.object;
        mark(&go);
        const UiRect wr = it.layout.to_window(it.rect);
        const ImVec2 a = iv(wr.min), b = iv(wr.max);
        const float scale = it.layout.scale * it.shrink;
        // Looked up ahead of the loop because the button's state tints the Images on the same
        // object, wherever they stand among its components.
        const Button* button = go.get_component<Button>();
        // Tells the on-screen stick and button below to leave out their dark disc. A disabled
        // Image does not count as a face.
        const Image* face_image = go.get_component<Image>();
        const bool face = face_image && face_image->enabled();
        for (auto& cp : go.components()) {
            Component* c = cp.get();
            if (c->is_destroyed() || !c->enabled()) continue;
            // A component takes the first branch whose type it matches, so a type derived from
            // another one here must be tested before its base. One that matches none draws
            // nothing.
            if (auto* img = dynamic_cast<Image*>(c)) {
                vec4 tint = img->color;
                if (button && button->enabled()) tint *= button_tint(*button, pointers, hover.widget == button);
                tint.w *= it.alpha;
                if (tint.w <= kFadedOut) continue;
                const bool clip = img->filled && img->fill_amount() < 1.0f;
                if (clip) {
                    // An empty bar leaves before any clip is pushed, which keeps each PushClipRect
                    // paired with the PopClipRect below.
                    const float f = img->fill_amount();
                    if (f <= 0) continue;
                    // Bars fill along their longer side: left to right, or bottom to top.
                    if (b.x - a.x >= b.y - a.y) dl->PushClipRect(a, ImVec2(a.x + (b.x - a.x) * f, b.y), true);
                    else dl->PushClipRect(ImVec2(a.x, b.y - (b.y - a.y) * f), b, true);
                }
                // warned_sprites_ lasts as long as the painter, so a missing picture is logged
                // once per name and not once per frame.
                if (!draw_sprite(dl, img->sprite.name, a, b, tint, scale) && !warned_sprites_.count(img->sprite.name)) {
                    warned_sprites_[img->sprite.name] = true;
                    log("render: no picture for sprite \"" + img->sprite.name + "\"; it is drawn as a plain rectangle");
                }
                if (clip) dl->PopClipRect();
            } else if (auto* raw = dynamic_cast<RawImage*>(c)) {
                if (!raw->texture || !raw->texture->valid()) continue;
                dl->AddImage(texture_for(raw->texture), a, b, ImVec2(0, 0), ImVec2(1, 1), to_u32(raw->color, it.alpha));
            } else if (auto* text = dynamic_cast<Text*>(c)) {
                shadowed_text(dl, fonts_, *text, a, b, scale, it.alpha);
            } else if (auto* slider = dynamic_cast<Slider*>(c)) {
                const bool vertical = bar_is_vertical(*slider, it.rect);
                const float alpha = it.alpha * (slider->accepts_input() ? 1.0f : 0.6f);
                paint_bar(dl, a, b, vertical, 0, slider->normalized_value(), alpha, true, scale);
            } else if (auto* bar = dynamic_cast<Scrollbar*>(c)) {
                const bool vertical = bar_is_vertical(*bar, it.rect);
                const float size = std::clamp(bar->size, 0.05f, 1.0f);
                // The value moves the handle over the part of the track it does not cover: with
                // size 0.2, value 0.5 spans 0.4 to 0.6 and value 1 spans 0.8 to 1, so it stays on
                // the track for values from 0 to 1.
                const float from = bar->value() * (1 - size);
                paint_bar(dl, a, b, vertical, from, from + size, it.alpha * (bar->accepts_input() ? 1.0f : 0.6f), false, scale);
            } else if (auto* stick = dynamic_cast<OnScreenStick*>(c)) {
                const ImVec2 centre((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
                const float r = 0.5f * std::min(b.x - a.x, b.y - a.y);
                const vec4 col = stick->color;
                // An Image on the stick is its face already: the disc is drawn once.
                if (!face) dl->AddCircleFilled(centre, r, to_u32({0.05f, 0.08f, 0.12f, col.w * 0.6f}, it.alpha), 48);
                dl->AddCircle(centre, r, to_u32(col, it.alpha), 48, std::max(1.5f, 3 * scale));
                const vec2 v = stick->value();
                const float kr = r * std::clamp(stick->knob_size, 0.1f, 1.0f);
                // The stick's y points up and the window's down, hence the minus. At full tilt the
                // knob's centre travels r - kr / 2: with r 100 and a knob of 40 that is 80, so the
                // knob overhangs the ring by 20.
                const ImVec2 knob(centre.x + v.x * (r - kr * 0.5f), centre.y - v.y * (r - kr * 0.5f));
                vec4 kc = col;
                kc.w = std::min(1.0f, col.w + (stick->held() ? 0.35f : 0.15f));
                dl->AddCircleFilled(knob, kr, to_u32(kc, it.alpha), 40);
            } else if (auto* gp = dynamic_cast<GoalPointer*>(c)) {
                // Among the canvases' items, so the panels above it in the HUD cover it.
                paint_goal_pointer(dl, window, *gp, it.alpha);
            } else if (auto* ob = dynamic_cast<OnScreenButton*>(c)) {
                const ImVec2 centre((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
                const float r = 0.5f * std::min(b.x - a.x, b.y - a.y);
                vec4 col = ob->color;
                if (ob->held()) col.w = std::min(1.0f, col.w + 0.35f);
                if (!face) dl->AddCircleFilled(centre, r, to_u32({0.05f, 0.08f, 0.12f, col.w * 0.7f}, it.alpha), 40);
                dl->AddCircle(centre, r, to_u32(col, it.alpha), 40, std::max(1.5f, 3 * scale));
                if (!ob->label.empty())
                    draw_text_box(dl, fonts_, ob->label, r * 0.6f, a, b, HAlign::Center, to_u32({1, 1, 1, 1}, it.alpha), false);
            }
        }
        // Drawn after the item's components so they cannot hide it, though a later item may.
        if (focused && &focused->game_object() == &go) {
            // The keyboard's focus: a gold ring just outside the widget, over a dark edge so it
            // reads on light and dark panels alike.
            const float o = 5 * scale, w = std::max(2.0f, 4 * scale);
            const ImVec2 fa(a.x - o, a.y - o), fb(b.x + o, b.y + o);
            // The dark stroke shares the gold one's path and is 3 * scale wider, so 1.5 * scale of
            // it shows on either side; it has to go first.
            dl->AddRect(fa, fb, to_u32({0, 0, 0, 0.7f}, it.alpha), 10 * scale, 0, w + 3 * scale);
            dl->AddRect(fa, fb, to_u32({1.0f, 0.84f, 0.2f, 1}, it.alpha), 10 * scale, 0, w);
        }
    }
    // Closes the last item: its part of the draw list ends here.
    mark(nullptr);
}

// Draws the first enabled map and ignores others. The box comes from the layout when the map has a
// canvas and a RectTransform, and otherwise from its size in the top right corner.
void UiPainter::paint_mini_map(ImDrawList* dl, vec2 window, std::vector<UiMark>* marks) {
    MiniMap* map = nullptr;
    for (MiniMap* m : find_all<MiniMap>())
        if (m->enabled()) {
            map = m;
            break;
        }
    if (!map) return;
    const Canvas* canvas = root_canvas(map->game_object());
    const ScreenLayout ref = canvas_layout(canvas ? canvas->reference_size : vec2(1280, 720), window);
    UiRect box;
    float px_per_map = ref.scale;  // window pixels per map pixel
    if (canvas && map->get_component<RectTransform>()) {
        box = ref.to_window(window_layout_rect(map->game_object(), ref));
        // A map of size 200 laid out 300 pixels wide gives 1.5 window pixels per map pixel. The
        // floor of 1 keeps a size of zero from dividing by zero.
        px_per_map = box.size().x / std::max(map->size, 1.0f);
    } else {
        // Top right, inside the safe area.
        const float side = map->size * ref.scale, margin = 16 * ref.scale;
        box.min = {window.x - margin - side, ref.top + 80 * ref.scale};
        box.max = box.min + vec2(side);
    }
    const ImVec2 a = iv(box.min), b = iv(box.max);
    const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    const float half = (b.x - a.x) * 0.5f;
    const float r = 14 * ref.scale;
    // This mark covers just the shadow and background. The null mark after them takes the rest,
    // including the border, which has to be drawn last to lie over the contents.
    if (marks) marks->push_back({map, dl->IdxBuffer.Size, dl->VtxBuffer.Size});
    dl->AddRectFilled(ImVec2(a.x + 3, a.y + 4), ImVec2(b.x + 3, b.y + 4), IM_COL32(0, 0, 0, 70), r);
    dl->AddRectFilled(a, b, IM_COL32(24, 64, 40, 200), r);
    if (marks) marks->push_back({nullptr, dl->IdxBuffer.Size, dl->VtxBuffer.Size});
    dl->PushClipRect(a, b, true);
    // A grid in world units, so turning and moving read on the map.
    const float step = 50.0f * map->zoom * px_per_map;
    // The count of lines grows as step shrinks, so a far zoom drops the grid before it crowds; the
    // test also keeps a step of zero out of the division below.
    if (step > 6) {
        const Transform& centre_tr = map->target ? map->target->transform() : map->transform();
        const vec3 origin = centre_tr.position();
        // Snapping to whole multiples of 50 ties the lines to the world, so they slide past as the
        // target moves. floor goes downwards for negatives too: 130 becomes 100 and -20 becomes
        // -50.
        const vec3 snapped{std::floor(origin.x / 50) * 50, 0, std::floor(origin.z / 50) * 50};
        // The extra two make up for the cast's truncation and for the snapped centre lying up to a
        // step off: half 150 and step 75 give n = 4, so nine lines each way.
        const int n = static_cast<int>(half / step) + 2;
        for (int i = -n; i <= n; ++i) {
            // map_point() gives an offset from the map's centre with y up, so it is added to c.x
            // and subtracted from c.y wherever it is drawn.
            const vec2 p0 = map->map_point(snapped + vec3(i * 50.0f, 0, -n * 50.0f)) * px_per_map;
            const vec2 p1 = map->map_point(snapped + vec3(i * 50.0f, 0, n * 50.0f)) * px_per_map;
            const vec2 q0 = map->map_point(snapped + vec3(-n * 50.0f, 0, i * 50.0f)) * px_per_map;
            const vec2 q1 = map->map_point(snapped + vec3(n * 50.0f, 0, i * 50.0f)) * px_per_map;
            dl->AddLine(ImVec2(c.x + p0.x, c.y - p0.y), ImVec2(c.x + p1.x, c.y - p1.y), IM_COL32(255, 255, 255, 28));
            dl->AddLine(ImVec2(c.x + q0.x, c.y - q0.y), ImVec2(c.x + q1.x, c.y - q1.y), IM_COL32(255, 255, 255, 28));
        }
    }
    for (MiniMapMarker* m : map->markers()) {
        if (!m->enabled()) continue;
        vec2 p = map->map_point(m->transform().position()) * px_per_map;
        const float lim = half - 6 * ref.scale;
        bool edge = false;
        // Markers off the map wait at its rim, pointing the way.
        const float over = std::max(std::abs(p.x), std::abs(p.y));
        if (over > lim) {
            // Scaling both coordinates alike keeps the direction and puts the larger one on the
            // limit: (300, 100) with a limit of 150 becomes (150, 50).
            p *= lim / over;
            edge = true;
        }
        // A marker held at the rim is drawn smaller than one in its true place, and neither goes
        // under a 3 pixel radius.
        const float sz = std::max(3.0f, m->size * px_per_map * (edge ? 0.35f : 0.5f));
        const ImVec2 at(c.x + p.x, c.y - p.y);
        dl->AddCircleFilled(at, sz + 1.5f, IM_COL32(0, 0, 0, static_cast<int>(160 * m->opacity())), 16);
        dl->AddCircleFilled(at, sz, to_u32(m->color, m->opacity()), 16);
    }
    // The route ahead: a line from the target through the next goals, the next one ringed
    // brightest; a goal off the map waits at its rim as the markers do.
    {
        const float lim = half - 8 * ref.scale;
        auto on_map = [&](const vec3& w) {
            vec2 p = map->map_point(w) * px_per_map;
            const float over = std::max(std::abs(p.x), std::abs(p.y));
            if (over > lim) p *= lim / over;
            return ImVec2(c.x + p.x, c.y - p.y);
        };
        // The target sits at the map's centre, so the route starts there. The later legs join the
        // points as drawn, after any pull back to the rim.
        ImVec2 prev = c;
        for (size_t i = 0; i < map->route.size(); ++i) {
            const ImVec2 at = on_map(map->route[i]);
            const int alpha = i == 0 ? 230 : 120;
            dl->AddLine(prev, at, IM_COL32(90, 240, 255, alpha), std::max(1.0f, (i == 0 ? 2.5f : 1.5f) * ref.scale));
            prev = at;
        }
        // Runs backwards so the next goal is drawn last, on top of the later ones. The index is
        // unsigned, so it is tested before it is lowered; an empty route makes no pass.
        for (size_t i = map->route.size(); i-- > 0;) {
            const ImVec2 at = on_map(map->route[i]);
            const float rr = (i == 0 ? 7.0f : 5.0f) * ref.scale;
            dl->AddCircleFilled(at, rr + 1.5f, IM_COL32(0, 0, 0, 150), 16);
            dl->AddCircle(at, rr, i == 0 ? IM_COL32(90, 240, 255, 255) : IM_COL32(255, 214, 77, 200), 16,
                          std::max(1.5f, (i == 0 ? 3.0f : 2.0f) * ref.scale));
        }
    }
    // The target: an arrow at the centre, pointing its heading.
    float heading = 0;
    // When the map itself turns with the target, the arrow just points up, heading 0. Otherwise
    // the heading is measured from +z towards +x.
    if (!map->rotate_with_target) {
        const Transform& tr = map->target ? map->target->transform() : map->transform();
        const vec3 f = tr.forward();
        heading = std::atan2(f.x, f.z);
    }
    const float s = 9 * ref.scale;
    // With y down, a positive heading turns the shape clockwise: facing +x gives a quarter turn,
    // and the tip at (0, -1.3 s) ends up to the right of the centre.
    auto rot = [&](float x, float y) {
        const float cs = std::cos(heading), sn = std::sin(heading);
        return ImVec2(c.x + x * cs - y * sn, c.y + x * sn + y * cs);
    };
    dl->AddTriangleFilled(rot(0, -s * 1.3f), rot(s, s), rot(-s, s), IM_COL32(255, 255, 255, 240));
    dl->AddTriangle(rot(0, -s * 1.3f), rot(s, s), rot(-s, s), IM_COL32(20, 30, 40, 255), 1.5f);
    // Popped before the border, whose stroke straddles the box's edge and would lose its outer
    // half to the clip.
    dl->PopClipRect();
    dl->AddRect(a, b, IM_COL32(235, 245, 255, 200), r, 0, std::max(1.5f, 2.5f * ref.scale));
}

// Needs a living, active target and a main camera, and otherwise draws nothing. A goal in view
// gets brackets and returns early; one out of view gets the arrow.
void UiPainter::paint_goal_pointer(ImDrawList* dl, vec2 window, const GoalPointer& gp, float alpha) {
    if (!gp.target || gp.target->is_destroyed() || !gp.target->active_in_hierarchy()) return;
    const Camera* cam = Camera::main();
    if (!cam) return;
    const float s = canvas_scale({1280, 720}, window);
    const vec3 goal = gp.target->transform().position();
    const ScreenPointer sp = screen_pointer(*cam, window, goal, gp.margin * s);
    // The distance is measured from the camera when there is no from object or it has been
    // destroyed. It is rounded to the nearest whole number, so 12.5 shows as 13.
    const vec3 from = gp.from && !gp.from->is_destroyed() ? gp.from->transform().position() : cam->transform().position();
    const std::string dist = std::to_string(static_cast<int>(std::lround(glm::length(goal - from)))) + " m";
    const ImU32 col = to_u32(gp.color, alpha), shade = IM_COL32(0, 0, 0, static_cast<int>(150 * alpha));
    const float r_min = gp.size * 0.5f * s, w = std::max(2.0f, 3.5f * s);
    const ImVec2 c = iv(sp.at);
    if (sp.in_view) {
        // Four corner brackets round the goal (framing it as it grows near), and its distance
        // under them.
        const float framed = std::min(screen_radius(*cam, window, goal, gp.radius) * 1.15f, window.y * 0.3f);
        // The brackets grow with the goal's size on screen, plus 15 percent, up to 0.3 of the
        // window's height, but do not shrink below r_min, which wins if the two limits cross.
        const float r = std::max(r_min, framed);
        // As r is at least r_min here, the arms keep one length while the brackets spread.
        const float k = std::min(r_min, r) * 0.45f;
        for (int i = 0; i < 4; ++i) {
            // Bit 0 of i picks left or right and bit 1 top or bottom: i = 2 is the bottom left
            // corner. Subtracting sx * k and sy * k runs the arms back towards the goal.
            const float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f;
            const ImVec2 corner(c.x + sx * r, c.y + sy * r);
            const ImVec2 pts[3] = {ImVec2(corner.x, corner.y - sy * k), corner, ImVec2(corner.x - sx * k, corner.y)};
            dl->AddPolyline(pts, 3, shade, 0, w + 2 * s);
            dl->AddPolyline(pts, 3, col, 0, w);
        }
        draw_text_box(dl, fonts_, dist, 22 * s, ImVec2(c.x - 80 * s, c.y + r + 2 * s), ImVec2(c.x + 80 * s, c.y + r + 30 * s),
                      HAlign::Center, col, false);
        return;
    }
    // An arrow at the edge, its tip towards the goal, the distance on the inner side.
    const float r = r_min;
    // n is d turned a quarter, so at() places points along and across the arrow. For d = (1, 0)
    // the tip is 1.1 r to the right of c and the base corners 0.7 r behind it, 0.8 r to either
    // side.
    const vec2 d = sp.direction, n{-d.y, d.x};
    auto at = [&](float along, float across) { return ImVec2(c.x + d.x * along + n.x * across, c.y + d.y * along + n.y * across); };
    const ImVec2 tip = at(r * 1.1f, 0), left = at(-r * 0.7f, r * 0.8f), right = at(-r * 0.7f, -r * 0.8f);
    dl->AddCircleFilled(c, r * 1.25f, IM_COL32(8, 14, 26, static_cast<int>(170 * alpha)), 28);
    dl->AddTriangleFilled(tip, left, right, col);
    dl->AddTriangle(tip, left, right, shade, std::max(1.0f, 1.5f * s));
    // Negative along, so the label sits behind the arrow, on the side away from its tip.
    const ImVec2 label = at(-r * 2.6f, 0);
    // On a dark tab of its own: the arrow may sit over the level's own controls.
    dl->AddRectFilled(ImVec2(label.x - 44 * s, label.y - 15 * s), ImVec2(label.x + 44 * s, label.y + 15 * s),
                      IM_COL32(8, 14, 26, static_cast<int>(170 * alpha)), 8 * s);
    draw_text_box(dl, fonts_, dist, 22 * s, ImVec2(label.x - 80 * s, label.y - 14 * s), ImVec2(label.x + 80 * s, label.y + 14 * s),
                  HAlign::Center, col, false);
}

void UiPainter::paint_ghost_label(ImDrawList* dl, vec2 window) {
    const GhostLook& g = ghost_look();
    const Camera* cam = Camera::main();
    if (!cam || g.label.empty() || g.alpha <= 0.01f || g.vehicle.empty()) return;
    // A little above the ghost, fading with it; nothing while it is out of view.
    const ScreenPointer sp = screen_pointer(*cam, window, g.position + vec3(0, 2.5f, 0), 0);
    if (!sp.in_view) return;
    const float s = canvas_scale({1280, 720}, window);
    // The label is at full strength once the ghost is half opaque, and fades below that: 0.3 gives
    // 0.6.
    const float a = std::min(1.0f, g.alpha * 2.0f);
    const ImVec2 c = iv(sp.at);
    dl->AddRectFilled(ImVec2(c.x - 62 * s, c.y - 14 * s), ImVec2(c.x + 62 * s, c.y + 14 * s),
                      IM_COL32(8, 14, 26, static_cast<int>(150 * a)), 8 * s);
    draw_text_box(dl, fonts_, g.label, 20 * s, ImVec2(c.x - 80 * s, c.y - 13 * s), ImVec2(c.x + 80 * s, c.y + 13 * s),
                  HAlign::Center, to_u32({0.85f, 0.95f, 1.0f, 1.0f}, a), false);
}

void UiPainter::paint_activity_indicator(ImDrawList* dl, vec2 window, double now) {
    const Platform& p = platform();
    if (!p.activity_indicator_running()) return;
    const float scale = canvas_scale({1280, 720}, window);
    const bool small = p.activity_indicator_style() == ActivityIndicatorStyle::Small;
    const bool white = p.activity_indicator_style() == ActivityIndicatorStyle::White;
    const float r = (small ? 16.0f : 30.0f) * scale;
    const ImVec2 c(window.x * 0.5f, window.y * 0.5f);
    if (!white) dl->AddCircleFilled(c, r * 1.6f, IM_COL32(0, 0, 0, 110), 32);
    const int dots = 12;
    // The bright dot moves on 12 times per unit of now, one full turn of the ring. now must not be
    // negative, or lead would be too.
    const int lead = static_cast<int>(now * 12.0) % dots;
    for (int i = 0; i < dots; ++i) {
        // The quarter turn back puts dot 0 at the top, and with y down the dots run clockwise.
        const float ang = 2 * kPi * static_cast<float>(i) / dots - kPi / 2;
        // How many steps ago the lead passed this dot; adding dots keeps the remainder from going
        // negative. With lead 6, dot 6 has age 0 and full alpha, while dot 8 has age 10 and about
        // 0.17.
        const int age = (lead - i + dots) % dots;
        const float alpha = 1.0f - static_cast<float>(age) / dots;
        const ImVec2 d(c.x + std::cos(ang) * r, c.y + std::sin(ang) * r);
        const vec4 col = white ? vec4(1, 1, 1, alpha) : vec4(0.85f, 0.9f, 1.0f, alpha);
        dl->AddCircleFilled(d, r * 0.13f, to_u32(col), 12);
    }
}

void UiPainter::paint_focus_pause(ImDrawList* dl, vec2 window) {
    const float s = canvas_scale({1280, 720}, window);
    dl->AddRectFilled(ImVec2(0, 0), iv(window), IM_COL32(0, 0, 0, 170));
    const float mid = window.y * 0.5f;
    // The words on a panel of their own, so they read over an advert's pictures too.
    const ImVec2 pa(window.x * 0.5f - 380 * s, mid - 130 * s), pb(window.x * 0.5f + 380 * s, mid + 100 * s);
    dl->AddRectFilled(pa, pb, IM_COL32(12, 18, 32, 235), 24 * s);
    dl->AddRect(pa, pb, IM_COL32(255, 255, 255, 70), 24 * s, 0, std::max(1.0f, 2 * s));
    draw_text_box(dl, fonts_, "Paused", 110 * s, ImVec2(0, mid - 110 * s), ImVec2(window.x, mid + 10 * s), HAlign::Center,
                  IM_COL32(255, 255, 255, 255), false);
    draw_text_box(dl, fonts_, "Click or press any key to resume", 32 * s, ImVec2(0, mid + 30 * s), ImVec2(window.x, mid + 80 * s),
                  HAlign::Center, IM_COL32(255, 220, 120, 255), false);
}

void UiPainter::paint_notice(ImDrawList* dl, vec2 window, std::string_view text) {
    const float s = canvas_scale({1280, 720}, window);
    // Tall enough for a long path to wrap onto a second line.
    const float h = 76 * s;
    const ImVec2 a(0, window.y - h), b(window.x, window.y);
    dl->AddRectFilled(a, b, IM_COL32(12, 18, 32, 235));
    dl->AddLine(a, ImVec2(b.x, a.y), IM_COL32(255, 220, 120, 200), std::max(1.0f, 2 * s));
    // The 6 unit insets leave 64 of the strip's 76 units, room for two lines of 26.
    draw_text_box(dl, fonts_, text, 26 * s, ImVec2(24 * s, a.y + 6 * s), ImVec2(window.x - 24 * s, b.y - 6 * s),
                  HAlign::Center, IM_COL32(255, 255, 255, 255), true);
}

}  // namespace engine::render
