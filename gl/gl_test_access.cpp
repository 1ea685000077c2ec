// Direct access to the GL renderer's state for tests and benchmarks (gl_test_access.h).
#include "gl/gl_test_access.h"

#include "gl/gl_context.h"

const GLTextureObject* gl_peek_texture_object(GLuint handle) {
  const GLContext* c = gl_current_context;
  if (c == nullptr) return nullptr;
  for (const GLTextureObject* t = c->texture_buckets[handle % kTextureBuckets]; t != nullptr;
       t = t->next) {
    if (t->handle == static_cast<int32_t>(handle)) return t;
  }
  return nullptr;
}
