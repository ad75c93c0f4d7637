/*
 * Fills the table of GL function pointers by name in one pass, gathering the names not found
 * instead of stopping early.
 */
#include "render/gl_api.h"

namespace render {

std::string GlApi::load(GetProcAddress getProc) {
  std::string missing;
#define SF_GL_LOAD(name, type)                        \
  name = reinterpret_cast<type>(getProc("gl" #name)); \
  if (name == nullptr) missing += (missing.empty() ? "gl" : " gl") + std::string(#name);
  SF_GL_FUNCTIONS(SF_GL_LOAD)
#undef SF_GL_LOAD
  return missing;
}

}  // namespace render
