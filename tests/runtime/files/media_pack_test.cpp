// Media packs: lookups through packs counted from the start and from the end, the temporary
// files and their removal, every failure road with its message, hostile packs, and the
// records' creation, reset and deletion.

#include "runtime/files/media_pack.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "runtime/core/rt_string.h"
#include "tests/support/captured_output.h"
#include "tests/support/pack_writer.h"
#include "tests/support/test_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes sample(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<uint8_t>(i % 7 == 0 ? rng() : 'a' + (i / 13) % 5);
  return out;
}

std::string temp_path_for(const PackWriterRecord& r) {
  std::string path = "/tmp/sbx_";
  path += static_cast<char>('A' + static_cast<uint32_t>(r.offset) % 26);
  path += static_cast<char>('A' + static_cast<uint32_t>(r.size) % 26);
  return path + r.name;
}

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

class MediaPackTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_short_test_folder("pack");
    ASSERT_FALSE(dir_.empty());
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    pack_ = create_media_pack();
    ASSERT_NE(pack_, nullptr);
    // Entry names carry the process id: test processes run side by side in /tmp.
    tag_ = "zt" + std::to_string(getpid()) + "_";
  }
  void TearDown() override {
    delete_media_pack(pack_);
    ASSERT_EQ(chdir(old_cwd_), 0);
    ASSERT_TRUE(remove_test_folder(dir_));
    EXPECT_EQ(LeftInTmp(), "") << "temporary files left behind";
  }
  // Names of /tmp files that carry this process's tag.
  std::string LeftInTmp() const {
    std::string left;
    if (DIR* d = opendir("/tmp")) {
      while (dirent* e = readdir(d))
        if (std::strstr(e->d_name, tag_.c_str())) left += std::string(e->d_name) + " ";
      closedir(d);
    }
    return left;
  }
  std::string Name(const std::string& base) const { return tag_ + base; }
  // Writes the pack and points the record at it.
  void UsePack(const Bytes& bytes) {
    pack_path_ = dir_ + "/media.pak";
    ASSERT_TRUE(write_file(pack_path_, bytes));
    std::strcpy(pack_->pack_path, pack_path_.c_str());
  }
  // A lookup with its printed lines.
  int Lookup(const std::string& name, std::string* result, std::string* printed) {
    char buffer[kMediaPathSize + 64];
    std::memset(buffer, '#', sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    capture_stdout();
    int found = resolve_media_file(pack_, name.c_str(), buffer);
    *printed = captured_stdout();
    *result = buffer;
    return found;
  }
  // What fopen_case prints for a file that exists in no letter case.
  static std::string Missing(const std::string& name) {
    std::string lines = "fopen(\"" + name + "\", \"rb\") failed\n";
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
      lines += "internal error: relative pathname and non-matching case sensitivity\n";
      std::string dir = name.substr(0, slash);
      struct stat info;
      if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        lines +=
            "cannot read directory " + dir + " - watch case sensitivity for directory names!\n";
    }
    return lines + "fopen_case - bailing out\n";
  }

  std::string dir_, pack_path_, tag_;
  char old_cwd_[4096];
  MediaPack* pack_ = nullptr;
};

