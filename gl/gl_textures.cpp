// Texture objects: handles, the context's 256 hash buckets and the bound object.
//
// Without a context every function does nothing (generation writes no handle). Binding acts at
// once here.
#include "gl/gl_textures.h"

#include <cassert>

#include "gl/gl_context.h"
#include "gl/gl_memory.h"

namespace {

GLTextureObject*& bucket_of(GLContext* c, int32_t handle) {
  return c->texture_buckets[static_cast<uint32_t>(handle) % GL_TEXTURE_BUCKETS];
}

GLTextureObject* find_texture(GLContext* c, int32_t handle) {
  for (GLTextureObject* t = bucket_of(c, handle); t != nullptr; t = t->next) {
    if (t->handle == handle) return t;
  }
  return nullptr;
}

void free_texture(GLTextureObject* t) {
  for (GLTextureImage& level : t->images) gl_free(level.pixels);
  gl_free(t);
}

}  // namespace

GLTextureObject* glAllocTexture(GLContext* c, int32_t handle) {
  auto* t = gl_alloc_zero<GLTextureObject>();
  if (t == nullptr) return nullptr;
  t->handle = handle;
  GLTextureObject*& head = bucket_of(c, handle);
  t->prev = nullptr;
  t->next = head;
  if (head != nullptr) head->prev = t;
  head = t;
  return t;
}

void glFreeTextureObjects(GLContext* c) {
  if (c->texture_buckets == nullptr) return;
  for (int32_t b = 0; b < GL_TEXTURE_BUCKETS; ++b) {
    for (GLTextureObject* t = c->texture_buckets[b]; t != nullptr;) {
      GLTextureObject* next = t->next;
      free_texture(t);
      t = next;
    }
    c->texture_buckets[b] = nullptr;
  }
  c->bound_texture = nullptr;
}

GLTextureObject* gl_bound_texture() {
  return gl_current_context != nullptr ? gl_current_context->bound_texture : nullptr;
}

void glGenTextures(GLsizei n, GLuint* textures) {
  GLContext* c = gl_current_context;
  if (c == nullptr || n <= 0) return;
  int32_t largest = 0;
  for (int32_t b = 0; b < GL_TEXTURE_BUCKETS; ++b) {
    for (GLTextureObject* t = c->texture_buckets[b]; t != nullptr; t = t->next) {
      if (t->handle > largest) largest = t->handle;
    }
  }
  for (GLsizei i = 0; i < n; ++i) {
    textures[i] = static_cast<GLuint>(largest) + 1u + static_cast<GLuint>(i);
  }
}

void glBindTexture(GLenum target, GLuint texture) {
  int32_t handle = static_cast<int32_t>(texture);
  assert(target == GL_TEXTURE_2D && handle >= 0);
  GLContext* c = gl_current_context;
  if (c == nullptr || target != GL_TEXTURE_2D || handle < 0) return;
  GLTextureObject* t = find_texture(c, handle);
  if (t == nullptr) t = glAllocTexture(c, handle);
  // Out of upper memory the binding stays as it was.
  if (t != nullptr) c->bound_texture = t;
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
  GLContext* c = gl_current_context;
  if (c == nullptr || n <= 0) return;
  for (GLsizei i = 0; i < n; ++i) {
    int32_t handle = static_cast<int32_t>(textures[i]);
    if (handle == 0) continue;
    GLTextureObject* t = find_texture(c, handle);
    if (t == nullptr) continue;
    if (t == c->bound_texture) glBindTexture(GL_TEXTURE_2D, 0);
    if (t->prev != nullptr) {
      t->prev->next = t->next;
    } else {
      bucket_of(c, handle) = t->next;
    }
    if (t->next != nullptr) t->next->prev = t->prev;
    free_texture(t);
  }
}
