// Line files: single lines of text files read and written by line number (0 to 255). One file
// at a time is held in the cache; naming another file writes a changed cached file back and
// loads the new one. Writes change only the cache; the file is rewritten when the cache
// switches files, before the process is handed over and at exit.
//
// Reading: lines end with LF or CR LF and are read whole whatever their length; at most 256
// lines are cached (the text after them is kept as it stands and written back after them). A
// line's text ends at a NUL inside it; the bytes from there on are kept and written back with
// the line for as long as the program does not set it.
// Only a regular file of at most kMaxTextFileBytes is read; anything else (a FIFO, a device, a
// folder, a larger file) is a file that cannot be read.
// Writing: lines 0 to last_line, each followed by CR LF, replacing the file atomically (a
// temporary file in the same directory, then a rename) at the absolute path of the name the
// program gave. A file that exists but could not be read is never overwritten.
//
// Failures record runtime error 3 (file not readable, write-back failed) or 7 (line number
// above 255 or negative) with set_runtime_error and return: the program goes on.
#pragma once

#include <cstdint>

#include "runtime/core/rt_string.h"
#include "runtime/files/text_file.h"

// Number of lines a line file holds.
constexpr int kLineFileLines = 256;

// The one cached line file.
class LineFileCache {
 public:
  // No file, every line empty.
  LineFileCache();
  // At exit: writes the cache back when it is changed and holds a file, then empties it.
  ~LineFileCache();
  LineFileCache(const LineFileCache&) = delete;
  LineFileCache& operator=(const LineFileCache&) = delete;

  // Makes name the cached file: a changed cached file is written back first, then the new one
  // is loaded (runtime error 3 when it cannot be read; the cache is then empty but named).
  // Nothing happens when name is the cached file's name already. False when a load was needed
  // and failed.
  bool Switch(const char* name);
  // Writes the cache back when it is changed and holds a file. On success changed is cleared;
  // on failure prints "can't write to file: <name>" and records runtime error 3.
  void WriteBack();
  // Makes text line `index` (below kLineFileLines): the line's bytes the file held go, last_line
  // grows to the index, changed is set. False, with nothing changed, when the text cannot be
  // stored.
  bool SetLine(int32_t index, const char* text);

  // The cached file's name as the program gave it; empty when no file is cached.
  RtString file_name;
  // The line texts.
  RtString lines[kLineFileLines];
  // The highest line index in use; 0 when empty.
  int32_t last_line;
  // Set by every write, cleared when a file is loaded or written back.
  uint8_t changed;

 private:
  // Empties the cache: no name, no lines, nothing after them, not changed.
  void Clear();

  // Where the write-back goes: the absolute path built from file_name when it was named.
  RtString save_path_;
  // For each line read from the file, its bytes from a NUL inside it on, which the line's text
  // does not hold; written back after the text while the program has not set the line.
  KeptBytes kept_[kLineFileLines];
  // The file's bytes after its 256th line (malloc'd), written back as they stand.
  char* rest_;
  uint64_t rest_size_;
  // True when the file exists but could not be read in full: it is never overwritten.
  bool load_incomplete_;
};

// The cache of the line-file commands. It exists once init_line_file_cache has run (the
// command library's static construction calls it, before main).
extern LineFileCache& line_file_cache;

// Builds line_file_cache empty and registers destroy_line_file_cache as its exit handler
// (atexit). Later calls do nothing.
void init_line_file_cache();
// The exit handler of line_file_cache: LineFileCache::~LineFileCache.
void destroy_line_file_cache();
// Writes line_file_cache back when it exists and is changed (before a hand-over).
void write_back_line_file();

// Stores the text as line `index` of the file. 7.0 (with runtime error 7, nothing changed) for
// an index above 255, else 0.0; the line is stored even when the file could not be read.
double line_file_put(const char* name, uint32_t index, const char* text);
// The line's text in out, control characters (codes 0 to 31) at its end removed; "NO_DATA"
// when nothing remains. 0.0, or 7.0 for an index above 255 (out "NO_DATA") or 3.0 when the
// file cannot be read (out "NO_FILE"), each with its runtime error.
double line_file_get(const char* name, uint32_t index, RtString& out);

// The commands: the line number is truncated (negative numbers count as above 255).
void cmd_line_file_write(const RtString& name, double line, const RtString& text);
// The number stored as its text (RtString::FromDouble).
void cmd_line_file_write_number(const RtString& name, double line, double value);
// The line's text, "NO_DATA" or "NO_FILE" in the variable.
void cmd_line_file_read(const RtString& name, double line, RtString& text);
// The line read as cmd_line_file_read does, as a number (strtod; 0 for "NO_DATA", "NO_FILE").
void cmd_line_file_read_number(const RtString& name, double line, double& value);
