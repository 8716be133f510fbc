/*
 * Turns GLSL source text into a linked GL program, or into a RenderError that names the shader.
 * buildProgram compiles the vertex stage, then the fragment stage, and links the two; firstLine
 * cuts the GL log down to one line for the message. The handles own the GL objects, so a throw
 * frees what was made before it.
 */
#include "platform/render/gl/GlProgramBuild.h"

#include <vector>

#include "platform/render/RenderError.h"

namespace lh {

namespace {

// The log's first line that says something: the rest repeats it or follows from it.
std::string firstLine(const std::vector<char>& log) {
    // The log buffers hold 4096 zeros and GL may fill 4095 of them, so the text ends in a zero and
    // reads as a C string.
    std::string text(log.data());
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "no log";
    size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

GlShader compile(std::string_view name, GLenum kind, const std::string& src) {
    GlShader s{glCreateShader(kind)};
    const char* text = src.c_str();
    glShaderSource(s.id(), 1, &text, nullptr);
    glCompileShader(s.id());
    GLint ok = 0;
    glGetShaderiv(s.id(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::vector<char> log(4096, 0);
        glGetShaderInfoLog(s.id(), GLsizei(log.size() - 1), nullptr, log.data());
        throw RenderError("shader " + std::string(name) + ": the " +
                          (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                          " stage does not compile: " + firstLine(log));
    }
    return s;
}

} // namespace

GlProgram buildProgram(std::string_view name, const std::string& vertex,
                       const std::string& fragment) {
    GlShader v = compile(name, GL_VERTEX_SHADER, vertex);
    GlShader f = compile(name, GL_FRAGMENT_SHADER, fragment);
    GlProgram p{glCreateProgram()};
    glAttachShader(p.id(), v.id());
    glAttachShader(p.id(), f.id());
    glLinkProgram(p.id());
    // Once linked, the program does not need its stages; detached, they are freed with v and f
    // instead of living as long as the program.
    glDetachShader(p.id(), v.id());
    glDetachShader(p.id(), f.id());
    GLint ok = 0;
    glGetProgramiv(p.id(), GL_LINK_STATUS, &ok);
    if (!ok) {
        std::vector<char> log(4096, 0);
        glGetProgramInfoLog(p.id(), GLsizei(log.size() - 1), nullptr, log.data());
        throw RenderError("shader " + std::string(name) + ": does not link: " + firstLine(log));
    }
    return p;
}

} // namespace lh
