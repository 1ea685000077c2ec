// Absolute and case-matched paths of write-backs, and the atomic replacement of a file.
#include "runtime/files/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "runtime/files/fopen_case.h"

namespace {

// What follows the target's name in the name of a save's temporary file.
constexpr char kSaveTempMark[] = ".zt-";
// sizeof counts the terminating NUL, so the mark is 4 characters long.
constexpr size_t kSaveTempMarkLength = sizeof kSaveTempMark - 1;
// The random characters mkostemp puts in place of the last six of the template.
constexpr size_t kSaveTempRandom = 6;

// Whether name is "." + prefix + six characters of mkostemp's alphabet; prefix holds the
// target's name part and the mark.
bool is_save_temporary(const char* name, const char* prefix, size_t prefix_length) {
  if (name[0] != '.' || std::strncmp(name + 1, prefix, prefix_length) != 0) return false;
  const char* random = name + 1 + prefix_length;
  // The name must end exactly six characters after the prefix, as in ".file.zt-a1B2c3".
  if (std::strlen(random) != kSaveTempRandom) return false;
  for (size_t i = 0; i < kSaveTempRandom; ++i) {
    const char c = random[i];
    const bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

// Removes the temporary files of earlier saves that folder holds for the prefix and that are
// old enough to have been left behind.
void remove_stale_temporaries(const char* folder, const char* prefix, size_t prefix_length) {
  DIR* listing = opendir(folder);
  if (listing == nullptr) return;
  const int folder_fd = dirfd(listing);
  const time_t now = std::time(nullptr);
  while (dirent* entry = readdir(listing)) {
    if (!is_save_temporary(entry->d_name, prefix, prefix_length)) continue;
    struct stat info;
    // AT_SYMLINK_NOFOLLOW examines a link itself, so the S_ISREG test below skips links instead of
    // following them.
    if (fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    // Files modified fewer than kStaleSaveSeconds ago are kept.
    if (now - info.st_mtime < static_cast<time_t>(kStaleSaveSeconds)) continue;
    unlinkat(folder_fd, entry->d_name, 0);
  }
  closedir(listing);
}

}  // namespace

RtString absolute_path(const RtString& path) {
  if (path.CharAt(0) == '/') return path;
  char* cwd = getcwd(nullptr, 0);
  // When the working directory cannot be read, the relative path comes back unchanged.
  if (cwd == nullptr) return path;
  RtString full(cwd);
  std::free(cwd);
  full.AppendCString("/");
  full.Append(path);
  return full;
}

RtString write_target(const RtString& path) {
  RtString target(path);
  struct stat info;
  // A case-matched name is searched for only when the exact path is missing; other stat errors
  // keep the path as given.
  if (stat(target.CStr(), &info) != 0 && errno == ENOENT) {
    const char* text = path.CStr();
    const char* slash = std::strrchr(text, '/');
    RtString dir(text);
    const char* wanted = text;
    if (slash != nullptr) {
      dir.Truncate(static_cast<uint32_t>(slash - text));
      wanted = slash + 1;
    }
    // "a/b" lists "a" for "b", "b" lists ".", and "/b" leaves dir empty and lists "/".
    const char* listed = slash == nullptr ? "." : dir.Length() > 0 ? dir.CStr() : "/";
    bool was_listed = false;
    if (char* match = find_case_match(listed, wanted, &was_listed)) {
      target = slash == nullptr ? RtString() : dir;
      if (slash != nullptr) target.AppendCString("/");
      target.AppendCString(match);
      std::free(match);
    }
  }
  // realpath fails for a path that still does not exist, and then the target is kept as built.
  if (char* real = realpath(target.CStr(), nullptr)) {
    target.AssignCString(real);
    std::free(real);
  }
  return target;
}

FileReplacement::~FileReplacement() {
  // The stream owns the descriptor once it exists.
  if (stream_ != nullptr) {
    std::fclose(stream_);
  } else if (fd_ >= 0) {
    close(fd_);
  }
  if (kept_fd_ >= 0) close(kept_fd_);
  // A temporary name that is still set was never committed, so the file is removed.
  if (temp_.Length() > 0) unlink(temp_.CStr());
}

int create_save_temporary(const RtString& target, mode_t mode, RtString* temp) {
  const char* text = target.CStr();
  const char* slash = std::strrchr(text, '/');
  const char* name = slash != nullptr ? slash + 1 : text;
  // The folder length includes the final slash, so "dir/file" gives 4.
  const uint32_t folder_length = static_cast<uint32_t>(name - text);
  size_t name_length = std::strlen(name);
  if (name_length > kSaveTempNameRoom) name_length = kSaveTempNameRoom;

  // The folder as written ("dir/", "/" or nothing), then ".", the name part, the mark and the
  // template's six characters.
  RtString path(target);
  path.Truncate(folder_length);
  RtString folder(path);
  if (folder.Length() == 0) folder.AssignCString(".");
  RtString prefix(name);
  prefix.Truncate(static_cast<uint32_t>(name_length));
  prefix.AppendCString(kSaveTempMark);
  path.AppendCString(".");
  path.Append(prefix);
  path.AppendCString("XXXXXX");
  // For "dir/file" the path is "dir/.file.zt-XXXXXX", that is 4 + 1 + 4 + 4 + 6 = 19 characters.
  if (static_cast<size_t>(path.Length()) !=
      folder_length + 1 + name_length + kSaveTempMarkLength + kSaveTempRandom) {
    return -1;
  }
  remove_stale_temporaries(folder.CStr(), prefix.CStr(), static_cast<size_t>(prefix.Length()));
  // mkostemp overwrites the six X characters in the path's own buffer, which is why temp receives
  // the path only after this call.
  const int fd = mkostemp(path.Data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // The mode is set on the descriptor, and on failure the file just created is removed.
  if (fchmod(fd, mode) != 0) {
    close(fd);
    unlink(path.CStr());
    return -1;
  }
  *temp = path;
  return fd;
}

std::FILE* FileReplacement::Begin(const RtString& target, const ReplacementOptions& options) {
  target_ = target;
  options_ = options;
  mode_t mode = options.mode;
  struct stat info;
  // kTargetsMode copies an existing target's permission bits; a missing target or kNewFileMode
  // gives 0666 less the umask (mask 022 gives 0644), read by setting the mask and restoring it.
  if (mode == kTargetsMode && stat(target.CStr(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else if (mode == kTargetsMode || mode == kNewFileMode) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fd_ = create_save_temporary(target, mode, &temp_);
  if (fd_ < 0) return nullptr;
  // If fdopen fails, fd_ stays set, and the destructor closes it and removes the temporary.
  stream_ = fdopen(fd_, "wb");
  return stream_;
}

bool FileReplacement::Finish(bool written) {
  if (stream_ == nullptr) return false;
  bool ok = written;
  // The flush runs even when written is false, because its result is combined after the call.
  ok = std::fflush(stream_) == 0 && ok;
  if (options_.sync) ok = fsync(fd_) == 0 && ok;
  if (ok && options_.keep_descriptor) {
    // The duplicate is taken before fclose, so it outlives the stream's descriptor.
    kept_fd_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    ok = kept_fd_ >= 0;
  }
  ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  fd_ = -1;
  if (!ok && kept_fd_ >= 0) {
    close(kept_fd_);
    kept_fd_ = -1;
  }
  return ok;
}

bool FileReplacement::Commit(bool written) {
  // On failure temp_ stays set, so the destructor removes the temporary file.
  if (!Finish(written) || std::rename(temp_.CStr(), target_.CStr()) != 0) {
    if (kept_fd_ >= 0) close(kept_fd_);
    kept_fd_ = -1;
    return false;
  }
  temp_ = RtString();
  return true;
}

bool FileReplacement::CommitIfAbsent(bool written) {
  const bool finished = Finish(written);
  // link refuses an existing target, so nothing is overwritten; errno is kept before unlink can
  // change it, and it is 0 when Finish failed.
  const bool linked = finished && link(temp_.CStr(), target_.CStr()) == 0;
  const int error = finished && !linked ? errno : 0;
  unlink(temp_.CStr());
  temp_ = RtString();
  if (!linked) {
    if (kept_fd_ >= 0) close(kept_fd_);
    kept_fd_ = -1;
  }
  errno = error;
  return linked;
}

// The caller takes ownership of the descriptor, and the destructor no longer closes it.
int FileReplacement::TakeDescriptor() {
  const int fd = kept_fd_;
  kept_fd_ = -1;
  return fd;
}
