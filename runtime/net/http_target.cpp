// The web download's target file and its temporary file next to it.
#include "runtime/net/http_target.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "runtime/core/rt_string.h"
#include "runtime/files/file_replace.h"
#include "runtime/files/fopen_case.h"

namespace {

char* copy_text(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

// What fopen_case finds for the name: the file's own path (links resolved) and its status.
// Null when no file of that name exists in any letter case or the path cannot be found out.
char* find_existing(const char* name, struct stat* status) {
  FILE* existing = fopen_case(name, "rb");
  if (existing == nullptr) return nullptr;
  char* found = nullptr;
  const int fd = fileno(existing);
  if (fstat(fd, status) == 0) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    found = static_cast<char*>(std::malloc(PATH_MAX));
    const ssize_t length = found != nullptr ? readlink(link, found, PATH_MAX - 1) : -1;
    if (length > 0 && length < PATH_MAX - 1) {
      found[length] = '\0';
    } else {
      std::free(found);
      found = nullptr;
    }
  }
  std::fclose(existing);
  return found;
}

// A new, empty file next to path, the temporary file of a save (file_replace.h), with the mode
// a new file gets (or mode, when keep_mode); its name is stored in *name (malloc'd). -1 when
// none could be made.
int make_temporary(const char* path, bool keep_mode, mode_t mode, char** name) {
  if (!keep_mode) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  RtString temporary;
  const int fd = create_save_temporary(RtString(path), mode, &temporary);
  if (fd < 0) return -1;
  *name = copy_text(temporary.CStr());
  if (*name != nullptr) return fd;
  close(fd);
  unlink(temporary.CStr());
  return -1;
}

void release(HttpTarget* target) {
  std::free(target->path);
  std::free(target->temporary);
  target->file = nullptr;
  target->path = nullptr;
  target->temporary = nullptr;
}

}  // namespace

bool http_target_open(HttpTarget* target, const char* name) {
  target->file = nullptr;
  target->temporary = nullptr;
  struct stat status = {};
  target->path = find_existing(name, &status);
  const bool exists = target->path != nullptr;
  if (!exists) target->path = copy_text(name);
  if (target->path == nullptr) return false;
  if (exists && S_ISDIR(status.st_mode)) {
    release(target);
    return false;
  }
  // Whatever the target is (a regular file, a FIFO, a device), the body goes beside it and
  // replaces it, as a save does: the target is never opened for writing, which could wait.
  const int fd = make_temporary(target->path, exists, status.st_mode & 0777, &target->temporary);
  if (fd >= 0) {
    target->file = fdopen(fd, "wb");
    if (target->file == nullptr) {
      close(fd);
      unlink(target->temporary);
    }
  }
  if (target->file == nullptr) {
    release(target);
    return false;
  }
  return true;
}

bool http_target_commit(HttpTarget* target) {
  if (target->file == nullptr) {
    release(target);
    return false;
  }
  bool saved = std::fflush(target->file) == 0;
  saved = fsync(fileno(target->file)) == 0 && saved;
  saved = std::fclose(target->file) == 0 && saved;
  saved = saved && std::rename(target->temporary, target->path) == 0;
  if (!saved) unlink(target->temporary);
  release(target);
  return saved;
}

void http_target_discard(HttpTarget* target) {
  if (target->file != nullptr) std::fclose(target->file);
  if (target->temporary != nullptr) unlink(target->temporary);
  release(target);
}
