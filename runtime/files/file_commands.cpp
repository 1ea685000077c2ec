// The file and directory commands.
#include "runtime/files/file_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/core/number.h"
#include "runtime/files/file_replace.h"
#include "runtime/files/fopen_case.h"

namespace {

// Block size of a copy.
constexpr size_t kCopyBlock = 4096;

// Whether the target names the file that is open as the source (same device and inode),
// following letter case and links as the target's open would.
bool is_same_file(std::FILE* source, const RtString& target) {
  struct stat from;
  struct stat to;
  if (fstat(fileno(source), &from) != 0) return false;
  if (stat(write_target(target).CStr(), &to) != 0) return false;
  return from.st_dev == to.st_dev && from.st_ino == to.st_ino;
}

// The stream's size, measured by seeking to its end and back; -1 when it cannot be measured.
int64_t stream_size(std::FILE* stream) {
  if (fseeko(stream, 0, SEEK_END) != 0) return -1;
  const off_t size = ftello(stream);
  if (fseeko(stream, 0, SEEK_SET) != 0) return -1;
  return static_cast<int64_t>(size);
}

}  // namespace

double cmd_file_exists(const RtString& name) {
  std::FILE* stream = fopen_case(name.CStr(), "rb");
  if (stream == nullptr) return 0.0;
  std::fclose(stream);
  return 1.0;
}

double cmd_file_size(const RtString& name) {
  std::FILE* stream = fopen_case_regular(name.CStr());
  if (stream == nullptr) return 0.0;
  struct stat info;
  const int64_t size = fstat(fileno(stream), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
  std::fclose(stream);
  if (size <= 0) return 0.0;
  return size > static_cast<int64_t>(UINT32_MAX) ? static_cast<double>(UINT32_MAX)
                                                 : static_cast<double>(size);
}

void cmd_copy_file(const RtString& source, const RtString& target) {
  std::FILE* from = fopen_case_regular(source.CStr());
  if (from == nullptr) return;
  // Opening the source itself for writing would empty it before a byte is read.
  if (is_same_file(from, target)) {
    std::fclose(from);
    return;
  }
  std::FILE* to = fopen_case(target.CStr(), "wb");
  if (to == nullptr) to = fopen_no_wait(target.CStr(), "wb");
  if (to == nullptr) {
    std::printf("can't write to file: %s\n", target.CStr());
    std::fclose(from);
    return;
  }
  int64_t left = stream_size(from);
  bool ok = left >= 0;
  unsigned char block[kCopyBlock];
  while (ok && left > 0) {
    const size_t n =
        left < static_cast<int64_t>(kCopyBlock) ? static_cast<size_t>(left) : kCopyBlock;
    ok = std::fread(block, n, 1, from) == 1 && std::fwrite(block, n, 1, to) == 1;
    left -= static_cast<int64_t>(n);
  }
  std::fclose(from);
  // A failed copy leaves no partial file behind; a target that is no regular file (a device, a
  // FIFO, reached by its name or through a link) was never a copy and stays.
  struct stat written;
  const bool regular = fstat(fileno(to), &written) == 0 && S_ISREG(written.st_mode);
  ok = std::fclose(to) == 0 && ok;
  if (!ok && regular) std::remove(target.CStr());
}

int32_t cmd_delete_file(const RtString& name) { return std::remove(name.CStr()) == 0 ? 0 : -1; }

int32_t cmd_directory_exists(const char* path) {
  struct stat info;
  return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

RtString cmd_current_directory() {
  RtString directory;
  if (char* cwd = getcwd(nullptr, 0)) {
    directory.AssignCString(cwd);
    std::free(cwd);
  }
  for (int32_t i = 0; i < directory.Length(); ++i) {
    if (directory.CharAt(static_cast<uint32_t>(i)) == '\\') {
      directory.SetCharAt(static_cast<uint32_t>(i), '/');
    }
  }
  if (directory.Length() == 0 ||
      directory.CharAt(static_cast<uint32_t>(directory.Length() - 1)) != '/') {
    directory.AppendCString("/");
  }
  return directory;
}
