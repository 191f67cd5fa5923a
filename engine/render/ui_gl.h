// The UI's own drawing: Dear ImGui's draw lists into the window, through two programs.
//
// Most of the UI's pixels are flat panels, bars and rings, which ImGui draws by reading the
// atlas' one white texel. The software renderer pays for a full texture read at every one of
// those pixels, so the triangles that read only that texel go through a program with no
// texture, and text and pictures through the textured one, in the lists' own order. The
// pixels come out the same: the white texel is 1 in every channel.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/gl.h"

struct ImDrawData;

namespace engine::render {

// A stretch of one draw list's indices (whole triangles): part of what the UI draws.
struct UiSpan {
    int list = 0;
    unsigned first = 0, end = 0;
};

class UiGl {
public:
    // Builds the programs and buffers and uploads the font atlas (its CPU copy is freed).
    bool init(std::string& error);
    // All of the lists, or only the given stretches of them (in the lists' order).
    void draw(const ImDrawData* data, const std::vector<UiSpan>* only = nullptr);

    // The kept layer: a texture the size of the framebuffer that UI drawn between begin and
    // end goes into (cleared first, colours premultiplied by the blending), and pasted back
    // over the given rectangles (framebuffer pixels, top-left origin, x0 y0 x1 y1; they must
    // not overlap).
    void begin_layer(int width, int height);
    void end_layer();
    void paste_layer(const std::vector<std::array<int, 4>>& rects, int width, int height);

private:
    GlProgram flat_, textured_;
    GLint flat_proj_ = -1, textured_proj_ = -1, textured_sampler_ = -1;
    GlVertexArray vao_;
    GlBuffer vbo_, ibo_;
    size_t vbo_size_ = 0, ibo_size_ = 0;  // the storage each has
    GlTexture atlas_;
    std::vector<unsigned char> flat_tris_;  // per triangle of a command: what it needs (see ui_gl.cpp)
    GlVertexArray paste_vao_;
    GlBuffer paste_vbo_;
    GlTexture layer_;
    GLuint layer_fbo_ = 0;
    int layer_w_ = 0, layer_h_ = 0;
    std::vector<float> paste_quads_;
    std::vector<std::pair<unsigned, unsigned>> ranges_;  // triangles of a command to draw

public:
    UiGl() = default;
    ~UiGl();
    UiGl(const UiGl&) = delete;
    UiGl& operator=(const UiGl&) = delete;
};

}  // namespace engine::render
