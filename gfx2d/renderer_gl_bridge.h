// The GL renderer as the 2D renderer's own code and its commands reach it outside the GL
// bridge operations: the current GL colour and the extension lookup of the screen set-up.
// Internal to gfx2d.
#pragma once

// Bits of renderer_gl_find_extensions.
constexpr int kGlExtensionMultitexture = 1;
constexpr int kGlExtensionFragmentProgram = 2;

// glColor4f with the factor in all four components.
void renderer_gl_color(float factor);

// Looks for "GL_ARB_multitexture" and "GL_ARB_fragment_program" as whole names in the GL
// renderer's extension string and returns the bits of those found. This renderer's string is
// empty, so the optional multitexture and fragment-program paths of the bridge stay unused.
int renderer_gl_find_extensions();
