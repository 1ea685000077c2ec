// Temporary folders of the tests (test_folder.h).
#include "tests/support/test_folder.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#ifndef ZT_TEST_TMP
// Root folder used when the build does not define ZT_TEST_TMP.
#define ZT_TEST_TMP "/tmp"
#endif

// Makes each prefix ending before a '/' and then the whole path, e.g. "/a/b" makes "/a", then
// "/a/b". Starting at 1 skips the empty prefix of an absolute path, and EEXIST counts as success.
bool make_folders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

namespace {

// mkdtemp fills in the XXXXXX of a writable copy. realpath resolves links in the root, and the
// unresolved name is used when it fails.
std::string make_folder_under(const std::string& root, const std::string& prefix) {
  if (!make_folders(root)) return std::string();
  std::string pattern = root + "/" + prefix + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return std::string();
  char* real = realpath(buffer.data(), nullptr);
  std::string made = real != nullptr ? real : buffer.data();
  std::free(real);
  return made;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

std::string make_test_folder(const std::string& prefix) {
  return make_folder_under(ZT_TEST_TMP, prefix);
}

std::string make_short_test_folder(const std::string& prefix) {
  return make_folder_under("/tmp", "zt-" + prefix);
}

// When getcwd fails, ok_ stays false, so the destructor does not try to change back.
CurrentFolder::CurrentFolder(const std::string& path) {
  char* here = getcwd(nullptr, 0);
  if (here == nullptr) return;
  previous_ = here;
  std::free(here);
  ok_ = chdir(path.c_str()) == 0;
}

CurrentFolder::~CurrentFolder() {
  if (ok_ && chdir(previous_.c_str()) != 0) std::abort();
}

// A missing path counts as already removed; an empty path is refused.
bool remove_test_folder(const std::string& path) {
  if (path.empty()) return false;
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;  // nothing there to remove
  // Depth first, links removed as links, never followed.
  return nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}
