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

// Bytes of the file's text, which the reader leaves as they were read.
struct Span {
  const char* at;
  uint64_t length;
};

// A run of lines that hold no pair, others[first, first + count) of the read state.
struct LineRun {
  size_t first;
  size_t count;
};

// A pair as read: its key and value (each up to a NUL in it), its whole line, and the lines
// before it that hold no pair.
struct ReadPair {
  Span key;
  Span value;
  Span line;
  LineRun before;
};

// A section as read: its pairs are pairs[first .. first + count); its header line (null for
// the section before the first header) and the lines before that.
struct ReadSection {
  Span name;
  Span header;
  LineRun before;
  size_t first;
  size_t count;
};

// What the reader collects before anything is stored: the records point into the file's bytes.
// Every line that holds no pair goes to `others` in the order of the file; a header line goes
// there too until its section's first pair makes it that section's header, so a header of a
// section without pairs stays one of the lines before whatever follows.
struct ReadState {
  RecordList<ReadSection> sections;
  RecordList<ReadPair> pairs;
  RecordList<uint32_t> key_hashes;  // one per pair, for the index
  RecordList<Span> others;
  Span name = {"", 0};  // of the section being read
  Span header = {nullptr, 0};
  size_t header_index = 0;  // of the header in others
  size_t first = 0;         // the section's first pair
  size_t unplaced = 0;      // the first line of others that belongs to nothing yet
  bool ok = true;

  // Stores the section being read when it holds pairs; the next one starts empty.
  void EndSection() {
    if (pairs.count == first) return;
    if (!sections.Push(ReadSection{name, header, section_before, first, pairs.count - first})) {
      ok = false;
    }
    first = pairs.count;
    header = Span{nullptr, 0};
  }

  void AddOther(const Span& line) {
    if (!others.Push(line)) ok = false;
  }

  void AddHeader(const Span& line, const Span& section_name) {
    EndSection();
    if (section_name.length > 0) name = section_name;
    header = line;
    header_index = others.count;
    AddOther(line);
  }

  void AddPair(ReadPair pair, uint32_t hash) {
    if (pairs.count == first) {
      // The section's first pair: the lines so far belong before its header, or before the
      // pair when the section has none.
      const size_t header_end = header.at != nullptr ? header_index : unplaced;
      section_before = LineRun{unplaced, header_end - unplaced};
      unplaced = header.at != nullptr ? header_index + 1 : header_end;
    }
    pair.before = LineRun{unplaced, others.count - unplaced};
    // A section longer than an array index can count keeps its first pairs.
    if (pairs.count - first >= static_cast<size_t>(INT32_MAX)) {
      ok = false;
    } else if (!pairs.Push(pair)) {
      ok = false;
    } else if (!key_hashes.Push(hash)) {
      --pairs.count;
      ok = false;
    }
    unplaced = others.count;
  }

  LineRun section_before = {0, 0};
};

// Reads one line of length bytes (terminated where its line break was) into the state; the
// line's bytes stay as they are.
void parse_line(char* text, uint64_t length, ReadState& state) {
  const Span line = {text, length};
  unsigned char* p = skip_blanks(reinterpret_cast<unsigned char*>(text));
  if (*p == '\0' || *p == ';') {
    state.AddOther(line);
    return;
  }

  if (*p == '[') {
    unsigned char* name = skip_blanks(p + 1);
    unsigned char* end = name;
    while (*end != '\0' && !is_blank_or_break(*end) && *end != '=') ++end;
    if (end > name && end[-1] == ']') --end;
    state.AddHeader(line, Span{reinterpret_cast<char*>(name), static_cast<uint64_t>(end - name)});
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
    p = skip_blanks(key_end);
    if (*key_end == '\0' || *p != '=') {
      state.AddOther(line);
      return;
    }
  }
  unsigned char* value = skip_blanks(p + 1);
  size_t value_length = std::strlen(reinterpret_cast<char*>(value));
  while (value_length > 0 && value[value_length - 1] < 32) --value_length;
  if (value_length == 0) {
    state.AddOther(line);
    return;
  }
  ReadPair pair = {{reinterpret_cast<char*>(key), static_cast<uint64_t>(key_end - key)},
                   {reinterpret_cast<char*>(value), value_length},
                   line,
                   {0, 0}};
  state.AddPair(pair, IniIndex::HashFinish(hash));
}

