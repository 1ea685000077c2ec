// The GL renderer as the 2D renderer's own code and its commands reach it outside the GL
// bridge operations: the current GL colour and the extension lookup of the screen set-up.
// Internal to gfx2d.
#pragma once

// glColor4f with the factor in all four components.
void renderer_gl_color(float factor);

// Looks for "GL_ARB_multitexture" and "GL_ARB_fragment_program" in the GL renderer's extension
// string and fills the optional entry-point tables of the bridge for those found.
void renderer_gl_find_extensions();
