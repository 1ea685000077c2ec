// Replacing a file atomically, for the write-backs of settings files and line files, saved
// models and downloads: the new contents go to a temporary file in the same directory, which is
// renamed over the target only once every write, the flush, the sync and the close succeeded.
//
// The temporary file of target "dir/NAME" is "dir/.NAME.zt-XXXXXX" (NAME cut to its first
// kSaveTempNameRoom bytes, six random characters after the mark). A save that is killed leaves
// it behind; the next save of the same target removes those of its kind that are older than
// kStaleSaveSeconds, so none stays for long.
#pragma once

#include <sys/types.h>

#include <cstdio>

#include "runtime/core/rt_string.h"

// path with the current directory in front when it is relative (path itself when the current
// directory cannot be had).
RtString absolute_path(const RtString& path);

// The file a write of path replaces: path itself when it exists, else the first entry of its
// directory whose name differs only in letter case (the file the case-blind open would
// write), else path; symbolic links are followed.
RtString write_target(const RtString& path);

// Longest part of the target's name a temporary file's name keeps, so that the whole name
// ("." + part + ".zt-" + 6 characters) fits the 255 bytes a name may have.
constexpr size_t kSaveTempNameRoom = 244;
// Age from which a temporary file of an earlier save of the same target counts as left behind
// (a save still under way writes into its own file and keeps it younger).
constexpr long kStaleSaveSeconds = 60;

// Creates the temporary file of a save of target beside it, close-on-exec, with the mode
// given, after removing the left-behind temporary files of earlier saves of the same target
// (regular files of this user, older than kStaleSaveSeconds). The descriptor, with the file's
// path in *temp; -1 when it cannot be made.
int create_save_temporary(const RtString& target, mode_t mode, RtString* temp);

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
