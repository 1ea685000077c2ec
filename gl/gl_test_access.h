// Direct access to the GL renderer's state, for tests and benchmarks only (never for engine
// code): looks at what the current context holds without the side effects of the GL calls that
// would reach it. Built as a library of its own (zt_gl_test_access) that only tests/ and bench/
// link.
#pragma once

#include <GL/gl.h>

#include "gl/gl_textures.h"

// The current context's texture object of the handle, or null when the context has none (or
// there is no context). Unlike glBindTexture it creates and binds nothing.
const GLTextureObject* gl_peek_texture_object(GLuint handle);
