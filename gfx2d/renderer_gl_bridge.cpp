// The GL colour and extension lookup of the 2D renderer, held back until the GL renderer's
// public entry points (glColor4f, glGetString) are linked into zt_gl.
//
// Until then the GL colour lives only in the renderer's color_factor, and the extension string
// counts as empty, which is also what the GL renderer reports, so no optional table is filled.
#include "gfx2d/renderer_gl_bridge.h"

void renderer_gl_color(float factor) { static_cast<void>(factor); }

void renderer_gl_find_extensions() {}
