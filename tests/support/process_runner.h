// Test support for the black-box tests and benchmarks of whole programs: temporary folders,
// files, and running a program with a chosen environment and working directory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

// What one run of a program left behind.
struct ProcessResult {
  // Exit status, or 128 + the signal number when a signal ended it.
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh folder under the build's test folder (or /tmp), removed by its destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's absolute, real path.
  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string at(const std::string& relative) const;

 private:
  std::string path_;
};

// Writes text into the file (creating folders on the way); mode 0755 when executable.
void write_file(const std::string& path, const std::string& text, bool executable = false);
// The whole file, or the empty text when it cannot be read.
std::string read_file(const std::string& path);
// Copies the file with its mode bits.
void copy_file(const std::string& from, const std::string& to);

// Runs argv[0] with the arguments in folder cwd. The environment holds only what env gives
// (a value-less "unset" is expressed by leaving the name out), plus PATH.
ProcessResult run_program(const std::vector<std::string>& argv, const std::string& cwd,
                          const std::map<std::string, std::string>& env);

// The lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string& text);
// The lines of text that are in the set of interesting texts, in their order.
std::vector<std::string> lines_among(const std::string& text,
                                     const std::vector<std::string>& wanted);
