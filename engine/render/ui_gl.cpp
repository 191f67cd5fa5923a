/*
 * Draws ImGui's draw data with OpenGL, doing less work for pixels that need no texture or no
 * blending. init must succeed first; it builds the two programs, the buffers and the font atlas.
 * draw goes through the commands in order, marks each triangle as sampled, flat or opaque, and
 * issues one call per run of the same kind. begin_layer sends drawing into a texture that keeps
 * its contents between frames, end_layer goes back to the screen, and paste_layer blends chosen
 * rectangles of that texture onto it. All of this needs the GL context current, and draw and
 * paste_layer end with blending and the scissor test off.
 */
#include "engine/render/ui_gl.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/render/draw2d.h"

namespace engine::render {

namespace {

// One vertex stage for both: the flat program reads no texture coordinates, so linking drops
// them from what the pixels are given.
const char* kVS = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

// For triangles lying wholly on the atlas's white texel, where a texture read would multiply the
// colour by one.
const char* kFlatFS = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

const char* kTexturedFS = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

// Writes to the buffer bound to target, so the caller binds it first. The storage grows by half
// more than asked, with a floor of 64 KiB, and does not shrink: 1000 bytes reserve 65536, 100000
// reserve 150000. Growing drops the old contents, which the write that follows replaces.
void upload(GLenum target, size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity) {
        capacity = std::max(bytes + bytes / 2, size_t{64} << 10);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// What a triangle of the UI needs: the texture, or only its colour (blended, or opaque).
constexpr unsigned char kSampled = 0, kFlat = 1, kOpaque = 2;
// The least share of the screen an opaque stretch covers to be drawn on its own.
constexpr double kOpaqueArea = 1.0 / 16;

// The texture id is a pointer by type but carries the GL name itself, not an address.
GLuint gl_name(ImTextureID id) { return static_cast<GLuint>(reinterpret_cast<intptr_t>(id)); }

}  // namespace

bool UiGl::init(std::string& error) {
    flat_ = build_program(kVS, kFlatFS, error);
    if (!flat_) return false;
    textured_ = build_program(kVS, kTexturedFS, error);
    if (!textured_) return false;
    flat_proj_ = glGetUniformLocation(flat_.get(), "u_proj");
    textured_proj_ = glGetUniformLocation(textured_.get(), "u_proj");
    textured_sampler_ = glGetUniformLocation(textured_.get(), "u_texture");

    vao_ = make_vertex_array();
    vbo_ = make_buffer();
    ibo_ = make_buffer();
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    // The vertex array remembers this binding, so binding the array in draw brings the index
    // buffer back with it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.get());
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // With a buffer bound, GL takes this pointer argument as a byte offset into the buffer.
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
    // The colour is four bytes, normalised so that 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);

    // Lists past 64k vertices come in pieces with their own first vertex.
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "skyrun_ui_gl";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

    paste_vao_ = make_vertex_array();
    paste_vbo_ = make_buffer();
    // The kept layer is pasted back through the textured program: places already in
    // clip space, and no colour array, so every vertex is white (set when pasting).
    glBindVertexArray(paste_vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, paste_vbo_.get());
    glEnableVertexAttribArray(0);
    // Each vertex is x, y, u, v, so the stride is four floats and the texture coordinates start
    // after two.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);

    atlas_ = make_texture();
    if (!Fonts::upload_atlas(atlas_.get())) {
        error = "cannot build the UI's font atlas";
        return false;
    }
    return true;
}

UiGl::~UiGl() {
    // The framebuffer is held as a bare GL name and is deleted by hand, which needs the context
    // still current.
    if (layer_fbo_) glDeleteFramebuffers(1, &layer_fbo_);
}

// Leaves the layer bound and cleared, ready for draw. The framebuffer is made once; its texture is
// made again when the size changes, and then has to be attached anew.
void UiGl::begin_layer(int width, int height) {
    if (!layer_fbo_) glGenFramebuffers(1, &layer_fbo_);
    if (!layer_ || width != layer_w_ || height != layer_h_) {
        layer_ = make_texture();
        glBindTexture(GL_TEXTURE_2D, layer_.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The layer is pasted one texel to one pixel, so filtering could only blur it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, layer_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer_.get(), 0);
        layer_w_ = width;
        layer_h_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, layer_fbo_);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    // Transparent black pastes as nothing: it adds no colour and keeps all of what is on the
    // screen.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Goes back to framebuffer 0, not to whatever was bound before begin_layer.
void UiGl::end_layer() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

// Each rectangle is left, top, right, bottom in pixels from the top left, right and bottom
// excluded. They should not overlap, as translucent pixels would be blended twice where they do.
// Nothing is drawn unless the layer was made at this very size.
void UiGl::paste_layer(const std::vector<std::array<int, 4>>& rects, int width, int height) {
    if (rects.empty() || !layer_ || width != layer_w_ || height != layer_h_) return;
    paste_quads_.clear();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (const auto& r : rects) {
        // On a 1280 by 720 screen, {0, 0, 640, 360} gives u from 0 to 0.5 and v from 0.5 to 1, so
        // x runs from -1 to 0 and y from 0 to 1 in clip space: the upper left quarter.
        const float u0 = r[0] / w, u1 = r[2] / w;
        const float v0 = 1 - r[3] / h, v1 = 1 - r[1] / h;  // GL's rows run bottom up
        const float x0 = 2 * u0 - 1, x1 = 2 * u1 - 1, y0 = 2 * v0 - 1, y1 = 2 * v1 - 1;
        paste_quads_.insert(paste_quads_.end(), {x0, y0, u0, v0, x1, y0, u1, v0, x1, y1, u1, v1,
                                                 x0, y0, u0, v0, x1, y1, u1, v1, x0, y1, u0, v1});
    }
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Its colours are premultiplied already; white times a texel is that texel exactly.
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUseProgram(textured_.get());
    glUniformMatrix4fv(textured_proj_, 1, GL_FALSE, identity);
    glUniform1i(textured_sampler_, 0);
    glVertexAttrib4f(2, 1, 1, 1, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layer_.get());
    glBindVertexArray(paste_vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, paste_vbo_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(paste_quads_.size() * sizeof(float)), paste_quads_.data(), GL_STREAM_DRAW);
    // Six vertices of four floats for each rectangle.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(paste_quads_.size() / 4));
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
}

// With only null everything is drawn; otherwise just the index stretches it names, although each
// list is still uploaded and user callbacks still run. An empty vector therefore draws no
// triangles.
void UiGl::draw(const ImDrawData* d, const std::vector<UiSpan>* only) {
    if (!d || d->CmdListsCount == 0) return;
    const float fb_w = d->DisplaySize.x * d->FramebufferScale.x;
    const float fb_h = d->DisplaySize.y * d->FramebufferScale.y;
    // Leaves before the projection below would divide by a zero width or height.
    if (fb_w <= 0 || fb_h <= 0) return;

    glViewport(0, 0, static_cast<GLsizei>(fb_w), static_cast<GLsizei>(fb_h));
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has factors of its own so that a layer comes out premultiplied: over a cleared one,
    // colour 1.0 at alpha 0.5 is stored as 0.5 with alpha 0.5, which is what paste_layer expects.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);

    const float l = d->DisplayPos.x, r = d->DisplayPos.x + d->DisplaySize.x;
    const float t = d->DisplayPos.y, b = d->DisplayPos.y + d->DisplaySize.y;
    // Column by column, this maps the display's top left to (-1, 1) and its bottom right to (1,
    // -1). For a display 1280 wide starting at 0, x = 640 becomes 640 * 2 / 1280 - 1 = 0.
    const float proj[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0,
                            (r + l) / (l - r), (t + b) / (b - t), 0, 1};
    glUseProgram(textured_.get());
    glUniformMatrix4fv(textured_proj_, 1, GL_FALSE, proj);
    glUniform1i(textured_sampler_, 0);
    glUseProgram(flat_.get());
    glUniformMatrix4fv(flat_proj_, 1, GL_FALSE, proj);
    // program, and bound and blending below, mirror the GL state to spare repeated calls. They
    // have to start as GL stands: the flat program was used last, and texture 0 makes the first
    // sampled run bind its own.
    GLuint program = flat_.get();
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_.get());
    // The array buffer is not the vertex array's to keep; the 3D drawing binds its own.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());

    const GLuint atlas = atlas_.get();
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImVec2 off = d->DisplayPos, scale = d->FramebufferScale;
    const double screen_area = static_cast<double>(d->DisplaySize.x) * d->DisplaySize.y;
    const GLenum index_type = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    GLuint bound = 0;
    bool blending = true;
    for (int n = 0; n < d->CmdListsCount; ++n) {
        const ImDrawList* list = d->CmdLists[n];
        // Into the storage kept from the frames before: fresh storage every frame would be
        // new pages for the driver to fault in, each time.
        upload(GL_ARRAY_BUFFER, vbo_size_, list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        upload(GL_ELEMENT_ARRAY_BUFFER, ibo_size_, list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // A callback finds the state the UI began with: blending on.
                if (!blending) {
                    glEnable(GL_BLEND);
                    blending = true;
                }
                // The mirrored state is not read back afterwards, so a callback must restore the
                // program, texture, buffers and blending it changes.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            const float x0 = (cmd.ClipRect.x - off.x) * scale.x, y0 = (cmd.ClipRect.y - off.y) * scale.y;
            const float x1 = (cmd.ClipRect.z - off.x) * scale.x, y1 = (cmd.ClipRect.w - off.y) * scale.y;
            if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
            // The scissor box counts from the bottom: in a frame 720 high, a clip from y 100 to
            // 300 starts at 420 and is 200 high. The test above has already dropped empty boxes,
            // as GL refuses a negative size.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(fb_h - y1), static_cast<GLsizei>(x1 - x0),
                      static_cast<GLsizei>(y1 - y0));
            const GLuint texture = gl_name(cmd.GetTexID());
            // Which triangles of the command read only the white texel: those go unsampled.
            // Of those, the ones wholly opaque replace what is under them, so a large stretch
            // of them (a menu's backdrop) is written without reading the screen back.
            const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
            const ImDrawVert* vtx = list->VtxBuffer.Data + cmd.VtxOffset;
            const unsigned tris = cmd.ElemCount / 3;
            // Triangles using a texture other than the atlas keep this mark, since nothing is
            // known of their texels.
            flat_tris_.assign(tris, kSampled);
            if (texture == atlas) {
                for (unsigned i = 0; i < tris; ++i) {
                    const ImDrawVert &a = vtx[idx[3 * i]], &b2 = vtx[idx[3 * i + 1]], &c = vtx[idx[3 * i + 2]];
                    // An exact comparison works because ImGui copies this coordinate unchanged
                    // into the vertices of plain shapes. With all three corners on it, each pixel
                    // between them reads the same texel.
                    if (!(a.uv.x == white.x && a.uv.y == white.y && b2.uv.x == white.x && b2.uv.y == white.y &&
                          c.uv.x == white.x && c.uv.y == white.y))
                        continue;
                    // The AND keeps a full alpha only if all three corners have 255; a single 254
                    // makes the triangle blended.
                    const bool opaque = (a.col & b2.col & c.col & IM_COL32_A_MASK) == IM_COL32_A_MASK;
                    flat_tris_[i] = opaque ? kOpaque : kFlat;
                }
                // Small opaque stretches stay with the blended ones: a draw of their own
                // would cost more than the blending they skip.
                for (unsigned first = 0; first < tris;) {
                    unsigned end = first + 1;
                    if (flat_tris_[first] != kOpaque) {
                        first = end;
                        continue;
                    }
                    double area = 0;
                    for (end = first; end < tris && flat_tris_[end] == kOpaque; ++end) {
                        // Half the cross product of two edges; its sign follows the winding, hence
                        // the abs.
                        const ImVec2 &a = vtx[idx[3 * end]].pos, &b2 = vtx[idx[3 * end + 1]].pos, &c = vtx[idx[3 * end + 2]].pos;
                        area += std::abs((b2.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b2.y - a.y)) * 0.5;
                    }
                    // Both areas are in display units, so the framebuffer scale does not matter.
                    // At 1280 by 720 the limit is 57600, which a 320 by 180 panel just reaches and
                    // so stays opaque.
                    if (area < kOpaqueArea * screen_area)
                        std::fill(flat_tris_.begin() + first, flat_tris_.begin() + end, kFlat);
                    first = end;
                }
            }
            // The triangles of this command to draw: all, or where the stretches asked for meet it.
            ranges_.clear();
            if (!only) {
                ranges_.push_back({0, tris});
            } else {
                for (const UiSpan& sp : *only) {
                    if (sp.list != n) continue;
                    // Stretches count indices within the whole list, ranges_ counts triangles
                    // within the command. A command of 60 indices at 300 and a stretch from 330 to
                    // 900 meet from 330 to 360, which is triangles 10 to 20. Stretches should
                    // begin and end on whole triangles, as the division rounds down.
                    const unsigned lo = std::max(sp.first, cmd.IdxOffset), hi = std::min(sp.end, cmd.IdxOffset + cmd.ElemCount);
                    if (lo < hi) ranges_.push_back({(lo - cmd.IdxOffset) / 3, (hi - cmd.IdxOffset) / 3});
                }
            }
            for (auto [range_first, range_end] : ranges_)
            for (unsigned first = range_first; first < range_end;) {
                // Runs are taken in order and never gathered by kind, because blended triangles
                // must land on those drawn before them.
                const unsigned char kind = flat_tris_[first];
                unsigned end = first + 1;
                while (end < range_end && flat_tris_[end] == kind) ++end;
                const GLuint want = kind == kSampled ? textured_.get() : flat_.get();
                if (want != program) glUseProgram(program = want);
                if (kind == kSampled && texture != bound) glBindTexture(GL_TEXTURE_2D, bound = texture);
                // True when the state is wrong for this run: blending on for an opaque one, or off
                // for another. At full alpha, blending would give the same colour and alpha, so
                // skipping it does not change the picture.
                if ((kind == kOpaque) == blending) {
                    blending = !blending;
                    if (blending) glEnable(GL_BLEND);
                    else glDisable(GL_BLEND);
                }
                // The start is given in bytes into the index buffer. VtxOffset is added to each
                // index, which lets 16-bit indices reach vertices beyond 65535.
                glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(3 * (end - first)), index_type,
                                         reinterpret_cast<const void*>(static_cast<uintptr_t>(cmd.IdxOffset + 3 * first) * sizeof(ImDrawIdx)),
                                         static_cast<GLint>(cmd.VtxOffset));
                first = end;
            }
        }
    }
    // Unbound so that a later index buffer binding elsewhere does not replace the one stored in
    // this array.
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace engine::render
