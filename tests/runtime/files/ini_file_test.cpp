// Settings files: reading real files from a temporary folder, lookups, the settings commands,
// the CR LF write-back (atomic, mode kept, case-matched file, fixed absolute path), the save
// at exit and on the next open, and files found inside a media pack.
#include "runtime/files/ini_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/files/media_pack.h"
#include "runtime/files/text_file.h"
#include "tests/support/captured_output.h"
#include "tests/support/pack_writer.h"
#include "tests/support/test_folder.h"

namespace {

std::string read_text(const std::string& path) {
  std::vector<uint8_t> bytes = read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

void write_text(const std::string& path, const std::string& text) {
  ASSERT_TRUE(write_file(path, std::vector<uint8_t>(text.begin(), text.end()))) << path;
}

// The object as "[name]key=value|key=value|" per section, in order.
std::string dump(const IniFile& file) {
  std::string out;
  for (int32_t i = 0; i < file.sections.used; ++i) {
    const IniSection& s = file.sections[i];
    out += "[" + std::string(s.name.CStr()) + "]";
    for (int32_t j = 0; j < s.pairs.used; ++j) {
      out += std::string(s.pairs[j].key.CStr()) + "=" + s.pairs[j].value.CStr() + "|";
    }
  }
  return out;
}

std::vector<std::string> folder_entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(dir.c_str())) {
    while (dirent* e = readdir(listing)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(listing);
  }
  return names;
}

RtString S(const std::string& text) { return RtString(text.c_str()); }

std::string get(const char* section, const char* key) {
  return cmd_ini_get(RtString(section), RtString(key)).CStr();
}

// In a child: loads path, puts a long value and saves under a 4 KB file-size limit; exits 0
// when the object stayed changed.
void save_under_size_limit(const std::string& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  cmd_ini_open(RtString(path.c_str()));
  cmd_ini_put(RtString("old"), RtString("k"), RtString(std::string(100000, 'x').c_str()));
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 4096;
  setrlimit(RLIMIT_FSIZE, &limit);
  settings_file.Save();
  std::fflush(stdout);
  std::_Exit(settings_file.changed == 1 ? 0 : 1);
}

class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_test_folder("ini");
    ASSERT_FALSE(dir_.empty());
    init_settings_file();
  }

  void TearDown() override {
    // Forget what the tests changed, so that the exit-time save writes nothing.
    settings_file.changed = 0;
    cmd_ini_open(RtString());
    remove_test_folder(dir_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Loads text into a fresh local object.
  std::string LoadDump(const std::string& text) {
    write_text(Path("t.ini"), text);
    IniFile file;
    RtString name = S(Path("t.ini"));
    file.Load(name);
    return dump(file);
  }

  std::string dir_;
};

TEST_F(IniFileTest, LauncherFileWithEitherLineEnd) {
  for (const char* text : {"[button]\na=/mnt/sd/a.gpe\nnone = /mnt/sd/menu.gpe\n",
                           "[button]\r\na=/mnt/sd/a.gpe\r\nnone = /mnt/sd/menu.gpe\r\n",
                           "[button]\r\na=/mnt/sd/a.gpe\r\nnone = /mnt/sd/menu.gpe"}) {
    SCOPED_TRACE(text);
    write_text(Path("lumenta.ini"), text);
    cmd_ini_open(S(Path("lumenta.ini")));
    EXPECT_EQ(get("button", "A"), "/mnt/sd/a.gpe");
    EXPECT_EQ(get("BUTTON", "none"), "/mnt/sd/menu.gpe");
    EXPECT_EQ(get("button", "b"), "NO_DATA");
    EXPECT_EQ(get("menu", "a"), "NO_DATA");
    EXPECT_EQ(settings_file.changed, 0);
  }
}

TEST_F(IniFileTest, LineForms) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {"key value\nk=\nk2=  \t\nlonely\n", ""},
      {"[s]\nkey = some value ; note\n", "[s]key=some value ; note|"},
      {"[s]\nk=v  \nt=w\t\nc=x\r\n", "[s]k=v  |t=w|c=x|"},
      {"[s]\nk=a=b;[c] d\n", "[s]k=a=b;[c] d|"},
      {"; comment\n  ;indented = no\n\n \t\n[s]\n  k\t=\tv\n", "[s]k=v|"},
      {"[s]\n=v\n = w\n", "[s]=v|=w|"},
      {"[s]\nk x=v\nk\r=v\n", "[s]k=v|"},
      {"[s]\nk=\xe9t\xe9\x80\n", "[s]k=\xe9t\xe9\x80|"},
      {"a=1\n[x]\nb=2\n", "[]a=1|[x]b=2|"},
      {"[a b]\nk=1\n[abc]x\nk=2\n[abc\nk=3\n", "[a]k=1|[abc]x]k=2|[abc]k=3|"},
      {"[ \t name] tail\nk=1\n[n=m]\nk=2\n", "[name]k=1|[n]k=2|"},
      {"[x]\nk=1\n[]\nk=2\n[ ]\nk=3\n", "[x]k=1|[x]k=2|[x]k=3|"},
      {"[x]\n[y]\nk=v\n[z]\n", "[y]k=v|"},
      {"[x]\na=1\n[x]\na=2\n", "[x]a=1|[x]a=2|"},
      {"[x]]\nk=v\n", "[x]]k=v|"},
      {"[s]\nk=v\rtail\n", "[s]k=v\rtail|"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(LoadDump(c.text), c.expected) << c.text;
}

TEST_F(IniFileTest, LookupsIgnoreCaseAndFindTheFirstMatch) {
  write_text(Path("t.ini"), "[Main]\nSpeed=1\nspeed=2\n[main]\nother=3\n");
  cmd_ini_open(S(Path("t.ini")));
  EXPECT_EQ(get("MAIN", "SPEED"), "1");
  EXPECT_EQ(get("main", "other"), "NO_DATA");  // only the first [main] is searched
  EXPECT_EQ(settings_file.sections[0].name.CStr(), std::string("Main"));
}

// Lines longer than any read buffer are read whole: the tail of a long comment is no entry, a
// long path is not cut, and a long value survives a save.
TEST_F(IniFileTest, LongLinesAreReadWhole) {
  const std::string comment = "; " + std::string(1021, '-') + "none=/mnt/sd/other.gpe";
  const std::string path = "/mnt/sd/" + std::string(1092, 'p');
  ASSERT_EQ(path.size(), 1100u);
  write_text(Path("t.ini"), "[button]\r\n" + comment + "\r\na=" + path + "\r\nb=1\r\n");
  cmd_ini_open(S(Path("t.ini")));
  EXPECT_EQ(get("button", "none"), "NO_DATA");
  EXPECT_EQ(get("button", "a"), path);
  EXPECT_EQ(dump(settings_file), "[button]a=" + path + "|b=1|");

  const std::string value = std::string(1499, 'v') + "w";
  const std::string text = "[s]\r\nk=" + value + "\r\n";
  write_text(Path("long.ini"), text);
  cmd_ini_open(S(Path("long.ini")));
  EXPECT_EQ(get("s", "k"), value);
  cmd_ini_put(S("s"), S("z"), S("1"));
  settings_file.Save();
  EXPECT_EQ(read_text(Path("long.ini")), text + "z=1\r\n");
  cmd_ini_open(S(Path("long.ini")));
  EXPECT_EQ(get("s", "k"), value);
}

TEST_F(IniFileTest, StoredSectionsHoldExactlyTheirPairs) {
  std::string text = "[a]\n";
  for (int n = 0; n < 9; ++n) text += "k" + std::to_string(n) + "=v\n";
  text += "[b]\nx=1\n";
  write_text(Path("t.ini"), text);
  cmd_ini_open(S(Path("t.ini")));
  ASSERT_EQ(settings_file.sections.used, 2);
  EXPECT_EQ(settings_file.sections.capacity, 512);
  EXPECT_EQ(settings_file.sections[0].pairs.capacity, 9);
  EXPECT_EQ(settings_file.sections[1].pairs.capacity, 1);
  EXPECT_EQ(settings_file.sections[0].pairs.growth, 128);
}

// Appending a copy of one of the object's own sections while the array is full: the array
// grows under the section being copied.
TEST_F(IniFileTest, AddSectionCopiesOneOfItsOwnSectionsWhenTheArrayGrows) {
  std::string text;
  for (int n = 0; n < 512; ++n)
    text += "[s" + std::to_string(n) + "]\nk=" + std::to_string(n) + "\n";
  write_text(Path("full.ini"), text);
  IniFile file;
  RtString name = S(Path("full.ini"));
  file.Load(name);
  ASSERT_EQ(file.sections.used, 512);
  ASSERT_EQ(file.sections.capacity, 512);
  EXPECT_TRUE(file.AddSection(file.sections[3]));
  EXPECT_EQ(file.sections.used, 513);
  EXPECT_EQ(file.sections.capacity, 640);
  EXPECT_EQ(std::string(file.sections[512].name.CStr()), "s3");
  EXPECT_EQ(std::string(file.sections[512].pairs[0].value.CStr()), "3");
  EXPECT_EQ(std::string(file.GetValue(S("S3"), S("K")).CStr()), "3");
}

TEST_F(IniFileTest, MissingFileLoadsEmptyAndKeepsItsName) {
  capture_stdout();
  cmd_ini_open(S(Path("none.ini")));
  std::string out = captured_stdout();
  EXPECT_EQ(get("x", "k"), "NO_DATA");
  EXPECT_EQ(settings_file.sections.used, 0);
  EXPECT_EQ(settings_file.file_name.CStr(), Path("none.ini"));
  EXPECT_NE(out.find("can't open(0): " + Path("none.ini")), std::string::npos) << out;
  // Nothing changed: nothing is written.
  settings_file.Save();
  EXPECT_TRUE(folder_entries(dir_).empty());
}

TEST_F(IniFileTest, PutThenSaveWritesExactlyTheWrittenForm) {
  cmd_ini_open(S(Path("new.ini")));
  cmd_ini_put(S("x"), S("k"), S("v"));
  EXPECT_EQ(settings_file.changed, 1);
  EXPECT_EQ(get("X", "K"), "v");
  settings_file.Save();
  EXPECT_EQ(read_text(Path("new.ini")), "[x]\r\nk=v\r\n");
  EXPECT_EQ(settings_file.changed, 1);
  EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"new.ini"});
}