// The lines of the run, each followed by CR LF, appended to kept; false when they cannot be
// stored.
bool keep_lines(const ReadState& state, const LineRun& run, KeptBytes* kept) {
  if (run.count == 0) return true;
  uint64_t size = 0;
  for (size_t i = run.first; i < run.first + run.count; ++i) {
    size += state.others.items[i].length + 2;
  }
  if (size > SIZE_MAX) return false;
  char* joined = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  if (joined == nullptr) return false;
  char* at = joined;
  for (size_t i = run.first; i < run.first + run.count; ++i) {
    const Span& line = state.others.items[i];
    std::memcpy(at, line.at, static_cast<size_t>(line.length));
    at += line.length;
    *at++ = '\r';
    *at++ = '\n';
  }
  const bool kept_all = kept->Append(joined, size);
  std::free(joined);
  return kept_all;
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
  to.header = std::move(from.header);
  to.before = std::move(from.before);
  to.after = std::move(from.after);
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

// Stores a section as read into an empty slot, its pair array holding exactly its pairs.
bool store_section(const ReadState& state, const ReadSection& from, IniSection& to) {
  if (!store_text(to.name, from.name.at, from.name.length) ||
      !keep_lines(state, from.before, &to.before) ||
      !to.header.Assign(from.header.at, from.header.at != nullptr ? from.header.length : 0)) {
    return false;
  }
  IniPair* stored = new (std::nothrow) IniPair[from.count];
  if (stored == nullptr) return false;
  to.pairs.items = stored;
  to.pairs.capacity = static_cast<int32_t>(from.count);
  for (size_t j = 0; j < from.count; ++j) {
    const ReadPair& pair = state.pairs.items[from.first + j];
    if (!store_text(stored[j].key, pair.key.at, pair.key.length) ||
        !store_text(stored[j].value, pair.value.at, pair.value.length) ||
        !stored[j].line.Assign(pair.line.at, pair.line.length) ||
        !keep_lines(state, pair.before, &stored[j].before)) {
      return false;
    }
    to.pairs.used = static_cast<int32_t>(j + 1);
  }
  return true;
}

// kept := first's bytes, then kept's own; false when they cannot be stored.
bool put_in_front(const KeptBytes& first, KeptBytes* kept) {
  if (first.size() == 0) return true;
  KeptBytes joined(first);
  if (joined.size() != first.size() || !joined.Append(kept->data(), kept->size())) return false;
  *kept = std::move(joined);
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
  trailing_.Clear();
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
  if (!keep_lines(state, LineRun{state.unplaced, state.others.count - state.unplaced},
                  &trailing_)) {
    return false;
  }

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
    const bool stored = store_section(state, read, items[i]);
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
    if (!section.before.WriteTo(stream)) return false;
    if (section.header.size() > 0) {
      if (!section.header.WriteTo(stream)) return false;
    } else if (std::fputs("[", stream) < 0 || std::fputs(section.name.CStr(), stream) < 0 ||
               std::fputs("]", stream) < 0) {
      return false;
    }
    if (std::fputs("\r\n", stream) < 0) return false;
    for (int32_t j = 0; j < section.pairs.used; ++j) {
      const IniPair& pair = section.pairs[j];
      if (!pair.before.WriteTo(stream)) return false;
      if (pair.line.size() > 0) {
        if (!pair.line.WriteTo(stream)) return false;
      } else if (std::fputs(pair.key.CStr(), stream) < 0 || std::fputs("=", stream) < 0 ||
                 std::fputs(pair.value.CStr(), stream) < 0) {
        return false;
      }
      if (std::fputs("\r\n", stream) < 0) return false;
    }
    if (!section.after.WriteTo(stream)) return false;
  }
  return trailing_.WriteTo(stream);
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
    // The last section moves into the gap, after the removed one's lines before it.
    const int32_t last = sections.used - 1;
    if (s != last) {
      put_in_front(sections[s].before, &sections[last].before);
      move_section(sections[s], sections[last]);
    } else {
      put_in_front(sections[s].before, &trailing_);
    }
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
    pair.line.Clear();
    pair.before.Clear();
    ++target.pairs.used;
    index_.PairAppended(sections, s);
  } else if (value.Length() > 0) {
    target.pairs[p].value = value;
    target.pairs[p].line.Clear();
  } else {
    // The last pair moves into the gap, after the removed one's lines before it.
    const int32_t last = target.pairs.used - 1;
    if (p != last) {
      put_in_front(target.pairs[p].before, &target.pairs[last].before);
      target.pairs[p] = std::move(target.pairs[last]);
    } else {
      target.after.Append(target.pairs[p].before.data(), target.pairs[p].before.size());
    }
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