TEST_F(MediaPackTest, UnpacksEntriesCountedFromStartAndFromEnd) {
  for (bool from_end : {false, true}) {
    SCOPED_TRACE(from_end ? "D < 0, after other content" : "D >= 0");
    PackWriter writer(from_end);
    if (from_end) writer.AppendRaw(sample(3000, 1));  // e.g. a program the pack is appended to
    const Bytes font = sample(5000, 2), title = sample(70000, 3), empty;
    writer.AddEntry(Name("FONT.BMP"), font);
    writer.AddEntry(Name("Title.png"), title);
    writer.AddEntry(Name("empty"), empty);
    UsePack(writer.Finish());
    const auto& records = writer.records();
    if (from_end) {
      for (const auto& r : records) EXPECT_LT(r.offset, 0);
    }

    struct Case {
      std::string request;
      const PackWriterRecord* record;
      const Bytes* content;
    };
    // clang-format off
    const Case cases[] = {
        {"gfx\\" + Name("font.bmp"), &records[0], &font},
        {"no/such/dir/" + Name("TITLE.PNG"), &records[1], &title},
        {Name("Title.png"), &records[1], &title},
        {Name("EMPTY"), &records[2], &empty},
    };
    // clang-format on
    std::string previous;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.request);
      std::string result, printed;
      ASSERT_EQ(Lookup(c.request, &result, &printed), 1);
      EXPECT_EQ(result, temp_path_for(*c.record));
      EXPECT_EQ(std::string(pack_->temp_path), result);
      EXPECT_EQ(printed, Missing(c.request));
      EXPECT_EQ(read_file(result), *c.content);
      struct stat info;
      ASSERT_EQ(lstat(result.c_str(), &info), 0);
      EXPECT_TRUE(S_ISREG(info.st_mode));
      EXPECT_EQ(info.st_mode & 0777, 0600u);
      // The previous lookup's file went when this one started.
      if (!previous.empty() && previous != result) {
        EXPECT_FALSE(exists(previous));
      }
      previous = result;
    }
    reset_media_pack(pack_);
    EXPECT_FALSE(exists(previous));
    EXPECT_EQ(pack_->temp_path[0], '\0');
    EXPECT_EQ(pack_->pack_path[0], '\0');
  }
}

TEST_F(MediaPackTest, TemporaryNameFollowsTheDirectoryValues) {
  // An offset of 0x1000 gives the letter O (4096 mod 26 = 14).
  PackWriter writer(false);
  writer.AppendRaw(Bytes(0x1000, 0));
  writer.AddEntry(Name("Title.png"), sample(1000, 5));
  Bytes bytes = writer.Finish();
  UsePack(bytes);
  std::string result, printed;
  ASSERT_EQ(Lookup(Name("title.PNG"), &result, &printed), 1);
  const PackWriterRecord& r = writer.records()[0];
  ASSERT_EQ(r.offset, 0x1000);
  EXPECT_EQ(result, "/tmp/sbx_O" + std::string(1, static_cast<char>('A' + r.size % 26)) +
                        Name("Title.png"));
}

TEST_F(MediaPackTest, PlainFilesComeFirstAndResultMayBeTheName) {
  ASSERT_TRUE(write_file("plain.txt", {'p'}));
  PackWriter writer(false);
  writer.AddEntry("plain.txt", {'x'});
  UsePack(writer.Finish());

  char buffer[kMediaPathSize] = "PLAIN.TXT";
  capture_stdout();
  EXPECT_EQ(resolve_media_file(pack_, buffer, buffer), 1);
  EXPECT_EQ(captured_stdout(),
            "fopen(\"PLAIN.TXT\", \"rb\") failed\ncan open(\"plain.txt\", \"rb\");\n");
  EXPECT_STREQ(buffer, "PLAIN.TXT");
  EXPECT_EQ(pack_->temp_path[0], '\0');

  // A missing entry empties the shared buffer; the message still names the request.
  std::strcpy(buffer, "nothing.here");
  capture_stdout();
  EXPECT_EQ(resolve_media_file(pack_, buffer, buffer), 0);
  EXPECT_EQ(captured_stdout(), Missing("nothing.here") + "can't open(3): nothing.here\n");
  EXPECT_STREQ(buffer, "");
}