TEST_F(IniFileTest, PutReplacesRemovesAndAppends) {
  cmd_ini_open(S(Path("p.ini")));
  cmd_ini_put(S("x"), S("a"), S("1"));
  cmd_ini_put(S("x"), S("b"), S("2"));
  cmd_ini_put(S("x"), S("c"), S("3"));
  cmd_ini_put(S("X"), S("B"), S("two"));  // case ignored, key keeps its first spelling
  EXPECT_EQ(dump(settings_file), "[x]a=1|b=two|c=3|");
  cmd_ini_put(S("x"), S("a"), S(""));  // the last pair moves into the gap
  EXPECT_EQ(dump(settings_file), "[x]c=3|b=two|");
  cmd_ini_put(S("x"), S("c"), S(""));
  cmd_ini_put(S("x"), S("b"), S(""));
  EXPECT_EQ(dump(settings_file), "[x]");
  cmd_ini_put(S("x"), S("k"), S(""));  // a new key with an empty value is stored
  cmd_ini_put(S("y"), S("m"), S("n"));
  EXPECT_EQ(dump(settings_file), "[x]k=|[y]m=n|");
  settings_file.Save();
  EXPECT_EQ(read_text(Path("p.ini")), "[x]\r\nk=\r\n[y]\r\nm=n\r\n");
  // ... which a reload drops.
  cmd_ini_open(S(Path("p.ini")));
  EXPECT_EQ(dump(settings_file), "[y]m=n|");
}

