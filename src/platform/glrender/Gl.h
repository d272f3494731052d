#pragma once
// The OpenGL ES 3.0 / WebGL 2 entry points. Only this feature set is used, so the same
// renderer runs on a GLES 3 context, a GL 3.3 core context and in the browser.
#include <GLES3/gl3.h>

#include <string>

namespace fp {

// The shading language heading that the current context understands.
enum class GlslDialect { Es300, Core330 };

// Names of the GL errors raised since the last call ("" when there were none).
std::string takeGlErrors();

}  // namespace fp
