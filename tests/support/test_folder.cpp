// Temporary folders of the tests (test_folder.h).
#include "tests/support/test_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#ifndef ZT_TEST_TMP
#define ZT_TEST_TMP "/tmp"
#endif

bool make_folders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string make_test_folder(const std::string& prefix) {
  const std::string root = ZT_TEST_TMP;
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

bool remove_test_folder(const std::string& path) {
  if (path.empty() || path.find('\'') != std::string::npos) return false;
  const std::string command = "rm -rf '" + path + "'";
  return std::system(command.c_str()) == 0;
}