// Every line the program did not change is written back with its bytes (its line end aside):
// comments, blank lines and lines the reader skips, and lines whose NUL bytes hide part of them
// from the program (in a value, a key, a section name, after an empty value, at the start).
// Lines of pairs the program put are written as it set them; a removed pair's place keeps the
// lines before it.
TEST_F(IniFileTest, SaveKeepsEveryLineNotChanged) {
  using namespace std::string_literals;
  const std::string text =
      "; settings\r\n[s]\r\nk=v\0hidden\r\nt = x \0y\t\r\n\r\n  d=\0tail\r\ng=\0\0\0\r\n"
      "k\0ey=v2\r\n\0h=1\r\n[se\0ction]\nm=a\tb\0c\0\n[t]\nz = 1\n; end\n"s;
  write_text(Path("nul.ini"), text);
  cmd_ini_open(S(Path("nul.ini")));
  EXPECT_EQ(dump(settings_file), "[s]k=v|t=x |[se]m=a\tb|[t]z=1|");
  EXPECT_EQ(get("s", "d"), "NO_DATA");
  EXPECT_EQ(get("s", "k"), "v");
  cmd_ini_put(S("t"), S("z"), S("2"));
  settings_file.Save();
  const std::string written =
      "; settings\r\n[s]\r\nk=v\0hidden\r\nt = x \0y\t\r\n\r\n  d=\0tail\r\ng=\0\0\0\r\n"
      "k\0ey=v2\r\n\0h=1\r\n[se\0ction]\r\nm=a\tb\0c\0\r\n[t]\r\nz=2\r\n; end\r\n"s;
  EXPECT_EQ(read_text(Path("nul.ini")), written);
  // Read back, the same file gives the same lookups and, saved again, the same bytes.
  cmd_ini_open(S(Path("nul.ini")));
  EXPECT_EQ(dump(settings_file), "[s]k=v|t=x |[se]m=a\tb|[t]z=2|");
  settings_file.changed = 1;
  settings_file.Save();
  EXPECT_EQ(read_text(Path("nul.ini")), written);

  cmd_ini_put(S("s"), S("k"), S(""));
  cmd_ini_put(S("se"), S("m"), S("new"));
  cmd_ini_put(S("se"), S("n"), S("1"));
  settings_file.Save();
  EXPECT_EQ(read_text(Path("nul.ini")),
            "; settings\r\n[s]\r\nt = x \0y\t\r\n\r\n  d=\0tail\r\ng=\0\0\0\r\nk\0ey=v2\r\n"
            "\0h=1\r\n[se\0ction]\r\nm=new\r\nn=1\r\n[t]\r\nz=2\r\n; end\r\n"s);
  // A removed section's lines before its header stay in its place.
  cmd_ini_put(S("se"), S(""), S(""));
  settings_file.Save();
  EXPECT_EQ(read_text(Path("nul.ini")),
            "; settings\r\n[s]\r\nt = x \0y\t\r\n\r\n  d=\0tail\r\ng=\0\0\0\r\nk\0ey=v2\r\n"
            "\0h=1\r\n[t]\r\nz=2\r\n; end\r\n"s);
}