TEST_F(MediaPackTest, EveryFailureRoad) {
  std::string result, printed;
  // No pack path: (2) once, then (0) without touching the disk.
  EXPECT_EQ(Lookup("a.bin", &result, &printed), 0);
  EXPECT_EQ(printed, Missing("a.bin") + "can't open(2): a.bin\n");
  EXPECT_EQ(pack_->enabled, 0);
  EXPECT_EQ(result[0], '#');  // result unchanged
  EXPECT_EQ(Lookup("a.bin", &result, &printed), 0);
  EXPECT_EQ(printed, Missing("a.bin") + "can't open(0): a.bin\n");

  // A pack file that is missing: the fopen_case lines for the pack path, then (1).
  reset_media_pack(pack_);
  std::strcpy(pack_->pack_path, "gone.pak");
  EXPECT_EQ(Lookup("a.bin", &result, &printed), 0);
  EXPECT_EQ(printed, Missing("a.bin") + Missing("gone.pak") + "can't open(1): a.bin\n");
  EXPECT_EQ(pack_->enabled, 0);
  EXPECT_EQ(result[0], '#');

  // A file without the trailer: disabled silently.
  reset_media_pack(pack_);
  UsePack(Bytes(100, 'z'));
  EXPECT_EQ(Lookup("a.bin", &result, &printed), 0);
  EXPECT_EQ(printed, Missing("a.bin"));
  EXPECT_EQ(pack_->enabled, 0);
  EXPECT_EQ(result[0], '#');
  EXPECT_EQ(Lookup("a.bin", &result, &printed), 0);
  EXPECT_EQ(printed, Missing("a.bin") + "can't open(0): a.bin\n");

  // A directory as the pack (what engine start gives): (3) each time, and it stays enabled.
  reset_media_pack(pack_);
  std::strcpy(pack_->pack_path, dir_.c_str());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Lookup("a.bin", &result, &printed), 0);
    EXPECT_EQ(printed, Missing("a.bin") + "can't open(3): a.bin\n");
    EXPECT_EQ(result, "");
    EXPECT_EQ(pack_->enabled, 1);
  }

  // A null or empty name empties the result and still removes the last temporary file.
  reset_media_pack(pack_);
  PackWriter writer(true);
  writer.AddEntry(Name("e"), {1, 2, 3});
  UsePack(writer.Finish());
  ASSERT_EQ(Lookup(Name("e"), &result, &printed), 1);
  std::string made = result;
  EXPECT_EQ(Lookup("", &result, &printed), 0);
  EXPECT_EQ(result, "");
  EXPECT_EQ(printed, "");
  EXPECT_FALSE(exists(made));
  ASSERT_EQ(Lookup(Name("e"), &result, &printed), 1);
  EXPECT_EQ(resolve_media_file(pack_, nullptr, nullptr), 0);
  EXPECT_FALSE(exists(made));
}

