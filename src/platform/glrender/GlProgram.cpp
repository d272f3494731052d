/*
 * Builds shader programs from source text and remembers where their uniforms are. Each stage is
 * compiled from a version heading, the caller's defines and the stage's own source, then both are
 * linked. A new program replaces the old one only once it has linked, so a failed build leaves the
 * earlier program usable. The GL error collector used across the renderer is here too.
 */
#include "platform/glrender/GlProgram.h"

#include <cstdio>
#include <vector>

#include "platform/core/Log.h"

namespace fp {

namespace {

// GLSL wants the version line before anything else, so this must stay in front of the defines. ES
// fragment shaders have no default float precision, hence the extra lines there.
const char* versionLine(GlslDialect dialect) {
    return dialect == GlslDialect::Es300 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                         : "#version 330 core\n";
}

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the closing zero, so 1 means an empty message.
    if (length <= 1) return "(no message)";
    std::vector<char> text(static_cast<size_t>(length));
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

GLuint compile(GLenum stage, const std::string& source, const std::string& name, Log& log) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    log.write("renderer: shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
              " does not compile: " + infoLog(shader, false));
    glDeleteShader(shader);
    return 0;
}

}  // namespace

std::string takeGlErrors() {
    std::string errors;
    // glGetError hands out one error a call. The limit ends the loop even if a context keeps
    // reporting them. Two errors give, for example, "0x0500 0x0502".
    for (int i = 0; i < 16; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", e);
        errors += (errors.empty() ? "" : " ") + std::string(code);
    }
    return errors;
}

GlProgram::~GlProgram() {
    if (m_program) glDeleteProgram(m_program);
}

bool GlProgram::build(GlslDialect dialect, const std::string& name, const std::string& defines,
                      const char* vertexSource, const char* fragmentSource, Log& log) {
    std::string head = versionLine(dialect);
    head += defines;
    GLuint vs = compile(GL_VERTEX_SHADER, head + vertexSource, name, log);
    // Skipped when the vertex stage failed, so only that stage's message is logged.
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, head + fragmentSource, name, log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        log.write("renderer: shader " + name + " does not link: " + infoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    if (m_program) glDeleteProgram(m_program);
    m_program = program;
    // Locations belong to one linked program, so callers that stored any must look them up again
    // after a build.
    m_uniforms.clear();
    return true;
}

GLint GlProgram::uniform(const char* name) {
    auto it = m_uniforms.find(name);
    if (it != m_uniforms.end()) return it->second;
    GLint location = glGetUniformLocation(m_program, name);
    // A missing uniform's -1 is remembered as well; GL ignores values set at location -1.
    m_uniforms.emplace(name, location);
    return location;
}

}  // namespace fp