TEST_F(IniFileTest, PutWithEmptyKeyRemovesTheSection) {
  write_text(Path("s.ini"), "[a]\nk=1\n[b]\nk=2\n[c]\nk=3\n");
  cmd_ini_open(S(Path("s.ini")));
  cmd_ini_put(S("nothing"), S(""), S("x"));
  EXPECT_EQ(settings_file.changed, 0);
  cmd_ini_put(S("A"), S(""), S(""));
  EXPECT_EQ(settings_file.changed, 1);
  EXPECT_EQ(dump(settings_file), "[c]k=3|[b]k=2|");
  cmd_ini_put(S("b"), S(""), S(""));
  settings_file.Save();
  EXPECT_EQ(read_text(Path("s.ini")), "[c]\r\nk=3\r\n");
}

TEST_F(IniFileTest, SectionWithTheEmptyNameRoundTrips) {
  write_text(Path("e.ini"), "k=v\n[x]\na=1\n");
  cmd_ini_open(S(Path("e.ini")));
  cmd_ini_put(S("x"), S("b"), S("2"));
  settings_file.Save();
  EXPECT_EQ(read_text(Path("e.ini")), "[]\r\nk=v\r\n[x]\r\na=1\r\nb=2\r\n");
  cmd_ini_open(S(Path("e.ini")));
  EXPECT_EQ(dump(settings_file), "[]k=v|[x]a=1|b=2|");
  // Written after another section, the empty name reads back as that section's name.
  EXPECT_EQ(LoadDump("[x]\r\na=1\r\n[]\r\nk=v\r\n"), "[x]a=1|[x]k=v|");
}

