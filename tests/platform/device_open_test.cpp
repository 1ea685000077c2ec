// The device back end's opens, on ordinary files of the build host: every descriptor is
// close-on-exec (a started program does not inherit it) and keeps the flags asked for; and no
// file of the back end opens anything another way.
#include "platform/device/device_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/support/process_runner.h"

namespace {

TEST(DeviceOpen, DescriptorsAreCloseOnExecWithTheFlagsAskedFor) {
  TempFolder dir;
  write_file(dir.at("device"), "data");
  const struct {
    int flags;
    const char* name;
  } cases[] = {
      {O_RDONLY, "read"},
      {O_RDWR, "read-write"},
      {O_RDWR | O_NONBLOCK, "read-write, non-blocking"},
  };
  for (const auto& c : cases) {
    const int fd = device_open(dir.at("device").c_str(), c.flags);
    ASSERT_GE(fd, 0) << c.name;
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << c.name;
    const int status = fcntl(fd, F_GETFL);
    EXPECT_EQ(status & O_ACCMODE, c.flags & O_ACCMODE) << c.name;
    EXPECT_EQ(status & O_NONBLOCK, c.flags & O_NONBLOCK) << c.name;
    // A program started now finds no such descriptor.
    const std::string fd_path = "/proc/self/fd/" + std::to_string(fd);
    const ProcessResult child =
        run_program({"/bin/sh", "-c", "[ ! -e " + fd_path + " ]"}, dir.path(), {});
    EXPECT_EQ(child.status, 0) << c.name << ": the started program inherited " << fd_path;
    close(fd);
  }
}

TEST(DeviceOpen, MissingDeviceFails) {
  TempFolder dir;
  errno = 0;
  EXPECT_EQ(device_open(dir.at("no-such-device").c_str(), O_RDWR), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(DeviceOpen, TheBackEndOpensDevicesOnlyThroughIt) {
  namespace fs = std::filesystem;
  const std::regex other_open(R"(\b(open|open64|openat|creat|fopen)\s*\()");
  std::string found;
  int files = 0;
  const fs::path back_end = fs::path(ZT_SOURCE_DIR) / "platform/device";
  for (const auto& entry : fs::recursive_directory_iterator(back_end)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".cpp" || file.filename() == "device_open.cpp") continue;
    ++files;
    std::ifstream stream(file);
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number) {
      if (std::regex_search(line, other_open)) {
        found += file.filename().string() + ":" + std::to_string(number) + ": " + line + "\n";
      }
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_EQ(found, "");
}

}  // namespace
