// IniFile: reading, lookups and the atomic write-back of settings files; the settings-file
// object of the command library and the settings commands.
#include "runtime/files/ini_file.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "runtime/core/static_slot.h"
#include "runtime/files/file_replace.h"
#include "runtime/files/fopen_case.h"
#include "runtime/files/media_lookup.h"
#include "runtime/files/text_file.h"

namespace {

bool is_blank_or_break(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

unsigned char* skip_blanks(unsigned char* p) {
  while (is_blank_or_break(*p)) ++p;
  return p;
}

// A growing list of plain records for the reader: doubled when full, never constructed.
template <typename T>
struct RecordList {
  RecordList() = default;
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;
  ~RecordList() { std::free(items); }

  bool Push(const T& item) {
    if (count == room) {
      const size_t grown = room < 256 ? 256 : room * 2;
      T* fresh = static_cast<T*>(std::realloc(items, grown * sizeof(T)));
      if (fresh == nullptr) return false;
      items = fresh;
      room = grown;
    }
    items[count++] = item;
    return true;
  }

  T* items = nullptr;
  size_t count = 0;
  size_t room = 0;
};

// A pair as read: key and value are terminated texts inside the file's bytes; the value's bytes
// after a NUL inside it are kept[0, kept_size), whose first byte the value's terminator took
// and kept_first still holds.
struct ReadPair {
  const char* key;
  const char* value;
  const char* kept;
  size_t kept_size;
  char kept_first;
};

// A section as read: its pairs are pairs[first .. first + count).
struct ReadSection {
  const char* name;
  size_t first;
  size_t count;
};

// What the reader collects before anything is stored: the records point into the file's bytes.
struct ReadState {
  RecordList<ReadSection> sections;
  RecordList<ReadPair> pairs;
  RecordList<uint32_t> key_hashes;  // one per pair, for the index
  const char* name = "";            // of the section being read
  size_t first = 0;                 // its first pair
  bool ok = true;

  // Stores the section being read when it holds pairs; the next one starts empty.
  void EndSection() {
    if (pairs.count == first) return;
    if (!sections.Push(ReadSection{name, first, pairs.count - first})) ok = false;
    first = pairs.count;
  }

  void AddPair(const ReadPair& pair, uint32_t hash) {
    // A section longer than an array index can count keeps its first pairs.
    if (pairs.count - first >= static_cast<size_t>(INT32_MAX)) {
      ok = false;
    } else if (!pairs.Push(pair)) {
      ok = false;
    } else if (!key_hashes.Push(hash)) {
      --pairs.count;
      ok = false;
    }
  }
};

// Reads one line of length bytes (terminated where its line break was) into the state.
void parse_line(char* text, uint64_t length, ReadState& state) {
  unsigned char* line_end = reinterpret_cast<unsigned char*>(text) + length;
  unsigned char* p = skip_blanks(reinterpret_cast<unsigned char*>(text));
  if (*p == '\0' || *p == ';') return;

  if (*p == '[') {
    unsigned char* name = skip_blanks(p + 1);
    unsigned char* end = name;
    while (*end != '\0' && !is_blank_or_break(*end) && *end != '=') ++end;
    if (end > name && end[-1] == ']') --end;
    state.EndSection();
    if (end > name) {
      *end = '\0';
      state.name = reinterpret_cast<char*>(name);
    }
    return;
  }

  unsigned char* key = p;
  unsigned char* key_end = p;
  uint32_t hash = IniIndex::kHashStart;
  if (*p != '=') {
    while (*key_end != '\0' && !is_blank_or_break(*key_end) && *key_end != '=') {
      hash = IniIndex::HashStep(hash, *key_end);
      ++key_end;
    }
    if (*key_end == '\0') return;
    p = skip_blanks(key_end);
    if (*p != '=') return;
  }
  unsigned char* value = skip_blanks(p + 1);
  size_t value_length = std::strlen(reinterpret_cast<char*>(value));
  while (value_length > 0 && value[value_length - 1] < 32) --value_length;
  if (value_length == 0) return;
  // What the line holds after a NUL in the value, up to its trailing control characters.
  unsigned char* kept_end = line_end;
  while (kept_end > value + value_length && kept_end[-1] < 32) --kept_end;
  unsigned char* kept = value + value_length;
  ReadPair pair = {reinterpret_cast<char*>(key), reinterpret_cast<char*>(value),
                   reinterpret_cast<char*>(kept), static_cast<size_t>(kept_end - kept),
                   static_cast<char>(*kept)};
  *kept = '\0';
  *key_end = '\0';
  state.AddPair(pair, IniIndex::HashFinish(hash));
}

// Capacity of a list of n elements grown one element at a time by the GrowArray rule.
int64_t grown_capacity(int64_t n, int64_t first, int64_t growth) {
  if (n == 0) return 0;
  if (first < 1) first = 1;
  if (growth < 1) growth = 1;
  if (n <= first) return first;
  return first + (n - first + growth - 1) / growth * growth;
}

// Moves a section's name and pairs into another slot; the source is left empty. The pair
// list keeps the destination's growth steps, as a copy does.
void move_section(IniSection& to, IniSection& from) {
  to.name = std::move(from.name);
  to.pairs.Release();
  to.pairs.items = from.pairs.items;
  to.pairs.used = from.pairs.used;
  to.pairs.capacity = from.pairs.capacity;
  from.pairs.items = nullptr;
  from.pairs.used = 0;
  from.pairs.capacity = 0;
}

void move_pair(IniPair& to, IniPair& from) { to = std::move(from); }

// Makes room for one more element by the GrowArray rule, moving the elements instead of
// copying them. False, with the list unchanged, when it cannot grow.
template <typename T, typename Move>
bool make_room_for_one(GrowArray<T>& list, Move move) {
  if (list.used < list.capacity) return true;
  int64_t step = list.capacity == 0 ? list.first_allocation : list.growth;
  if (step < 1) step = 1;
  const int64_t n = int64_t{list.capacity} + step;
  if (n > INT32_MAX) return false;
  T* fresh = new (std::nothrow) T[static_cast<size_t>(n)];
  if (fresh == nullptr) return false;
  for (int32_t i = 0; i < list.used; ++i) move(fresh[i], list.items[i]);
  delete[] list.items;
  list.items = fresh;
  list.capacity = static_cast<int32_t>(n);
  return true;
}

// text as a string of exactly its length; false when it could not be allocated.
bool store_exact(RtString& to, const char* text) {
  if (*text == '\0') return true;
  to.AssignCStringExact(text);
  return to.Length() > 0;
}

// Stores a section as read into an empty slot, its pair array holding exactly its pairs.
bool store_section(const ReadSection& from, const ReadPair* pairs, IniSection& to) {
  if (!store_exact(to.name, from.name)) return false;
  IniPair* stored = new (std::nothrow) IniPair[from.count];
  if (stored == nullptr) return false;
  to.pairs.items = stored;
  to.pairs.capacity = static_cast<int32_t>(from.count);
  for (size_t j = 0; j < from.count; ++j) {
    const ReadPair& pair = pairs[from.first + j];
    if (!store_exact(stored[j].key, pair.key) || !store_exact(stored[j].value, pair.value) ||
        !stored[j].kept.Assign(pair.kept, pair.kept_size)) {
      return false;
    }
    if (pair.kept_size > 0) stored[j].kept.data()[0] = pair.kept_first;
    to.pairs.used = static_cast<int32_t>(j + 1);
  }
  return true;
}

}  // namespace

IniFile::IniFile() : sections(128, 512), changed(0), load_incomplete_(false) {}

IniFile::~IniFile() {
  Save();
  Clear();
}

void IniFile::Clear() {
  sections.Release();
  index_.Reset(0);
}

bool IniFile::AddSection(const IniSection& section) {
  // The section may be one of ours, which growing the array would move.
  const uintptr_t at = reinterpret_cast<uintptr_t>(&section);
  const uintptr_t items = reinterpret_cast<uintptr_t>(sections.items);
  const bool own = sections.used > 0 && at >= items &&
                   at - items < sizeof(IniSection) * static_cast<size_t>(sections.used);
  if (own) {
    IniSection copy(section);
    return AddSection(copy);
  }
  if (!make_room_for_one(sections, move_section)) return false;
  IniSection& slot = sections[sections.used];
  slot = section;
  ++sections.used;
  index_.AddSection(sections, sections.used - 1, nullptr);
  return slot.pairs.used == section.pairs.used;
}

bool IniFile::Parse(char* text, uint64_t size) {
  ReadState state;
  TextLines lines(text, size);
  char* line = nullptr;
  uint64_t length = 0;
  while (lines.Next(&line, &length)) parse_line(line, length, state);
  state.EndSection();

  const size_t count = state.sections.count;
  if (count == 0) return state.ok;
  if (count > static_cast<size_t>(INT32_MAX)) return false;
  // The whole array at once, as large as appending the sections one by one would make it.
  const int64_t capacity =
      grown_capacity(static_cast<int64_t>(count), sections.first_allocation, sections.growth);
  if (capacity > INT32_MAX) return false;
  IniSection* items = new (std::nothrow) IniSection[static_cast<size_t>(capacity)];
  if (items == nullptr) return false;
  sections.Release();
  sections.items = items;
  sections.capacity = static_cast<int32_t>(capacity);
  index_.Reset(static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const ReadSection& read = state.sections.items[i];
    const bool stored = store_section(read, state.pairs.items, items[i]);
    sections.used = static_cast<int32_t>(i + 1);
    index_.AddSection(sections, static_cast<int32_t>(i),
                      stored ? state.key_hashes.items + read.first : nullptr);
    if (!stored) return false;
  }
  return state.ok;
}

void IniFile::Load(RtString& name) {
  RtString path(name);
  if (resolve_media_name(&path) == MediaLookup::kFound) name = path;
  LoadResolved(name);
}

void IniFile::LoadResolved(const RtString& path) {
  // A copy first: path may be this object's own file name.
  const RtString name(path);
  changed = 0;
  file_name = RtString();
  save_path_ = RtString();
  load_incomplete_ = false;
  Clear();

  file_name = name;
  if (file_name.Length() == 0) return;
  save_path_ = absolute_path(file_name);

  // Only a regular file is read; anything else there (a FIFO, a device, a folder) is as a file
  // that cannot be read.
  std::FILE* stream = fopen_case_regular(file_name.CStr());
  if (stream == nullptr) {
    // A file that is there but cannot be read must not be replaced by what little we hold.
    struct stat info;
    if (stat(file_name.CStr(), &info) == 0) load_incomplete_ = true;
    return;
  }
  char* text = nullptr;
  uint64_t size = 0;
  bool complete = read_whole_stream(stream, kMaxTextFileBytes, &text, &size);
  std::fclose(stream);
  if (text != nullptr && !Parse(text, size)) complete = false;
  std::free(text);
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
          std::fputs(pair.value.CStr(), stream) < 0 || !pair.kept.WriteTo(stream) ||
          std::fputs("\r\n", stream) < 0) {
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
    FileReplacement replacement;
    std::FILE* stream =
        replacement.Begin(write_target(save_path_.Length() > 0 ? save_path_ : file_name));
    saved = stream != nullptr && replacement.Commit(WriteSections(stream));
  }
  if (!saved) std::printf("can't write to file: %s\n", file_name.CStr());
}

