// Absolute and case-matched paths of write-backs, and the atomic replacement of a file.
#include "runtime/files/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/files/name_compare.h"

RtString absolute_path(const RtString& path) {
  if (path.CharAt(0) == '/') return path;
  char* cwd = getcwd(nullptr, 0);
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
  if (stat(target.CStr(), &info) != 0 && errno == ENOENT) {
    const char* text = path.CStr();
    const char* slash = std::strrchr(text, '/');
    RtString dir(text);
    const char* wanted = text;
    if (slash != nullptr) {
      dir.Truncate(static_cast<uint32_t>(slash - text));
      wanted = slash + 1;
    }
    const char* listed = slash == nullptr ? "." : dir.Length() > 0 ? dir.CStr() : "/";
    if (DIR* listing = opendir(listed)) {
      while (dirent* entry = readdir(listing)) {
        if (names_equal_nocase(entry->d_name, wanted)) {
          target = slash == nullptr ? RtString() : dir;
          if (slash != nullptr) target.AppendCString("/");
          target.AppendCString(entry->d_name);
          break;
        }
      }
      closedir(listing);
    }
  }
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
  if (temp_.Length() > 0) unlink(temp_.CStr());
}

std::FILE* FileReplacement::Begin(const RtString& target) {
  target_ = target;
  struct stat info;
  mode_t mode;
  if (stat(target.CStr(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  RtString temp(target);
  temp.AppendCString(".XXXXXX");
  if (temp.Length() <= target.Length()) return nullptr;
  fd_ = mkostemp(temp.Data(), O_CLOEXEC);
  if (fd_ < 0) return nullptr;
  temp_ = temp;
  if (fchmod(fd_, mode) != 0) return nullptr;
  stream_ = fdopen(fd_, "wb");
  return stream_;
}

bool FileReplacement::Commit(bool written) {
  if (stream_ == nullptr) return false;
  bool ok = written;
  ok = std::fflush(stream_) == 0 && ok;
  ok = fsync(fd_) == 0 && ok;
  ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  fd_ = -1;
  if (!ok || std::rename(temp_.CStr(), target_.CStr()) != 0) return false;
  temp_ = RtString();
  return true;
}
