// Replacing a file atomically, for the write-backs of settings files and line files: the new
// contents go to a temporary file in the same directory, which is renamed over the target only
// once every write, the flush, the sync and the close succeeded. Internal to runtime/files.
#pragma once

#include <cstdio>

#include "runtime/core/rt_string.h"

// path with the current directory in front when it is relative (path itself when the current
// directory cannot be had).
RtString absolute_path(const RtString& path);

// The file a write of path replaces: path itself when it exists, else the first entry of its
// directory whose name differs only in letter case (the file the case-blind open would
// write), else path; symbolic links are followed.
RtString write_target(const RtString& path);

// One replacement of a target file. The temporary file is removed unless Commit succeeds.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file beside target with the target's mode (or the mode a new file
  // gets); the stream to write to, or null when it cannot be made.
  std::FILE* Begin(const RtString& target);
  // Flushes, syncs and closes the stream and renames the temporary file over the target.
  // written: whether every write into the stream succeeded. False when anything failed; the
  // target is then as it was.
  bool Commit(bool written);

 private:
  RtString target_;
  RtString temp_;
  std::FILE* stream_ = nullptr;
  int fd_ = -1;
};
