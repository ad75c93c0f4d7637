/*
 * Picks the preamble by dialect and appends the body after it, because GLSL wants the version
 * directive first; a body must therefore carry no version line of its own.
 */
#include "render/shader_source.h"

namespace render {

std::string shaderSource(GlDialect dialect, std::string_view body) {
  std::string text = dialect == GlDialect::Desktop33 ? "#version 330 core\n"
                                                     : "#version 300 es\n"
                                                       "precision highp float;\n"
                                                       "precision highp int;\n"
                                                       "precision mediump sampler2DArray;\n";
  text += body;
  return text;
}

}  // namespace render