TEST_F(IniFileTest, SaveReplacesTheFileAndKeepsItsMode) {
  write_text(Path("m.ini"), "; hand-written\n[old]\nk = v\n");
  ASSERT_EQ(chmod(Path("m.ini").c_str(), 0640), 0);
  cmd_ini_open(S(Path("m.ini")));
  cmd_ini_put(S("old"), S("k"), S("w"));
  settings_file.Save();
  EXPECT_EQ(read_text(Path("m.ini")), "; hand-written\r\n[old]\r\nk=w\r\n");
  struct stat info;
  ASSERT_EQ(stat(Path("m.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"m.ini"});
}

TEST_F(IniFileTest, SaveWritesTheFileFoundByLetterCase) {
  write_text(Path("Lumenta.INI"), "[button]\nnone=/a.gpe\n");
  capture_stdout();
  cmd_ini_open(S(Path("lumenta.ini")));
  captured_stdout();
  EXPECT_EQ(get("button", "none"), "/a.gpe");
  cmd_ini_put(S("button"), S("a"), S("/b.gpe"));
  settings_file.Save();
  EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"Lumenta.INI"});
  EXPECT_EQ(read_text(Path("Lumenta.INI")), "[button]\r\nnone=/a.gpe\r\na=/b.gpe\r\n");
}

TEST_F(IniFileTest, ChangeOfDirectoryDoesNotMoveTheFile) {
  ASSERT_EQ(mkdir(Path("other").c_str(), 0777), 0);
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  write_text(Path("rel.ini"), "[s]\nk=1\n");
  cmd_ini_open(S("rel.ini"));
  cmd_ini_put(S("s"), S("k"), S("2"));
  ASSERT_EQ(chdir(Path("other").c_str()), 0);
  settings_file.Save();
  EXPECT_EQ(chdir(previous), 0);
  std::free(previous);
  EXPECT_EQ(read_text(Path("rel.ini")), "[s]\r\nk=2\r\n");
  EXPECT_TRUE(folder_entries(Path("other")).empty());
  EXPECT_EQ(settings_file.file_name.CStr(), std::string("rel.ini"));
}

TEST_F(IniFileTest, FailedSaveLeavesTheOldFileWhole) {
  const std::string old_text = "[old]\r\nk=v\r\n";
  write_text(Path("f.ini"), old_text);
  const std::string path = Path("f.ini");
  // A file-size limit makes the writes fail part-way, as a full disk would.
  EXPECT_EXIT(save_under_size_limit(path), testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_text(path), old_text);
  EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"f.ini"});
}

TEST_F(IniFileTest, FileOverTheSizeLimitLoadsAsOneThatCannotBeRead) {
  // A section, then NUL bytes up to the size (a hole of a sparse file: no disk is used).
  const std::string path = Path("big.ini");
  for (const uint64_t size : {kMaxTextFileBytes, kMaxTextFileBytes + 1}) {
    write_text(path, "[s]\nk=v\n");
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
    cmd_ini_open(S(path));
    const bool read = size <= kMaxTextFileBytes;
    EXPECT_EQ(get("s", "k"), read ? "v" : "NO_DATA") << size;
    // What was not read is never replaced.
    cmd_ini_put(S("s"), S("k"), S("w"));
    capture_stdout();
    settings_file.Save();
    const std::string printed = captured_stdout();
    EXPECT_EQ(printed, read ? "" : "can't write to file: " + path + "\n") << size;
    settings_file.changed = 0;
  }
}

TEST_F(IniFileTest, FailedSaveReportsTheName) {
  // A folder where the file should be: it cannot be read as a file nor replaced.
  ASSERT_EQ(mkdir(Path("d.ini").c_str(), 0777), 0);
  cmd_ini_open(S(Path("d.ini")));
  cmd_ini_put(S("s"), S("k"), S("v"));
  capture_stdout();
  settings_file.Save();
  std::string out = captured_stdout();
  EXPECT_EQ(out, "can't write to file: " + Path("d.ini") + "\n");
  EXPECT_EQ(settings_file.changed, 1);
  EXPECT_EQ(get("s", "k"), "v");
  struct stat info;
  ASSERT_EQ(stat(Path("d.ini").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"d.ini"});
}

