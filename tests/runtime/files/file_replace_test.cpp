// Atomic saves killed part-way (by the file-size limit's signal, in a child process): what they
// leave is one temporary file of the recognisable name beside the target, and a later save of
// the same target removes it once it is older than a minute, leaving every other file alone.
#include "runtime/files/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "runtime/files/ini_file.h"
#include "runtime/files/line_file.h"
#include "tests/support/process_runner.h"

namespace {

RtString S(const std::string& text) { return RtString(text.c_str()); }

// The names in the folder, sorted.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the file's times to seconds ago.
void age(const std::string& path, time_t seconds) {
  const timespec then = {std::time(nullptr) - seconds, 0};
  const timespec times[2] = {then, then};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// One way of saving text into the target atomically.
struct Save {
  const char* name;
  std::function<void(const std::string& target, const std::string& text)> run;
};

// Runs the save in a child process; killed when killed is set: the writes then meet a
// file-size limit whose signal ends the process part-way through the save.
void save_in_child(const Save& save, const std::string& target, bool killed) {
  const std::string text = killed ? std::string(100000, 'x') : "fresh";
  const auto body = [&] {
    if (killed) {
      const rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      const rlimit small = {4096, 4096};
      setrlimit(RLIMIT_FSIZE, &small);
      std::signal(SIGXFSZ, SIG_DFL);
    }
    save.run(target, text);
    std::_Exit(0);
  };
  if (killed) {
    EXPECT_EXIT(body(), testing::KilledBySignal(SIGXFSZ), "");
  } else {
    EXPECT_EXIT(body(), testing::ExitedWithCode(0), "");
  }
}

TEST(FileReplacement, TemporaryFilesOfKilledSavesAreRemovedByALaterSave) {
  const Save saves[] = {
      {"settings",
       [](const std::string& target, const std::string& text) {
         init_settings_file();
         cmd_ini_open(S(target));
         cmd_ini_put(S("s"), S("k"), S(text));
         settings_file.Save();
       }},
      {"line file",
       [](const std::string& target, const std::string& text) {
         init_line_file_cache();
         line_file_put(target.c_str(), 0, text.c_str());
         write_back_line_file();
       }},
      {"replacement",
       [](const std::string& target, const std::string& text) {
         FileReplacement replacement;
         std::FILE* stream = replacement.Begin(S(target));
         const bool written = stream != nullptr && std::fputs(text.c_str(), stream) >= 0;
         replacement.Commit(written);
       }},
  };
  for (const Save& save : saves) {
    SCOPED_TRACE(save.name);
    TempFolder dir;
    const std::string target = dir.at("save.txt");
    write_file(target, "old\r\n");
    save_in_child(save, target, true);
    EXPECT_EQ(read_file(target), "old\r\n");
    const std::vector<std::string> left = entries(dir.path());
    ASSERT_EQ(left.size(), 2u);
    const std::string temporary = left[0];
    EXPECT_TRUE(std::regex_match(temporary, std::regex(R"(\.save\.txt\.zt-[A-Za-z0-9]{6})")))
        << temporary;
    EXPECT_EQ(left[1], "save.txt");

    // Files of other names, and a folder of the temporary files' form, all old.
    const std::vector<std::string> others = {".other.txt.zt-abcdef", ".save.txt.zt-abc",
                                             ".save.txt.zt-ab_def", "save.txt.zt-abcdef"};
    for (const std::string& other : others) write_file(dir.at(other), "other");
    ASSERT_TRUE(make_folders(dir.at(".save.txt.zt-folder")));
    for (const std::string& name : entries(dir.path())) age(dir.at(name), 120);

    // A temporary file younger than a minute may belong to a save still under way: it stays.
    age(dir.at(temporary), 30);
    save_in_child(save, target, false);
    EXPECT_NE(read_file(target).find("fresh"), std::string::npos);
    EXPECT_EQ(entries(dir.path()).size(), others.size() + 3);

    age(dir.at(temporary), 120);
    save_in_child(save, target, false);
    std::vector<std::string> kept = others;
    kept.push_back(".save.txt.zt-folder");
    kept.push_back("save.txt");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(dir.path()), kept);
  }
}

}  // namespace
