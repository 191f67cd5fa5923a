// Paints the UI of the loaded scenes with Dear ImGui's draw lists: canvases in sorting order
// with their groups' opacity, labels, images (with fill amounts), raw images, sliders,
// scrollbars, buttons (tinted pressed, hovered or disabled), the on-screen stick and buttons,
// the mini-map, the activity indicator, and the screen shown while the window's lost focus
// has paused the game, and the device's notices.
//
//   UiPainter p; p.init()        after ImGui's context exists, before its font atlas is built
//   p.paint(dl, window, ...)     one frame, window size in pixels (logical, as the mouse is)
//   p.release_textures()         frees the raw images' textures (before the GL context goes)
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw2d.h"
#include "engine/render/gl.h"
#include "engine/ui/texture.h"

namespace engine {
class Component;
class GoalPointer;
class UiPointers;
}

namespace engine::render {

// Where a UI item's drawing begins in the draw list (indices and vertices so far); null for
// what is no scene item (the ghost's label, the map, the overlays).
struct UiMark {
    const void* item = nullptr;
    int idx = 0, vtx = 0;
};

class UiPainter {
public:
    void init();
    const Fonts& fonts() const { return fonts_; }

    // With `marks`, notes where each item's drawing begins.
    void paint(ImDrawList* dl, vec2 window, const UiPointers& pointers, vec2 mouse, bool mouse_in_window,
               const Component* focused = nullptr, std::vector<UiMark>* marks = nullptr);
    // With `marks`, its frame (still while the map stays put) apart from what moves on it.
    void paint_mini_map(ImDrawList* dl, vec2 window, std::vector<UiMark>* marks = nullptr);
    void paint_activity_indicator(ImDrawList* dl, vec2 window, double now);
    // The whole window dimmed, "Paused" and how to resume.
    void paint_focus_pause(ImDrawList* dl, vec2 window);
    // A device notice (progress not saved, ...) as a strip along the bottom, over everything.
    void paint_notice(ImDrawList* dl, vec2 window, std::string_view text);
    void release_textures();
    // Pictures handed to the GPU so far: a new one is a new picture even where the GPU gives
    // it the name of one that went.
    std::uint64_t pictures_uploaded() const { return uploads_; }

private:
    // A GoalPointer's brackets or edge arrow, seen by the main camera (drawn with its UI item).
    void paint_goal_pointer(ImDrawList* dl, vec2 window, const GoalPointer& gp, float alpha);
    void paint_ghost_label(ImDrawList* dl, vec2 window);  // under every canvas
    ImTextureID texture_for(const std::shared_ptr<const Texture>& t);

    struct CachedTexture {
        std::weak_ptr<const Texture> source;
        GlTexture gl;
    };
    Fonts fonts_;
    std::map<const Texture*, CachedTexture> textures_;
    std::map<std::string, bool, std::less<>> warned_sprites_;
    std::uint64_t uploads_ = 0;
};

}  // namespace engine::render
