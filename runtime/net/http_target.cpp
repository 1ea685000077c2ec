// The web download's target file, found as the case-blind open finds it.
#include "runtime/net/http_target.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "runtime/core/rt_string.h"
#include "runtime/files/fopen_case.h"

namespace {

// What fopen_case finds for the name: the file's own path (links resolved) and its status.
// Empty when no file of that name exists in any letter case or the path cannot be found out.
RtString find_existing(const char* name, struct stat* status) {
  RtString found;
  FILE* existing = fopen_case(name, "rb");
  if (existing == nullptr) return found;
  const int fd = fileno(existing);
  if (fstat(fd, status) == 0) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char* path = static_cast<char*>(std::malloc(PATH_MAX));
    const ssize_t length = path != nullptr ? readlink(link, path, PATH_MAX - 1) : -1;
    if (length > 0 && length < PATH_MAX - 1) {
      path[length] = '\0';
      found.AssignCString(path);
    }
    std::free(path);
  }
  std::fclose(existing);
  return found;
}

}  // namespace

std::FILE* http_target_begin(FileReplacement* replacement, const char* name) {
  struct stat status = {};
  const RtString existing = find_existing(name, &status);
  const bool exists = existing.Length() > 0;
  if (exists && S_ISDIR(status.st_mode)) return nullptr;
  // Whatever the target is (a regular file, a FIFO, a device), the body goes beside it and
  // replaces it, as a save does: the target is never opened for writing, which could wait.
  ReplacementOptions options;
  options.mode = exists ? (status.st_mode & 0777) : kNewFileMode;
  return replacement->Begin(exists ? existing : RtString(name), options);
}
