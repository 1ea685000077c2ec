// Replacing a file atomically, for the write-backs of settings files and line files, saved
// models, downloads and unpacked media-pack entries: the new contents go to a temporary file in
// the same directory, which takes the target's name only once every write, the flush, the sync
// (unless left out) and the close succeeded.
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

// Modes of ReplacementOptions that stand for the mode a new file gets (0666 less the umask),
// and for the target's own mode when the target exists, else a new file's.
constexpr mode_t kNewFileMode = static_cast<mode_t>(-2);
constexpr mode_t kTargetsMode = static_cast<mode_t>(-1);

// What a replacement's file is made with and how it is brought to disk.
struct ReplacementOptions {
  // The temporary file's mode, which the target then has; or kNewFileMode or kTargetsMode.
  mode_t mode = kTargetsMode;
  // Whether the file is synced to disk before it takes the target's name.
  bool sync = true;
  // Whether a descriptor of the file is kept open after a successful commit, for the caller to
  // take (TakeDescriptor); a lock taken through the stream's descriptor stays with it.
  bool keep_descriptor = false;
};

// One replacement of a target file. The temporary file is removed unless a commit succeeds.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file beside target with the options' mode; the stream to write to,
  // or null when it cannot be made.
  std::FILE* Begin(const RtString& target, const ReplacementOptions& options = {});
  // Flushes, syncs and closes the stream and renames the temporary file over the target.
  // written: whether every write into the stream succeeded. False when anything failed; the
  // target is then as it was.
  bool Commit(bool written);
  // Commit that never replaces anything: the file is linked at the target's name only when
  // nothing stands there; false, with errno EEXIST, when something does. The temporary name
  // goes either way.
  bool CommitIfAbsent(bool written);
  // After a successful commit with keep_descriptor: a close-on-exec descriptor of the file,
  // which the caller then owns; -1 otherwise.
  int TakeDescriptor();

 private:
  // Flushes, syncs and closes the stream (keeping a descriptor when asked); false when any of
  // it failed or written is false.
  bool Finish(bool written);

  RtString target_;
  RtString temp_;
  ReplacementOptions options_;
  std::FILE* stream_ = nullptr;
  int fd_ = -1;
  int kept_fd_ = -1;
};
