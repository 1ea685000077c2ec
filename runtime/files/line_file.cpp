// LineFileCache: switching, loading and writing back the cached line file, its static
// construction and exit handler, and the line-file commands.
#include "runtime/files/line_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/core/number.h"
#include "runtime/core/runtime_error.h"
#include "runtime/core/static_slot.h"
#include "runtime/files/file_replace.h"
#include "runtime/files/fopen_case.h"
#include "runtime/files/media_lookup.h"
#include "runtime/files/text_file.h"

namespace {

StaticSlot<LineFileCache> cache_slot;

// Whether something exists at the path.
bool exists(const RtString& path) {
  struct stat info;
  // stat follows links and succeeds for any kind of entry, so a folder or a device at the path
  // also counts as present.
  return stat(path.CStr(), &info) == 0;
}

// The path of a readable copy of name (the file itself or a file unpacked from the media
// pack), or the empty text.
RtString readable_path(const char* name) {
  RtString path(name);
  // A missing name, or one the string had no room for, gives the empty text. Switch treats that as
  // a file that cannot be read.
  if (resolve_media_name(&path) != MediaLookup::kFound) return RtString();
  return path;
}

// The command's line number as an index; negative numbers count as above 255.
uint32_t line_index(double line) {
  const int64_t index = to_int64(line);
  // Negative numbers and values beyond 32 bits become UINT32_MAX, which line_file_put rejects. For
  // example, -1 and 300 both end in error 7.
  return index < 0 || index > static_cast<int64_t>(UINT32_MAX) ? UINT32_MAX
                                                               : static_cast<uint32_t>(index);
}

}  // namespace

LineFileCache& line_file_cache = cache_slot.object;

LineFileCache::LineFileCache()
    : last_line(0), changed(0), rest_(nullptr), rest_size_(0), load_incomplete_(false) {}

LineFileCache::~LineFileCache() {
  WriteBack();
  Clear();
}

void LineFileCache::Clear() {
  for (RtString& line : lines) line = RtString();
  for (KeptBytes& kept : kept_) kept.Clear();
  last_line = 0;
  changed = 0;
  file_name = RtString();
  save_path_ = RtString();
  std::free(rest_);
  rest_ = nullptr;
  rest_size_ = 0;
  load_incomplete_ = false;
}

void LineFileCache::WriteBack() {
  if (file_name.Length() == 0 || changed == 0) return;
  bool saved = false;
  // A file that could not be read whole is never rewritten. Control falls through to the error
  // message, and changed stays set.
  if (!load_incomplete_) {
    FileReplacement replacement;
    std::FILE* stream = replacement.Begin(write_target(save_path_));
    bool written = stream != nullptr;
    for (int32_t i = 0; written && i <= last_line; ++i) {
      const RtString& line = lines[i];
      // An empty line skips fwrite, which returns 0 for a zero-byte item and would count as a
      // failure. Each line is written as its text, its kept bytes, then CR LF.
      written = (line.Length() == 0 ||
                 std::fwrite(line.CStr(), static_cast<size_t>(line.Length()), 1, stream) == 1) &&
                kept_[i].WriteTo(stream) && std::fwrite("\r\n", 2, 1, stream) == 1;
    }
    if (written && rest_size_ > 0) {
      written = std::fwrite(rest_, static_cast<size_t>(rest_size_), 1, stream) == 1;
    }
    // saved is true only when a stream was opened and Commit reports success.
    saved = stream != nullptr && replacement.Commit(written);
  }
  // Only a successful save clears changed, so a failed write-back is tried again at the next
  // switch, hand-over or exit.
  if (saved) {
    changed = 0;
    return;
  }
  std::printf("can't write to file: %s\n", file_name.CStr());
  set_runtime_error(3.0);
}

