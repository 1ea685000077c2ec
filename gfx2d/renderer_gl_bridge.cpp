// The GL colour and the extension lookup of the 2D renderer, through the GL renderer's public
// entry points.
#include "gfx2d/renderer_gl_bridge.h"

#include <GL/gl.h>

#include <cstring>

namespace {

// 1 when the space-separated list holds the name as a whole word.
bool has_word(const char* list, const char* name) {
  const size_t length = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[length] == '\0' || p[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

void renderer_gl_color(float factor) { glColor4f(factor, factor, factor, factor); }

int renderer_gl_find_extensions() {
  const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (list == nullptr) return 0;
  int found = 0;
  if (has_word(list, "GL_ARB_multitexture")) found |= kGlExtensionMultitexture;
  if (has_word(list, "GL_ARB_fragment_program")) found |= kGlExtensionFragmentProgram;
  return found;
}
