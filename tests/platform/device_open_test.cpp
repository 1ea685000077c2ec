// The device back end's opens, on ordinary files of the build host: every descriptor is
// close-on-exec (a started program does not inherit it) and keeps the flags asked for; no file
// of the back end opens anything another way; and every other call of the tree that makes a
// descriptor makes it close-on-exec too.
#include "platform/device/device_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// The text of a source file without its comments (each replaced by a blank, line ends kept),
// and a copy of that in which the characters inside string and character literals are blanks
// too, so that a call is looked for in code only and its arguments read in full.
struct SourceText {
  std::string full;
  std::string code;
};

SourceText source_text(const std::filesystem::path& file) {
  std::ifstream stream(file);
  std::stringstream read;
  read << stream.rdbuf();
  const std::string text = read.str();
  SourceText out;
  enum { kCode, kLineComment, kBlockComment, kLiteral } state = kCode;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    char kept = c;
    char coded = c;
    if (state == kCode) {
      if (c == '/' && next == '/') {
        state = kLineComment;
      } else if (c == '/' && next == '*') {
        state = kBlockComment;
        ++i;
        kept = coded = ' ';
      } else if (c == '"' || c == '\'') {
        state = kLiteral;
        quote = c;
      }
    } else if (state == kLiteral) {
      coded = ' ';
      if (c == '\\' && next != '\0') {
        out.full += c;
        out.code += ' ';
        kept = next;
        ++i;
      } else if (c == quote) {
        state = kCode;
        coded = c;
      }
    }
    if (state == kLineComment) {
      if (c == '\n') {
        state = kCode;
      } else {
        kept = coded = ' ';
      }
    } else if (state == kBlockComment) {
      if (c == '*' && next == '/') {
        state = kCode;
        ++i;
      }
      kept = coded = c == '\n' ? '\n' : ' ';
    }
    out.full += kept;
    out.code += coded;
  }
  return out;
}

// The length of the call that starts at `at` in code: up to its closing parenthesis.
size_t call_length(const std::string& code, size_t at) {
  int depth = 0;
  for (size_t i = code.find('(', at); i < code.size(); ++i) {
    if (code[i] == '(') ++depth;
    if (code[i] == ')' && --depth == 0) return i + 1 - at;
  }
  return code.size() - at;
}

// Functions that make a descriptor, and what a call of theirs must hold so that the descriptor
// is close-on-exec; those that cannot make one so have no rule and are not to be used.
struct DescriptorCalls {
  const char* functions;
  const char* close_on_exec;
};

const DescriptorCalls kDescriptorCalls[] = {
    {"open|open64|openat|mkostemp|mkostemps|pipe2|dup3", R"(\bO_CLOEXEC\b)"},
    {"socket|accept4", R"(\bSOCK_CLOEXEC\b)"},
    // fopen's "e" mode.
    {"fopen", R"("[rwa][b+]*e[b+]*")"},
    {"creat|freopen|tmpfile|mkstemp|mkstemps|pipe|dup|dup2|accept|socketpair|popen", ""},
};

TEST(DeviceOpen, EveryDescriptorOfTheTreeIsCloseOnExec) {
  namespace fs = std::filesystem;
  std::string names;
  for (const DescriptorCalls& kind : kDescriptorCalls) {
    names += std::string(names.empty() ? "" : "|") + kind.functions;
  }
  const std::regex call("\\b(" + names + ")\\s*\\(");
  const char* const folders[] = {"platform", "runtime",  "upper",  "gl",      "display",
                                 "gfx2d",    "engine3d", "engine", "launcher"};
  std::string found;
  int checked = 0;
  for (const char* folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZT_SOURCE_DIR) / folder)) {
      const fs::path& file = entry.path();
      const std::string extension = file.extension().string();
      if (extension != ".cpp" && extension != ".h" && extension != ".c") continue;
      const SourceText text = source_text(file);
      for (std::sregex_iterator m(text.code.begin(), text.code.end(), call), end; m != end; ++m) {
        ++checked;
        const std::string function = (*m)[1].str();
        const char* rule = "";
        for (const DescriptorCalls& kind : kDescriptorCalls) {
          if (std::regex_match(function, std::regex(kind.functions))) rule = kind.close_on_exec;
        }
        const size_t at = static_cast<size_t>(m->position());
        const std::string statement = text.full.substr(at, call_length(text.code, at));
        if (rule[0] != '\0' && std::regex_search(statement, std::regex(rule))) continue;
        const int line =
            1 + static_cast<int>(std::count(text.code.begin(), text.code.begin() + at, '\n'));
        found += fs::relative(file, ZT_SOURCE_DIR).string() + ":" + std::to_string(line) + ": " +
                 statement + "\n";
      }
    }
  }
  EXPECT_GT(checked, 10);
  EXPECT_EQ(found, "");
}

}  // namespace