TEST_F(IniFileTest, ChangedFileIsSavedByTheNextOpenAndAtExit) {
  write_text(Path("b.ini"), "[s]\nk=b\n");
  cmd_ini_open(S(Path("a.ini")));
  cmd_ini_put(S("s"), S("k"), S("a"));
  cmd_ini_open(S(Path("b.ini")));
  EXPECT_EQ(read_text(Path("a.ini")), "[s]\r\nk=a\r\n");
  EXPECT_EQ(settings_file.changed, 0);
  EXPECT_EQ(get("s", "k"), "b");

  const std::string path = Path("exit.ini");
  EXPECT_EXIT(
      {
        cmd_ini_open(RtString(path.c_str()));
        cmd_ini_put(RtString("end"), RtString("saved"), RtString("yes"));
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_text(path), "[end]\r\nsaved=yes\r\n");
}

TEST_F(IniFileTest, LocalObjectSavesWhenDestroyed) {
  {
    IniFile local;
    RtString name = S(Path("local.ini"));
    local.Load(name);
    IniSection section;
    section.name = S("s");
    IniPair pair;
    pair.key = S("k");
    pair.value = S("v");
    section.pairs.Append(pair);
    local.AddSection(section);
    local.changed = 1;
  }
  EXPECT_EQ(read_text(Path("local.ini")), "[s]\r\nk=v\r\n");
}

TEST_F(IniFileTest, FileInsideAMediaPackIsReadFromItsTemporaryCopy) {
  PackWriter writer(false);
  const std::string text = "[button]\r\nnone=/mnt/sd/menu.gpe\r\n";
  writer.AddEntry("Packed.ini", std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(write_file(Path("data.pak"), writer.Finish()));
  ASSERT_TRUE(create_media_packs());
  // A pack path is held in 259 characters: relative to the test's folder it fits wherever the
  // checkout lies.
  CurrentFolder here(dir_);
  ASSERT_TRUE(here.ok());
  set_media_packs(S("data.pak"), S(""));

  capture_stdout();
  IniFile file;
  RtString name = S(Path("sub/packed.ini"));
  file.Load(name);
  captured_stdout();
  EXPECT_EQ(std::string(name.CStr()).rfind("/tmp/sbx_", 0), 0u) << name.CStr();
  EXPECT_EQ(std::string(file.file_name.CStr()), name.CStr());
  EXPECT_EQ(file.GetValue(S("BUTTON"), S("None")).CStr(), std::string("/mnt/sd/menu.gpe"));

  // cmd_ini_open leaves the caller's name as it was.
  RtString caller = S("packed.ini");
  capture_stdout();
  cmd_ini_open(caller);
  captured_stdout();
  EXPECT_EQ(caller.CStr(), std::string("packed.ini"));
  EXPECT_EQ(get("button", "none"), "/mnt/sd/menu.gpe");
  delete_media_packs();
}

// ---- Indexed lookups against the literal first-match rule ----

bool same_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

struct ModelSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> pairs;
};
using Model = std::vector<ModelSection>;

Model model_of(const IniFile& file) {
  Model m;
  for (int32_t i = 0; i < file.sections.used; ++i) {
    ModelSection s{file.sections[i].name.CStr(), {}};
    for (int32_t j = 0; j < file.sections[i].pairs.used; ++j) {
      s.pairs.emplace_back(file.sections[i].pairs[j].key.CStr(),
                           file.sections[i].pairs[j].value.CStr());
    }
    m.push_back(s);
  }
  return m;
}

// The first section of the name, then the first key within it; nothing else is searched.
std::string model_get(const Model& m, const std::string& section, const std::string& key) {
  for (const ModelSection& s : m) {
    if (!same_nocase(s.name, section)) continue;
    for (const auto& pair : s.pairs) {
      if (same_nocase(pair.first, key)) return pair.second;
    }
    return "NO_DATA";
  }
  return "NO_DATA";
}

// The put rules, step by step.
void model_put(Model& m, const std::string& section, const std::string& key,
               const std::string& value) {
  size_t s = 0;
  while (s < m.size() && !same_nocase(m[s].name, section)) ++s;
  if (key.empty()) {
    if (s == m.size()) return;
    m[s] = m.back();
    m.pop_back();
    return;
  }
  if (s == m.size()) m.push_back(ModelSection{section, {}});
  auto& pairs = m[s].pairs;
  size_t p = 0;
  while (p < pairs.size() && !same_nocase(pairs[p].first, key)) ++p;
  if (p == pairs.size()) {
    pairs.emplace_back(key, value);
  } else if (!value.empty()) {
    pairs[p].second = value;
  } else {
    pairs[p] = pairs.back();
    pairs.pop_back();
  }
}

std::string model_dump(const Model& m) {
  std::string out;
  for (const ModelSection& s : m) {
    out += "[" + s.name + "]";
    for (const auto& pair : s.pairs) out += pair.first + "=" + pair.second + "|";
  }
  return out;
}

// Random files of duplicate sections and keys in mixed letter case, comments and malformed
// lines; then random puts. After the load and after every put, the object holds what the put
// rules give and every lookup answers as the first-match rule does.
TEST_F(IniFileTest, IndexedLookupsMatchTheFirstMatchRule) {
  std::mt19937 rng(20240607);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  auto mixed_case = [&](std::string text) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z' && pick(2) == 0) c = static_cast<char>(c - 32);
    }
    return text;
  };
  std::vector<std::string> names = {"main", "button", "x", "a_b", "menu"};
  std::vector<std::string> keys = {"speed", "none", "a", "k", "path"};
  for (int n = 0; n < 30; ++n) {
    names.push_back("s" + std::to_string(n));
    keys.push_back("key" + std::to_string(n));
  }
  auto name = [&] { return mixed_case(names[pick(names.size())]); };
  auto key = [&] { return mixed_case(keys[pick(keys.size())]); };

  for (int round = 0; round < 40; ++round) {
    std::string text;
    const size_t lines = 1 + pick(300);
    for (size_t i = 0; i < lines; ++i) {
      switch (pick(12)) {
        case 0:
        case 1: text += "[" + name() + "]"; break;
        case 2: text += pick(2) ? "[]" : "[ ]"; break;
        case 3: text += "; " + key() + "=comment"; break;
        case 4: text += pick(2) ? "" : " \t"; break;
        case 5: text += key() + " no value"; break;
        case 6: text += key() + "="; break;
        default: text += key() + (pick(2) ? " = " : "=") + "v" + std::to_string(pick(1000)); break;
      }
      text += pick(2) ? "\r\n" : "\n";
    }
    SCOPED_TRACE(text);
    write_text(Path("r.ini"), text);
    cmd_ini_open(S(Path("r.ini")));
    Model model = model_of(settings_file);
    auto lookups_agree = [&](const std::string& s) {
      for (const std::string& k : keys) {
        const std::string qs = mixed_case(s), qk = mixed_case(k);
        if (get(qs.c_str(), qk.c_str()) != model_get(model, qs, qk)) return false;
      }
      return get(s.c_str(), "missing") == "NO_DATA";
    };
    auto all_lookups_agree = [&] {
      for (const std::string& s : names) {
        if (!lookups_agree(s)) return false;
      }
      return get("missing", keys[0].c_str()) == "NO_DATA";
    };
    ASSERT_TRUE(all_lookups_agree());
    for (int put = 0; put < 150; ++put) {
      const std::string s = name();
      const std::string k = pick(25) == 0 ? "" : key();
      const std::string v = pick(4) == 0 ? "" : "p" + std::to_string(put);
      cmd_ini_put(S(s), S(k), S(v));
      model_put(model, s, k, v);
      ASSERT_EQ(dump(settings_file), model_dump(model)) << s << "/" << k << "=" << v;
      // A removed section moves another one: then every name is looked up again.
      const bool agree = k.empty() || put % 10 == 0 ? all_lookups_agree() : lookups_agree(s);
      ASSERT_TRUE(agree) << "after " << s << "/" << k << "=" << v;
    }
    settings_file.changed = 0;
  }
}

}  // namespace
