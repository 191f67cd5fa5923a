// Small RAII owners for OpenGL objects (through libepoxy). Each frees its object when it goes,
// so a renderer that is destroyed while its context is current leaves nothing behind.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <utility>

namespace engine::render {

template <void (*Free)(GLuint)>
class GlName {
public:
    GlName() = default;
    explicit GlName(GLuint n) : name_(n) {}
    ~GlName() { reset(); }
    GlName(GlName&& o) noexcept : name_(std::exchange(o.name_, 0)) {}
    GlName& operator=(GlName&& o) noexcept {
        if (this != &o) {
            reset();
            name_ = std::exchange(o.name_, 0);
        }
        return *this;
    }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    void reset() {
        if (name_) Free(name_);
        name_ = 0;
    }

private:
    GLuint name_ = 0;
};

inline void free_buffer(GLuint n) { glDeleteBuffers(1, &n); }
inline void free_vertex_array(GLuint n) { glDeleteVertexArrays(1, &n); }
inline void free_texture(GLuint n) { glDeleteTextures(1, &n); }
inline void free_program(GLuint n) { glDeleteProgram(n); }

using GlBuffer = GlName<free_buffer>;
using GlVertexArray = GlName<free_vertex_array>;
using GlTexture = GlName<free_texture>;
using GlProgram = GlName<free_program>;

inline GlBuffer make_buffer() {
    GLuint n = 0;
    glGenBuffers(1, &n);
    return GlBuffer(n);
}
inline GlVertexArray make_vertex_array() {
    GLuint n = 0;
    glGenVertexArrays(1, &n);
    return GlVertexArray(n);
}
inline GlTexture make_texture() {
    GLuint n = 0;
    glGenTextures(1, &n);
    return GlTexture(n);
}

// Compiles and links a program; an empty one, with the compiler's message in `error`, when
// the driver refuses it.
GlProgram build_program(const char* vertex_src, const char* fragment_src, std::string& error);

}  // namespace engine::render
