// fopen_case: the exact-name open, then the letter-case search of the file's directory.

#include "runtime/files/fopen_case.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/files/name_compare.h"

namespace {

// Longest bare name (no "/") that is searched for in the current directory.
constexpr size_t kMaxBareName = 1021;

FILE* bail_out() {
  std::printf("fopen_case - bailing out\n");
  return nullptr;
}

// The open(2) flags of an fopen mode; false for a mode fopen does not know.
bool open_flags(const char* mode, int* flags) {
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': *flags = update ? O_RDWR : O_RDONLY; return true;
    case 'w': *flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; return true;
    case 'a': *flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; return true;
    default: return false;
  }
}

// Whether the exact name opens for reading (closed again at once).
bool opens_for_reading(const char* path) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

char* find_case_match(const char* dir, const char* wanted, bool* listed) {
  DIR* listing = opendir(dir);
  *listed = listing != nullptr;
  if (!listing) return nullptr;
  char* found = nullptr;
  while (dirent* entry = readdir(listing)) {
    if (names_equal_nocase(entry->d_name, wanted)) {
      size_t len = std::strlen(entry->d_name);
      found = static_cast<char*>(std::malloc(len + 1));
      if (found) std::memcpy(found, entry->d_name, len + 1);
      break;
    }
  }
  closedir(listing);
  return found;
}

FILE* fopen_no_wait(const char* path, const char* mode) {
  int flags = 0;
  if (path == nullptr || mode == nullptr || !open_flags(mode, &flags)) {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // Only the open must not wait; the stream's reads and writes wait as any stream's do.
  const int status = fcntl(fd, F_GETFL);
  FILE* stream = nullptr;
  if (status != -1 && fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != -1) stream = fdopen(fd, mode);
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return stream;
}

FILE* keep_if_regular(FILE* stream) {
  if (stream == nullptr) return nullptr;
  struct stat info;
  if (fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode)) return stream;
  std::fclose(stream);
  return nullptr;
}

FILE* fopen_case_regular(const char* path) { return keep_if_regular(fopen_case(path, "rb")); }

FILE* fopen_case(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  // For reading, the one open is the test too: a FIFO's writer is not left without a reader
  // between a test and the open.
  const bool reading = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
  if (reading || opens_for_reading(path)) {
    if (FILE* stream = fopen_no_wait(path, mode)) return stream;
  }
  std::printf("fopen(\"%s\", \"rb\") failed\n", path);

  const char* slash = std::strrchr(path, '/');
  char* dir = nullptr;
  const char* wanted;
  if (slash) {
    std::printf("internal error: relative pathname and non-matching case sensitivity\n");
    size_t dir_len = static_cast<size_t>(slash - path);
    dir = static_cast<char*>(std::malloc(dir_len + 1));
    if (!dir) return bail_out();
    std::memcpy(dir, path, dir_len);
    dir[dir_len] = '\0';
    wanted = slash + 1;
  } else {
    if (std::strlen(path) > kMaxBareName) return bail_out();
    wanted = path;
  }

  bool listed = false;
  char* match = find_case_match(dir ? dir : ".", wanted, &listed);
  if (!listed) {
    std::printf("cannot read directory %s - watch case sensitivity for directory names!\n",
                dir ? dir : ".");
  }
  if (!match) {
    std::free(dir);
    return bail_out();
  }

  char* rebuilt = match;
  if (dir) {
    size_t dir_len = std::strlen(dir);
    size_t match_len = std::strlen(match);
    rebuilt = static_cast<char*>(std::malloc(dir_len + 1 + match_len + 1));
    if (!rebuilt) {
      std::free(match);
      std::free(dir);
      return bail_out();
    }
    std::memcpy(rebuilt, dir, dir_len);
    rebuilt[dir_len] = '/';
    std::memcpy(rebuilt + dir_len + 1, match, match_len + 1);
    std::free(match);
    std::free(dir);
  }
  FILE* stream = fopen_no_wait(rebuilt, mode);
  std::printf("can open(\"%s\", \"%s\");\n", rebuilt, mode);
  std::free(rebuilt);
  return stream;
}
