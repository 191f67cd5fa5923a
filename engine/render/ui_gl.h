// The UI's own drawing: Dear ImGui's draw lists into the window, through two programs.
//
// Most of the UI's pixels are flat panels, bars and rings, which ImGui draws by reading the
// atlas' one white texel. The software renderer pays for a full texture read at every one of
// those pixels, so the triangles that read only that texel go through a program with no
// texture, and text and pictures through the textured one, in the lists' own order. The
// pixels come out the same: the white texel is 1 in every channel.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/gl.h"

struct ImDrawData;

namespace engine::render {

class UiGl {
public:
    // Builds the programs and buffers and uploads the font atlas (its CPU copy is freed).
    bool init(std::string& error);
    void draw(const ImDrawData* data);

private:
    GlProgram flat_, textured_;
    GLint flat_proj_ = -1, textured_proj_ = -1, textured_sampler_ = -1;
    GlVertexArray vao_;
    GlBuffer vbo_, ibo_;
    size_t vbo_size_ = 0, ibo_size_ = 0;  // the storage each has
    GlTexture atlas_;
    std::vector<unsigned char> flat_tris_;  // per triangle of a command: what it needs (see ui_gl.cpp)
};

}  // namespace engine::render
