#pragma once

// The GL 3.3 entry points as plain functions (Mesa's libGL exports them).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <utility>

namespace lh {

// Owns one GL object name and deletes it with `Free`; moves, never copies. One type per kind of
// object (the GL context must be current while one lives).
template <void (*Free)(GLuint)> class GlName {
  public:
    GlName() = default;
    explicit GlName(GLuint id) : id_(id) {}
    GlName(GlName&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    GlName& operator=(GlName&& o) noexcept {
        if (this != &o) {
            reset();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    ~GlName() { reset(); }

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset() {
        if (id_) Free(std::exchange(id_, 0));
    }

  private:
    GLuint id_ = 0;
};

namespace gl_free {
inline void buffer(GLuint n) {
    glDeleteBuffers(1, &n);
}
inline void texture(GLuint n) {
    glDeleteTextures(1, &n);
}
inline void program(GLuint n) {
    glDeleteProgram(n);
}
inline void shader(GLuint n) {
    glDeleteShader(n);
}
inline void framebuffer(GLuint n) {
    glDeleteFramebuffers(1, &n);
}
inline void renderbuffer(GLuint n) {
    glDeleteRenderbuffers(1, &n);
}
inline void vertexArray(GLuint n) {
    glDeleteVertexArrays(1, &n);
}
} // namespace gl_free

using GlBuffer = GlName<gl_free::buffer>;
using GlTexture = GlName<gl_free::texture>;
using GlProgram = GlName<gl_free::program>;
using GlShader = GlName<gl_free::shader>;
using GlFramebuffer = GlName<gl_free::framebuffer>;
using GlRenderbuffer = GlName<gl_free::renderbuffer>;
using GlVertexArray = GlName<gl_free::vertexArray>;

// A new object from a glGen* call: glMake<GlBuffer>(glGenBuffers).
template <class Handle> Handle glMake(void (*gen)(GLsizei, GLuint*)) {
    GLuint n = 0;
    gen(1, &n);
    return Handle{n};
}

} // namespace lh
