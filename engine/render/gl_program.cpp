// Shader programs.
#include "engine/render/gl_program.h"

#include <utility>

namespace lt {

GlProgram::~GlProgram() {
    if (gl_ && id_) gl_->glDeleteProgram(id_);
}

// Leaves the source with id 0, so its destructor deletes nothing and the program has one owner.
GlProgram::GlProgram(GlProgram&& o) noexcept : gl_(o.gl_), id_(std::exchange(o.id_, 0)) {}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
    if (this != &o) {
        // The program held so far is deleted through its own gl_, before that pointer is replaced.
        if (gl_ && id_) gl_->glDeleteProgram(id_);
        gl_ = o.gl_;
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

namespace {

GLuint compile(const GlApi& gl, GLenum stage, const char* body, std::string* log) {
    const GLuint s = gl.glCreateShader(stage);
    // The header must be the first string, since GLSL wants the #version line ahead of any other
    // code.
    const char* parts[] = {gl.shader_header(), body};
    gl.glShaderSource(s, 2, parts, nullptr);
    gl.glCompileShader(s);
    GLint ok = 0;
    gl.glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        gl.glGetShaderInfoLog(s, sizeof text, nullptr, text);
        *log = text;
        gl.glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool GlProgram::build(const GlApi& gl, std::string_view name, const char* vertex_body, const char* fragment_body,
                      std::string* error) {
    std::string log;
    const GLuint vs = compile(gl, GL_VERTEX_SHADER, vertex_body, &log);
    if (!vs) {
        if (error) *error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    const GLuint fs = compile(gl, GL_FRAGMENT_SHADER, fragment_body, &log);
    if (!fs) {
        gl.glDeleteShader(vs);
        if (error) *error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    const GLuint p = gl.glCreateProgram();
    gl.glAttachShader(p, vs);
    gl.glAttachShader(p, fs);
    gl.glLinkProgram(p);
    // Once linked, the program no longer needs the shader objects. While attached they are only
    // marked for deletion, and they go away with the program, also when linking failed.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        gl.glGetProgramInfoLog(p, sizeof text, nullptr, text);
        gl.glDeleteProgram(p);
        if (error) *error = std::string(name) + " program: " + text;
        return false;
    }
    // The old program is replaced only now, so a failed build leaves the previous one usable. The
    // address of `gl` is kept, so it must outlive this object.
    if (gl_ && id_) gl_->glDeleteProgram(id_);
    gl_ = &gl;
    id_ = p;
    return true;
}

}  // namespace lt