TEST_F(MediaPackTest, TemporaryFileIsCreatedFresh) {
  PackWriter writer(false);
  const Bytes data = sample(2000, 6);
  writer.AddEntry(Name("victim.dat"), data);
  UsePack(writer.Finish());
  const std::string temp = temp_path_for(writer.records()[0]);

  // A link planted at the temporary path is replaced, not followed.
  const std::string victim = dir_ + "/victim";
  ASSERT_TRUE(write_file(victim, {'k', 'e', 'e', 'p'}));
  ASSERT_EQ(symlink(victim.c_str(), temp.c_str()), 0);
  std::string result, printed;
  ASSERT_EQ(Lookup(Name("victim.dat"), &result, &printed), 1);
  EXPECT_EQ(result, temp);
  EXPECT_EQ(read_file(victim), (Bytes{'k', 'e', 'e', 'p'}));
  struct stat info;
  ASSERT_EQ(lstat(temp.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(read_file(temp), data);

  // A stale file of an earlier run is replaced too.
  reset_media_pack(pack_);
  std::strcpy(pack_->pack_path, pack_path_.c_str());
  ASSERT_TRUE(write_file(temp, {'o', 'l', 'd'}));
  ASSERT_EQ(Lookup(Name("victim.dat"), &result, &printed), 1);
  EXPECT_EQ(read_file(temp), data);

  // Something that cannot be replaced: the lookup fails and removes nothing of others.
  reset_media_pack(pack_);
  std::strcpy(pack_->pack_path, pack_path_.c_str());
  ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
  EXPECT_EQ(Lookup(Name("victim.dat"), &result, &printed), 0);
  EXPECT_EQ(printed, Missing(Name("victim.dat")) + "can't write to file: " + temp + "\n");
  EXPECT_EQ(result, "");
  EXPECT_EQ(pack_->temp_path[0], '\0');
  EXPECT_EQ(Lookup("x", &result, &printed), 0);
  EXPECT_TRUE(exists(temp));
  ASSERT_EQ(rmdir(temp.c_str()), 0);
}

// Damaged and hostile packs take the "can't open(3)" road and write nothing.
TEST_F(MediaPackTest, HostilePacksAreRefused) {
  const std::string want = Name("want.bin");
  auto good_entry = [] {
    PackWriter probe(false);
    probe.AddEntry("w", sample(300, 8));
    Bytes whole = probe.Finish();
    return Bytes(whole.begin(), whole.begin() + probe.records()[0].size);
  };
  auto with_record = [&](bool from_end, int32_t offset, int32_t size) {
    PackWriter w(from_end);
    w.AppendRaw(good_entry());
    w.AddRecord(want, offset, size);
    return w.Finish();
  };
  auto with_raw = [&](const Bytes& entry) {
    PackWriter w(false);
    w.AddRawEntry(want, entry);
    return w.Finish();
  };
  auto with_name = [&](const std::string& name) {
    PackWriter w(false);
    w.AddRawEntry(name, good_entry());
    return w.Finish();
  };
  Bytes entry = good_entry();
  const int32_t entry_size = static_cast<int32_t>(entry.size());
  Bytes cut_directory = with_record(false, 0, entry_size);
  cut_directory.resize(entry.size() + 5);
  Bytes t = pack_trailer(static_cast<int32_t>(entry.size()));
  cut_directory.insert(cut_directory.end(), t.begin(), t.end());

  Bytes huge = entry;
  huge[0] = 0x01, huge[1] = 0x00, huge[2] = 0x00, huge[3] = 0x04;  // 64 MiB + 1
  Bytes expanding = entry;                                         // 256 x the packed size + 65
  uint32_t too_much = 256u * static_cast<uint32_t>(entry.size() - 4) + 65;
  for (int i = 0; i < 4; ++i)
    expanding[static_cast<size_t>(i)] = static_cast<uint8_t>(too_much >> (8 * i));
  Bytes damaged = entry;
  for (size_t i = 10; i < damaged.size(); ++i) damaged[i] ^= 0x5A;

  struct Case {
    const char* what;
    Bytes pack;
    std::string request;
  };
  // clang-format off
  const Case cases[] = {
      {"shorter than a trailer", {'s', 'b', 'X'}, want},
      {"only a trailer", pack_trailer(0), want},
      {"D past the end", [] { Bytes b(20, 0); auto t = pack_trailer(1000); b.insert(b.end(), t.begin(), t.end()); return b; }(), want},
      {"D before the start", [] { Bytes b(20, 0); auto t = pack_trailer(-1000); b.insert(b.end(), t.begin(), t.end()); return b; }(), want},
      {"D at the lowest value", pack_trailer(INT32_MIN), want},
      {"directory cut in an entry", cut_directory, want},
      {"offset past the end", with_record(false, 1 << 30, entry_size), want},
      {"offset before the start", with_record(true, -(1 << 30), entry_size), want},
      {"negative offset with D >= 0", with_record(false, -4, entry_size), want},
      {"size past the end", with_record(false, 0, 1 << 30), want},
      {"size INT32_MAX", with_record(false, 0, INT32_MAX), want},
      {"negative size", with_record(false, 0, -8), want},
      {"size below 7", with_record(false, 0, 6), want},
      {"more than 64 MiB announced", with_raw(huge), want},
      {"more than 256 x the packed size", with_raw(expanding), want},
      {"damaged stream", with_raw(damaged), want},
      {"entry with a slash", with_name("sub/" + want), "sub/" + want},
      {"entry with a backslash", with_name("sub\\" + want), "sub\\" + want},
      {"entry named ..", with_name(".."), "x/.."},
      {"entry named .", with_name("."), "x/."},
      {"entry with a NUL", with_name(want + std::string(1, '\0') + "tail"), want},
      {"entry name too long", with_name(Name(std::string(249 - tag_.size(), 'n'))),
       Name(std::string(249 - tag_.size(), 'n'))},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_media_pack(pack_);
    UsePack(c.pack);
    std::string result, printed;
    EXPECT_EQ(Lookup(c.request, &result, &printed), 0);
    EXPECT_EQ(printed, Missing(c.request) + "can't open(3): " + c.request + "\n");
    EXPECT_EQ(result, "");
    EXPECT_EQ(pack_->temp_path[0], '\0');
    EXPECT_EQ(pack_->enabled, 1);
    EXPECT_EQ(LeftInTmp(), "");
  }

  // The longest name that fits is unpacked (a 259-character path).
  reset_media_pack(pack_);
  const std::string longest = Name(std::string(248 - tag_.size(), 'n'));
  UsePack(with_name(longest));
  std::string result, printed;
  ASSERT_EQ(Lookup(longest, &result, &printed), 1);
  EXPECT_EQ(result.size(), 259u);
  EXPECT_EQ(read_file(result), sample(300, 8));
}

TEST_F(MediaPackTest, LargestExpansionOfTheWriterIsAccepted) {
  // LZO1X-1 packs long runs at nearly 255 : 1; such an entry must still unpack.
  PackWriter writer(false);
  const Bytes zeros(8u << 20, 0);
  writer.AddEntry(Name("zeros"), zeros);
  UsePack(writer.Finish());
  std::string result, printed;
  ASSERT_EQ(Lookup(Name("zeros"), &result, &printed), 1);
  EXPECT_EQ(read_file(result), zeros);
}

// Processes looking up the same entries at the same time each get a whole file at the name the
// lookup answers, and what they leave is gone once each has removed its own.
TEST_F(MediaPackTest, ConcurrentProcessesGetWholeEntries) {
  constexpr int kProcesses = 48;
  PackWriter writer(false);
  std::vector<Bytes> data;
  for (uint32_t i = 0; i < 3; ++i) {
    data.push_back(sample(512 * 1024, 20 + i));
    writer.AddEntry(Name("shared" + std::to_string(i)), data.back());
  }
  UsePack(writer.Finish());
  // All start together, and none removes its file before all have read theirs.
  int start[2], done[2], results[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(done), 0);
  ASSERT_EQ(pipe(results), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      freopen("/dev/null", "w", stdout);
      close(start[1]);
      close(done[1]);
      char byte;
      while (read(start[0], &byte, 1) > 0) {
      }
      MediaPack* pack = create_media_pack();
      std::strcpy(pack->pack_path, pack_path_.c_str());
      char result[kMediaPathSize];
      const int entry = i % 3;
      char outcome = 'g';  // good
      if (resolve_media_file(pack, Name("shared" + std::to_string(entry)).c_str(), result) != 1) {
        outcome = 'n';  // no answer
      } else if (!exists(result)) {
        outcome = 'm';  // missing
      } else if (read_file(result) != data[entry]) {
        outcome = 'p';  // partial or empty
      }
      ssize_t written = write(results[1], &outcome, 1);
      while (read(done[0], &byte, 1) > 0) {
      }
      delete_media_pack(pack);
      _exit(written == 1 ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  close(start[0]);
  close(done[0]);
  close(results[1]);
  close(start[1]);
  std::string outcomes;
  char outcome;
  while (outcomes.size() < children.size() && read(results[0], &outcome, 1) == 1) {
    outcomes += outcome;
  }
  close(done[1]);
  close(results[0]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(outcomes, std::string(kProcesses, 'g'));
}

// Processes that look up the same entries over and over (the first at three lookups of four, a
// second in between), each lookup removing the file of the one before: every answer is a whole
// file at its name until the process that got it moves on, whoever put it there and whoever
// removes it, with 2 processes as with 16.
TEST_F(MediaPackTest, RepeatedLookupsInManyProcessesAlwaysFindTheEntry) {
  PackWriter writer(false);
  const Bytes often = sample(16 * 1024, 31);
  const Bytes between = sample(3000, 17);
  writer.AddEntry(Name("often.dat"), often);
  writer.AddEntry(Name("between.dat"), between);
  UsePack(writer.Finish());
  struct Run {
    int processes;
    int lookups;
  };
  for (const Run run : {Run{2, 400}, Run{16, 1500}}) {
    SCOPED_TRACE(testing::Message() << run.processes << " processes");
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < run.processes; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        close(start[1]);
        char byte;
        while (read(start[0], &byte, 1) > 0) {
        }
        MediaPack* pack = create_media_pack();
        std::strcpy(pack->pack_path, pack_path_.c_str());
        int lost = 0;
        for (int n = 0; n < run.lookups; ++n) {
          const bool first = (n + i) % 4 != 0;
          char result[kMediaPathSize];
          if (resolve_media_file(pack, Name(first ? "often.dat" : "between.dat").c_str(), result) !=
                  1 ||
              read_file(result) != (first ? often : between)) {
            ++lost;
          }
        }
        delete_media_pack(pack);
        _exit(lost < 100 ? lost : 100);
      }
      ASSERT_GT(pid, 0);
      children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "answers lost";
    }
  }
}

// Two records (as of two processes) unpack the same entry: the first one's reset leaves the file
// the second one put there since, and the second one's removes it.
TEST_F(MediaPackTest, ARecordRemovesOnlyTheFileItPutThere) {
  PackWriter writer(false);
  const Bytes data = sample(3000, 9);
  writer.AddEntry(Name("twice.dat"), data);
  UsePack(writer.Finish());
  MediaPack* other = create_media_pack();
  ASSERT_NE(other, nullptr);
  std::strcpy(other->pack_path, pack_path_.c_str());
  std::string result, printed;
  ASSERT_EQ(Lookup(Name("twice.dat"), &result, &printed), 1);
  char other_result[kMediaPathSize];
  capture_stdout();
  ASSERT_EQ(resolve_media_file(other, Name("twice.dat").c_str(), other_result), 1);
  captured_stdout();
  ASSERT_EQ(result, other_result);
  reset_media_pack(pack_);
  EXPECT_EQ(read_file(other_result), data);
  delete_media_pack(other);
  EXPECT_FALSE(exists(result));
}

TEST(MediaPackRecords, CreationResetAndDeletion) {
  ASSERT_EQ(media_packs[0], nullptr);
  ASSERT_TRUE(create_media_packs());
  for (MediaPack* p : media_packs) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->enabled, 1);
    EXPECT_STREQ(p->pack_path, "");
    EXPECT_STREQ(p->temp_path, "");
  }

  const std::string dir = make_short_test_folder("records");
  ASSERT_FALSE(dir.empty());
  const std::string entry = "zt" + std::to_string(getpid()) + "_rec";
  PackWriter writer(true);
  writer.AddEntry(entry, {9, 9, 9});
  const std::string pack_path = dir + "/p.pak";
  ASSERT_TRUE(write_file(pack_path, writer.Finish()));

  // The second record serves lookups; the first only gets its path.
  set_media_packs(RtString(pack_path.c_str()), RtString("other"));
  EXPECT_EQ(std::string(media_packs[1]->pack_path), pack_path);
  EXPECT_STREQ(media_packs[0]->pack_path, "other");
  char result[kMediaPathSize];
  capture_stdout();
  ASSERT_EQ(resolve_media_file(media_packs[1], ("d/" + entry).c_str(), result), 1);
  captured_stdout();
  const std::string temp = result;
  EXPECT_TRUE(exists(temp));

  // Setting the paths again resets both records and removes the file.
  media_packs[1]->enabled = 0;
  std::string too_long(300, 'p');
  set_media_packs(RtString(too_long.c_str()), RtString());
  EXPECT_FALSE(exists(temp));
  EXPECT_EQ(media_packs[1]->enabled, 1);
  EXPECT_STREQ(media_packs[1]->pack_path, "");  // longer than 259 characters: refused
  EXPECT_STREQ(media_packs[0]->pack_path, "");

  // Deletion removes what a lookup left.
  set_media_packs(RtString(pack_path.c_str()), RtString(pack_path.c_str()));
  capture_stdout();
  ASSERT_EQ(resolve_media_file(media_packs[1], entry.c_str(), result), 1);
  captured_stdout();
  EXPECT_TRUE(exists(temp));
  delete_media_packs();
  EXPECT_FALSE(exists(temp));
  EXPECT_EQ(media_packs[0], nullptr);
  EXPECT_EQ(media_packs[1], nullptr);
  remove_test_folder(dir);
}

}  // namespace