bool LineFileCache::Switch(const char* name) {
  // The comparison is exact and case-sensitive. The same name returns at once without loading
  // again, even after a failed load.
  if (std::strcmp(name, file_name.CStr()) == 0) return true;
  // The old file is written back before Clear discards its lines.
  WriteBack();
  Clear();
  file_name.AssignCString(name);
  if (file_name.Length() > 0) save_path_ = absolute_path(file_name);

  const RtString path = readable_path(name);
  // Only a regular file is read; anything else there (a FIFO, a device, a folder) is as a file
  // that cannot be read.
  std::FILE* stream = path.Length() > 0 ? fopen_case_regular(path.CStr()) : nullptr;
  if (stream == nullptr) {
    // A file that is there but cannot be read must not be replaced by what little we hold.
    load_incomplete_ = save_path_.Length() > 0 && exists(write_target(save_path_));
    set_runtime_error(3.0);
    return false;
  }
  char* text = nullptr;
  uint64_t size = 0;
  // Whatever text comes back is loaded even when complete is false. load_incomplete_ then keeps
  // that partial cache from being written over the file.
  bool complete = read_whole_stream(stream, kMaxTextFileBytes, &text, &size);
  std::fclose(stream);
  if (text != nullptr) {
    TextLines reader(text, size);
    char* line = nullptr;
    uint64_t length = 0;
    // At most kLineFileLines lines are read. last_line ends at the last line read and stays 0 for
    // an empty file.
    for (int32_t i = 0; i < kLineFileLines && reader.Next(&line, &length); ++i) {
      if (!store_text(lines[i], line, length)) complete = false;
      const char* nul = static_cast<const char*>(std::memchr(line, 0, static_cast<size_t>(length)));
      // Keeps the bytes from the NUL to the line's end. For "ab\0cd" of length 5, the NUL is at 2
      // and the three bytes "\0cd" are kept.
      if (nul != nullptr && !kept_[i].Assign(nul, static_cast<uint64_t>(line + length - nul))) {
        complete = false;
      }
      last_line = i;
    }
    // Bytes after the last cached line are copied raw so that WriteBack can append them unchanged.
    if (reader.RestSize() > 0) {
      rest_size_ = reader.RestSize();
      rest_ = static_cast<char*>(std::malloc(static_cast<size_t>(rest_size_)));
      if (rest_ != nullptr) {
        std::memcpy(rest_, reader.Rest(), static_cast<size_t>(rest_size_));
      } else {
        rest_size_ = 0;
        complete = false;
      }
    }
    std::free(text);
  }
  if (complete) return true;
  load_incomplete_ = true;
  set_runtime_error(3.0);
  return false;
}

bool LineFileCache::SetLine(int32_t index, const char* text) {
  // index is not checked here; line_file_put keeps it below kLineFileLines. A line the program
  // sets drops the kept bytes it was read with.
  if (!store_text(lines[index], text, std::strlen(text))) return false;
  kept_[index].Clear();
  if (index > last_line) last_line = index;
  changed = 1;
  return true;
}

void init_line_file_cache() { cache_slot.ConstructOnce(destroy_line_file_cache); }

void destroy_line_file_cache() { cache_slot.DestroyOnce(); }

void write_back_line_file() {
  // Before init_line_file_cache there is no cache object to write.
  if (cache_slot.built) line_file_cache.WriteBack();
}

double line_file_put(const char* name, uint32_t index, const char* text) {
  if (index >= static_cast<uint32_t>(kLineFileLines)) {
    set_runtime_error(7.0);
    return 7.0;
  }
  LineFileCache& cache = line_file_cache;
  // The result is ignored, so the line is stored even when the file could not be read.
  // load_incomplete_ keeps an existing unreadable file from being overwritten.
  cache.Switch(name);
  // A failed store records error 3, but the call still returns 0.0.
  if (!cache.SetLine(static_cast<int32_t>(index), text)) set_runtime_error(3.0);
  return 0.0;
}

double line_file_get(const char* name, uint32_t index, RtString& out) {
  if (index >= static_cast<uint32_t>(kLineFileLines)) {
    out = RtString("NO_DATA");
    set_runtime_error(7.0);
    return 7.0;
  }
  if (!line_file_cache.Switch(name)) {
    out = RtString("NO_FILE");
    return 3.0;
  }
  out = line_file_cache.lines[index];
  // Trailing control characters are removed first, so a line holding only control characters reads
  // as NO_DATA.
  out.TrimTrailingControl();
  if (out.Length() == 0) out = RtString("NO_DATA");
  return 0.0;
}

void cmd_line_file_write(const RtString& name, double line, const RtString& text) {
  line_file_put(name.CStr(), line_index(line), text.CStr());
}

void cmd_line_file_write_number(const RtString& name, double line, double value) {
  line_file_put(name.CStr(), line_index(line), RtString::FromDouble(value).CStr());
}

void cmd_line_file_read(const RtString& name, double line, RtString& text) {
  line_file_get(name.CStr(), line_index(line), text);
}

void cmd_line_file_read_number(const RtString& name, double line, double& value) {
  RtString text;
  line_file_get(name.CStr(), line_index(line), text);
  value = text.ToNumber();
}
