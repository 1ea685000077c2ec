// fopen_case: the exact-name open, then the letter-case search of the file's directory.

#include "runtime/files/fopen_case.h"

#include <dirent.h>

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

// First entry of dir whose name equals wanted with letter case ignored, copied into a new
// malloc'd string; null when there is none or the directory cannot be listed (*listed false).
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

}  // namespace

FILE* fopen_case(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  if (FILE* probe = std::fopen(path, "rb")) {
    std::fclose(probe);
    if (FILE* stream = std::fopen(path, mode)) return stream;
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
  FILE* stream = std::fopen(rebuilt, mode);
  std::printf("can open(\"%s\", \"%s\");\n", rebuilt, mode);
  std::free(rebuilt);
  return stream;
}
