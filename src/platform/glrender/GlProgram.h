#pragma once
// A linked shader program with its uniform locations looked up once.
#include <string>
#include <unordered_map>

#include "platform/glrender/Gl.h"

namespace fp {

class Log;

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles both stages with `defines` ("#define SKINNED 1\n") after the version line.
    // False, with the compiler's message in the log, when either stage or the link fails.
    bool build(GlslDialect dialect, const std::string& name, const std::string& defines, const char* vertexSource,
               const char* fragmentSource, Log& log);
    bool valid() const { return m_program != 0; }
    void use() const { glUseProgram(m_program); }
    // -1 when the program has no such active uniform.
    GLint uniform(const char* name);

private:
    GLuint m_program = 0;
    std::unordered_map<std::string, GLint> m_uniforms;
};

}  // namespace fp
