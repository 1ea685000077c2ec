// Texture objects: handles, the 256 hash buckets and the bound object.
//
// The store belongs to the display's GL context: it is opened when the context is created and
// forgotten when it is deleted; without a context every function does nothing (generation
// writes no handle). Binding acts at once here.
#include "gl/gl_textures.h"

#include <cassert>

#include "upper/upper_memory.h"

namespace {

bool texture_store_live = false;
GLTextureObject* texture_buckets[GL_TEXTURE_BUCKETS];
GLTextureObject* bound_texture = nullptr;

GLTextureObject* find_texture(int32_t handle) {
  for (GLTextureObject* t = texture_buckets[static_cast<uint32_t>(handle) % GL_TEXTURE_BUCKETS];
       t != nullptr; t = t->next) {
    if (t->handle == handle) return t;
  }
  return nullptr;
}

// A zero-filled object linked at the head of its bucket; null when upper memory is full.
GLTextureObject* alloc_texture(int32_t handle) {
  auto* t = static_cast<GLTextureObject*>(glMemAllocZero(sizeof(GLTextureObject)));
  if (t == nullptr) return nullptr;
  t->handle = handle;
  GLTextureObject*& head = texture_buckets[static_cast<uint32_t>(handle) % GL_TEXTURE_BUCKETS];
  t->prev = nullptr;
  t->next = head;
  if (head != nullptr) head->prev = t;
  head = t;
  return t;
}

}  // namespace

void gl_texture_store_open() {
  for (GLTextureObject*& head : texture_buckets) head = nullptr;
  bound_texture = nullptr;
  texture_store_live = true;
  alloc_texture(0);
}

void gl_texture_store_close() {
  for (GLTextureObject*& head : texture_buckets) head = nullptr;
  bound_texture = nullptr;
  texture_store_live = false;
}

GLTextureObject* gl_bound_texture() { return texture_store_live ? bound_texture : nullptr; }

void glGenTextures(int n, unsigned int* textures) {
  if (!texture_store_live || n <= 0) return;
  int32_t largest = 0;
  for (GLTextureObject* head : texture_buckets) {
    for (GLTextureObject* t = head; t != nullptr; t = t->next) {
      if (t->handle > largest) largest = t->handle;
    }
  }
  for (int i = 0; i < n; ++i) {
    textures[i] = static_cast<unsigned int>(largest) + 1u + static_cast<unsigned int>(i);
  }
}

void glBindTexture(int target, unsigned int texture) {
  int32_t handle = static_cast<int32_t>(texture);
  assert(target == GL_TEXTURE_2D && handle >= 0);
  if (!texture_store_live || target != GL_TEXTURE_2D || handle < 0) return;
  GLTextureObject* t = find_texture(handle);
  if (t == nullptr) t = alloc_texture(handle);
  // Out of upper memory the binding stays as it was.
  if (t != nullptr) bound_texture = t;
}

void glDeleteTextures(int n, const unsigned int* textures) {
  if (!texture_store_live || n <= 0) return;
  for (int i = 0; i < n; ++i) {
    int32_t handle = static_cast<int32_t>(textures[i]);
    if (handle == 0) continue;
    GLTextureObject* t = find_texture(handle);
    if (t == nullptr) continue;
    if (t == bound_texture) glBindTexture(GL_TEXTURE_2D, 0);
    if (t->prev != nullptr) {
      t->prev->next = t->next;
    } else {
      texture_buckets[static_cast<uint32_t>(handle) % GL_TEXTURE_BUCKETS] = t->next;
    }
    if (t->next != nullptr) t->next->prev = t->prev;
    for (GLTextureImage& level : t->images) {
      if (level.pixels != nullptr) glMemFree(level.pixels);
    }
    glMemFree(t);
  }
}