RtString IniFile::GetValue(const RtString& section, const RtString& key) const {
  const int32_t s = index_.FindSection(sections, section.CStr());
  if (s >= 0) {
    const int32_t p = index_.FindPair(sections, s, key.CStr());
    if (p >= 0) return sections[s].pairs[p].value;
  }
  return RtString("NO_DATA");
}

void IniFile::Put(const RtString& section, const RtString& key, const RtString& value) {
  int32_t s = index_.FindSection(sections, section.CStr());
  if (key.Length() == 0) {
    if (s < 0) return;
    // The last section moves into the gap.
    const int32_t last = sections.used - 1;
    if (s != last) move_section(sections[s], sections[last]);
    sections.used = last;
    changed = 1;
    index_.SectionRemoved(sections, s);
    return;
  }
  if (s < 0) {
    if (!make_room_for_one(sections, move_section)) return;
    IniSection& fresh = sections[sections.used];
    fresh.name = section;
    fresh.pairs.Release();
    s = sections.used++;
    index_.AddSection(sections, s, nullptr);
  }
  IniSection& target = sections[s];
  const int32_t p = index_.FindPair(sections, s, key.CStr());
  changed = 1;
  if (p < 0) {
    if (!make_room_for_one(target.pairs, move_pair)) return;
    IniPair& pair = target.pairs[target.pairs.used];
    pair.key = key;
    pair.value = value;
    pair.kept.Clear();
    ++target.pairs.used;
    index_.PairAppended(sections, s);
  } else if (value.Length() > 0) {
    target.pairs[p].value = value;
    target.pairs[p].kept.Clear();
  } else {
    // The last pair moves into the gap.
    const int32_t last = target.pairs.used - 1;
    if (p != last) target.pairs[p] = std::move(target.pairs[last]);
    target.pairs.used = last;
    index_.PairsChanged(sections, s);
  }
}

namespace {

// Storage of settings_file: built explicitly by init_settings_file, so that its place in
// the order of static construction and exit handlers is the command library's to choose.
StaticSlot<IniFile> settings_slot;

}  // namespace

IniFile& settings_file = settings_slot.object;

void init_settings_file() { settings_slot.ConstructOnce(destroy_settings_file); }

void destroy_settings_file() { settings_slot.DestroyOnce(); }

void cmd_ini_open(const RtString& name) {
  if (settings_file.changed != 0) settings_file.Save();
  RtString copy(name);
  settings_file.Load(copy);
}

RtString cmd_ini_get(const RtString& section, const RtString& key) {
  return settings_file.GetValue(section, key);
}

void cmd_ini_put(const RtString& section, const RtString& key, const RtString& value) {
  settings_file.Put(section, key, value);
}
