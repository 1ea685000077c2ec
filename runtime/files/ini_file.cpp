// IniFile: reading, lookups and the atomic write-back of settings files; the settings-file
// object of the command library and the settings commands.
#include "runtime/files/ini_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/files/fopen_case.h"
#include "runtime/files/media_pack.h"
#include "runtime/files/name_compare.h"

namespace {

// fgets buffer of the reader: lines of up to 1023 characters, longer ones continue in the
// next read.
constexpr int kLineBuffer = 1024;

// Steps of the pair list of the section being read.
constexpr int32_t kParseFirstAllocation = 8;
constexpr int32_t kParseGrowth = 32;

bool is_blank_or_break(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

unsigned char* skip_blanks(unsigned char* p) {
  while (is_blank_or_break(*p)) ++p;
  return p;
}

// Index of the first section named name (case ignored), or -1.
int32_t find_section(const IniFile& file, const RtString& name) {
  for (int32_t i = 0; i < file.sections.used; ++i) {
    if (names_equal_nocase(file.sections[i].name.CStr(), name.CStr())) return i;
  }
  return -1;
}

// Index of the first pair with that key (case ignored), or -1.
int32_t find_pair(const IniSection& section, const RtString& key) {
  for (int32_t i = 0; i < section.pairs.used; ++i) {
    if (names_equal_nocase(section.pairs[i].key.CStr(), key.CStr())) return i;
  }
  return -1;
}

// Reads one line into the section being built. Returns false when a store failed for want
// of memory.
bool parse_line(IniFile& file, IniSection& current, char* text) {
  char* lf = std::strchr(text, '\n');
  if (lf != nullptr) {
    if (lf > text && lf[-1] == '\r') --lf;
    *lf = '\0';
  }
  unsigned char* p = skip_blanks(reinterpret_cast<unsigned char*>(text));
  if (*p == '\0' || *p == ';') return true;

  if (*p == '[') {
    unsigned char* name = skip_blanks(p + 1);
    unsigned char* end = name;
    while (*end != '\0' && !is_blank_or_break(*end) && *end != '=') ++end;
    if (end > name && end[-1] == ']') --end;
    bool stored = true;
    if (current.pairs.used > 0) {
      stored = file.AddSection(current);
      current.pairs.Clear();
    }
    if (end > name) {
      *end = '\0';
      current.name.AssignCString(reinterpret_cast<char*>(name));
    }
    return stored;
  }

  unsigned char* key = p;
  unsigned char* key_end = p;
  if (*p != '=') {
    while (*key_end != '\0' && !is_blank_or_break(*key_end) && *key_end != '=') ++key_end;
    if (*key_end == '\0') return true;
    p = skip_blanks(key_end);
    if (*p != '=') return true;
  }
  unsigned char* value = skip_blanks(p + 1);
  size_t length = std::strlen(reinterpret_cast<char*>(value));
  while (length > 0 && value[length - 1] < 32) --length;
  if (length == 0) return true;
  value[length] = '\0';
  *key_end = '\0';

  IniPair pair;
  pair.key.AssignCString(reinterpret_cast<char*>(key));
  pair.value.AssignCString(reinterpret_cast<char*>(value));
  return current.pairs.Append(pair);
}

// path with the current directory in front when it is relative.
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

// The file a write of path replaces: path itself when it exists, else the first entry of its
// directory whose name differs only in letter case (the file the case-blind open would
// write), else path; symbolic links are followed.
RtString write_target(const RtString& path) {
  RtString target(path);
  struct stat info;
  if (stat(target.CStr(), &info) != 0 && errno == ENOENT) {
    const char* text = path.CStr();
    const char* slash = std::strrchr(text, '/');
    if (slash != nullptr) {
      RtString dir(text);
      dir.Truncate(static_cast<uint32_t>(slash - text));
      DIR* listing = opendir(dir.Length() > 0 ? dir.CStr() : "/");
      if (listing != nullptr) {
        while (dirent* entry = readdir(listing)) {
          if (names_equal_nocase(entry->d_name, slash + 1)) {
            target = dir;
            target.AppendCString("/");
            target.AppendCString(entry->d_name);
            break;
          }
        }
        closedir(listing);
      }
    }
  }
  if (char* real = realpath(target.CStr(), nullptr)) {
    target.AssignCString(real);
    std::free(real);
  }
  return target;
}

}  // namespace

IniFile::IniFile() : sections(128, 512), changed(0), load_incomplete_(false) {}

IniFile::~IniFile() {
  Save();
  Clear();
}

void IniFile::Clear() { sections.Release(); }

bool IniFile::AddSection(const IniSection& section) {
  if (!sections.Append(section)) return false;
  return sections[sections.used - 1].pairs.used == section.pairs.used;
}

void IniFile::Load(RtString& name) {
  changed = 0;
  file_name = RtString();
  save_path_ = RtString();
  load_incomplete_ = false;
  Clear();

  RtString path(name);
  if (char* buffer = path.Buffer(kLineBuffer)) {
    if (resolve_media_file(media_packs[1], buffer, buffer) == 1) {
      path.Recount();
      name = path;
    }
  }
  file_name = name;
  if (file_name.Length() == 0) return;
  save_path_ = absolute_path(file_name);

  std::FILE* stream = fopen_case(file_name.CStr(), "rb");
  if (stream == nullptr) {
    // A file that is there but cannot be read must not be replaced by what little we hold.
    struct stat info;
    if (stat(file_name.CStr(), &info) == 0) load_incomplete_ = true;
    return;
  }

  IniSection current;
  current.pairs.growth = kParseGrowth;
  current.pairs.first_allocation = kParseFirstAllocation;
  char line[kLineBuffer];
  bool complete = true;
  while (std::fgets(line, kLineBuffer, stream) != nullptr) {
    if (!parse_line(*this, current, line)) complete = false;
  }
  if (std::ferror(stream)) complete = false;
  if (current.pairs.used > 0 && !AddSection(current)) complete = false;
  std::fclose(stream);
  load_incomplete_ = !complete;
}

bool IniFile::WriteSections(std::FILE* stream) const {
  for (int32_t i = 0; i < sections.used; ++i) {
    const IniSection& section = sections[i];
    if (std::fputs("[", stream) < 0 || std::fputs(section.name.CStr(), stream) < 0 ||
        std::fputs("]\r\n", stream) < 0) {
      return false;
    }
    for (int32_t j = 0; j < section.pairs.used; ++j) {
      const IniPair& pair = section.pairs[j];
      if (std::fputs(pair.key.CStr(), stream) < 0 || std::fputs("=", stream) < 0 ||
          std::fputs(pair.value.CStr(), stream) < 0 || std::fputs("\r\n", stream) < 0) {
        return false;
      }
    }
  }
  return true;
}

void IniFile::Save() {
  if (changed == 0 || file_name.Length() == 0) return;
  bool saved = false;
  if (!load_incomplete_) {
    RtString target = write_target(save_path_.Length() > 0 ? save_path_ : file_name);
    struct stat info;
    mode_t mode;
    if (stat(target.CStr(), &info) == 0) {
      mode = info.st_mode & 07777;
    } else {
      mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    RtString temp(target);
    temp.AppendCString(".XXXXXX");
    int fd = temp.Length() > target.Length() ? mkstemp(temp.Data()) : -1;
    if (fd >= 0) {
      bool ok = fchmod(fd, mode) == 0;
      std::FILE* stream = fdopen(fd, "wb");
      if (stream == nullptr) {
        close(fd);
        ok = false;
      } else {
        ok = WriteSections(stream) && ok;
        ok = std::fflush(stream) == 0 && ok;
        ok = fsync(fd) == 0 && ok;
        ok = std::fclose(stream) == 0 && ok;
      }
      saved = ok && std::rename(temp.CStr(), target.CStr()) == 0;
      if (!saved) unlink(temp.CStr());
    }
  }
  if (!saved) std::printf("can't write to file: %s\n", file_name.CStr());
}

RtString IniFile::GetValue(const RtString& section, const RtString& key) const {
  int32_t s = find_section(*this, section);
  if (s >= 0) {
    int32_t p = find_pair(sections[s], key);
    if (p >= 0) return sections[s].pairs[p].value;
  }
  return RtString("NO_DATA");
}

namespace {

// Storage of settings_file: built explicitly by construct_settings_file, so that its place in
// the order of static construction and exit handlers is the command library's to choose.
union SettingsFileSlot {
  constexpr SettingsFileSlot() : unbuilt(0) {}
  ~SettingsFileSlot() {}
  unsigned char unbuilt;
  IniFile file;
};

SettingsFileSlot settings_slot;
bool settings_built = false;

}  // namespace

IniFile& settings_file = settings_slot.file;

void construct_settings_file() {
  if (settings_built) return;
  new (&settings_slot.file) IniFile();
  settings_built = true;
  std::atexit(destroy_settings_file);
}

void destroy_settings_file() {
  if (!settings_built) return;
  settings_built = false;
  settings_slot.file.~IniFile();
}

void cmd_ini_open(const RtString& name) {
  if (settings_file.changed != 0) settings_file.Save();
  RtString copy(name);
  settings_file.Load(copy);
}

RtString cmd_ini_get(const RtString& section, const RtString& key) {
  return settings_file.GetValue(section, key);
}

void cmd_ini_put(const RtString& section, const RtString& key, const RtString& value) {
  IniFile& file = settings_file;
  int32_t s = find_section(file, section);
  if (key.Length() == 0) {
    if (s < 0) return;
    int32_t last = file.sections.used - 1;
    if (s != last) file.sections[s] = file.sections[last];
    file.sections.used = last;
    file.changed = 1;
    return;
  }
  if (s < 0) {
    IniSection fresh;
    fresh.name = section;
    if (!file.sections.Append(fresh)) return;
    s = file.sections.used - 1;
  }
  IniSection& target = file.sections[s];
  int32_t p = find_pair(target, key);
  file.changed = 1;
  if (p < 0) {
    IniPair pair;
    pair.key = key;
    pair.value = value;
    target.pairs.Append(pair);
  } else if (value.Length() > 0) {
    target.pairs[p].value = value;
  } else {
    int32_t last = target.pairs.used - 1;
    if (p != last) target.pairs[p] = target.pairs[last];
    target.pairs.used = last;
  }
}
