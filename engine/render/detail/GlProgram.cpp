/*
 * Compiles a vertex and a fragment body under a shared header and links them into one GL program.
 * The header is chosen from the version string of the current context, so a context must be
 * current before either function runs. Each failure returns the driver's log after deleting the GL
 * objects made so far.
 */
#include "engine/render/detail/GlProgram.h"

#include <epoxy/gl.h>

#include <cstring>

namespace engine::detail {

std::string ShaderHeader() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // ES needs the precision lines because its fragment shaders have no default float precision.
    const bool es = version && std::strstr(version, "OpenGL ES");
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

Result<unsigned> BuildGlProgram(const std::string& header, const char* vertexBody, const char* fragmentBody) {
    auto compile = [&](GLenum type, const char* body) -> Result<unsigned> {
        GLuint s = glCreateShader(type);
        // GL joins the two strings in order; the header comes first because #version must precede
        // all other code.
        const char* parts[2] = {header.c_str(), body};
        glShaderSource(s, 2, parts, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            glDeleteShader(s);
            return Error(ErrorKind::Unsupported, std::string("a shader does not compile: ") + log);
        }
        return unsigned(s);
    };
    const Result<unsigned> vertex = compile(GL_VERTEX_SHADER, vertexBody);
    if (!vertex) return vertex;
    const GLuint v = vertex.Value();
    const Result<unsigned> fragment = compile(GL_FRAGMENT_SHADER, fragmentBody);
    if (!fragment) {
        glDeleteShader(v);
        return fragment;
    }
    const GLuint f = fragment.Value();
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it along with the program, so this
    // covers both link outcomes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        return Error(ErrorKind::Unsupported, std::string("a shader program does not link: ") + log);
    }
    return unsigned(p);
}

}  // namespace engine::detail
