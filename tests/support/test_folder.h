// Temporary folders of the tests, under the build tree's test folder (ZT_TEST_TMP, /tmp when a
// program is built without it), so that a test writes nowhere else.
#pragma once

#include <string>

// A fresh, empty folder named prefix-XXXXXX under the test folder, which is made first when
// missing; its absolute real path, or the empty text when it cannot be made.
std::string make_test_folder(const std::string& prefix);

// The same under /tmp, for tests whose absolute paths must fit the engine's fixed path buffers
// wherever the checkout lies.
std::string make_short_test_folder(const std::string& prefix);

// Creates the folder and its parents; false when one cannot be made.
bool make_folders(const std::string& path);

// Changes the current folder for the life of the object and back afterwards. Tests use it to
// name their files relative to their own folder where a path of the checkout's length could
// reach a limit or a cut message.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  // Whether the change succeeded.
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

// Removes a folder and everything in it (nothing to do when it does not exist); false when that
// failed.
bool remove_test_folder(const std::string& path);
