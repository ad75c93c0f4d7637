#pragma once
// One GLSL source for both targets: the bodies are written in the common subset of GLSL 3.30
// core and GLSL ES 3.00, and only the first lines differ (the version, and the precisions
// that ES requires).

#include <string>
#include <string_view>

namespace render {

enum class GlDialect {
  Desktop33,  // OpenGL 3.3 core: "#version 330 core"
  Es30,       // OpenGL ES 3.0 and WebGL 2: "#version 300 es" with default precisions
};

/// The full shader text for `dialect`: its preamble followed by `body`.
std::string shaderSource(GlDialect dialect, std::string_view body);

}  // namespace render
