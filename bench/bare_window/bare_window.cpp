// The memory benchmark's anchor: the least a desktop OpenGL window costs here. SDL, an
// OpenGL 3.3 core context with a depth buffer, one lit program and 120 frames of a triangle
// (or as many as its one argument says: the start-up benchmark shows one); linked with SDL and
// libepoxy only.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 120;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, SDL_WINDOW_OPENGL);
    if (!w) return 1;
    SDL_GLContext gl = SDL_GL_CreateContext(w);
    if (!gl) return 1;
    const char* vs = "#version 330 core\nlayout(location = 0) in vec3 a_pos;\nout vec3 v_n;\n"
                     "void main() { v_n = a_pos; gl_Position = vec4(a_pos, 1.0); }\n";
    const char* fs = "#version 330 core\nin vec3 v_n;\nout vec4 o;\n"
                     "void main() { o = vec4(vec3(0.3 + 0.7 * max(dot(normalize(v_n), vec3(0, 0, 1)), 0.0)), 1.0); }\n";
    const GLuint p = glCreateProgram();
    for (auto [kind, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        const GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        glAttachShader(p, s);
    }
    glLinkProgram(p);
    glUseProgram(p);
    const float tri[] = {-0.5f, -0.5f, 0.2f, 0.5f, -0.5f, 0.2f, 0.0f, 0.5f, 0.4f};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnable(GL_DEPTH_TEST);
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(0.2f, 0.3f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(w);
        // As the game says it with $SKYRUN_SAY_FIRST_FRAME, for the start-up benchmark.
        if (i == 0 && std::getenv("SKYRUN_SAY_FIRST_FRAME")) {
            std::fputs("first frame shown\n", stderr);
            std::fflush(stderr);
        }
    }
    glFinish();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

