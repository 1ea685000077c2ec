// Settings (INI) files: IniFile, the settings object with its reader, writer and lookups, the
// settings-file object of the command library and the commands open, get and put.
//
// Text: ";" comment lines, "[name]" section lines and "key = value" lines, each read whole
// whatever its length. Sections and pairs keep their order and their case; every lookup ignores
// ASCII case and finds the first match, through an index built at load and kept current by the
// changes. Written back with every line the program did not change as it was read (comments,
// blank lines and lines the reader skips included, NUL bytes and all), and the pairs and sections
// it set as "key=value" and "[name]" lines; each line ends with CR LF. The file is replaced
// atomically (a temporary file in the same directory, then a rename). Only a regular file
// of at most kMaxTextFileBytes is read; anything else there (a FIFO, a device, a folder, a
// larger file) loads as a file that cannot be read: empty, and never overwritten.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/core/grow_array.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/ini_index.h"
#include "runtime/files/text_file.h"

// One key/value pair of a section.
struct IniPair {
  RtString key;
  RtString value;
  // The pair's line as it was read (without its line end), written back instead of key=value
  // until a put sets the value; empty for a pair the program set.
  KeptBytes line;
  // The lines read before it that hold no pair (comments, blank lines, lines the reader skips,
  // headers of sections without pairs), each with CR LF, written back before it.
  KeptBytes before;
};

// A named section and its pairs, in the order of the file.
struct IniSection {
  RtString name;
  GrowArray<IniPair> pairs{128, 512};
  // The header line as it was read, written back instead of "[name]"; empty for a section the
  // program made or the one before the first header.
  KeptBytes header;
  // The lines read before the header that hold no pair, each with CR LF.
  KeptBytes before;
  // Lines of removed pairs' places after the last pair, each with CR LF.
  KeptBytes after;
};

// A settings file in memory.
class IniFile {
 public:
  // No sections, an empty file name, not changed.
  IniFile();
  // The exit-time write: Save, then everything is freed.
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Replaces the contents with the parsed file, found through the media-pack lookup. When the
  // lookup gives a path (the name itself or a file unpacked from a pack), name is set to it.
  // A missing file leaves the object empty with the name kept, so a later save creates it.
  void Load(RtString& name);
  // Load of a path the media-pack lookup already gave (or any plain path), with no second
  // lookup: a second one would remove the pack entry's temporary file before it is read.
  void LoadResolved(const RtString& path);
  // Writes the object to file_name when changed is set and file_name is not empty; prints
  // "can't write to file: <name>" when that fails. changed stays set either way.
  void Save();
  // Appends a copy of the section, its pair array holding exactly its pairs. False when the
  // copy could not be stored in full for want of memory.
  bool AddSection(const IniSection& section);
  // The value of the first key of the first section of that name (case ignored), or "NO_DATA".
  RtString GetValue(const RtString& section, const RtString& key) const;

  // Sections in the order of the file (growth 128, first allocation 512). Changed only through
  // the members and cmd_ini_put, which keep the lookup index current.
  GrowArray<IniSection> sections;
  // The name the object was loaded from and is saved to.
  RtString file_name;
  // 1 once a put changed the contents.
  uint8_t changed;

 private:
  friend void cmd_ini_put(const RtString& section, const RtString& key, const RtString& value);

  // Frees every section; the count becomes 0.
  void Clear();
  // Parses the text (terminated by a NUL after its last byte, which the parser may overwrite)
  // into sections; false when something could not be stored for want of memory.
  bool Parse(char* text, uint64_t size);
  // The change of cmd_ini_put.
  void Put(const RtString& section, const RtString& key, const RtString& value);
  // Writes the sections into the stream in the written form; false when a write fails.
  bool WriteSections(std::FILE* stream) const;

  // Absolute path of file_name at load time, so that a later change of directory does not
  // move the file.
  RtString save_path_;
  // True when the file exists but could not be read in full: it is never overwritten.
  bool load_incomplete_;
  // The lookup tables of sections and keys.
  IniIndex index_;
  // The lines read after the last pair of the file that hold no pair, each with CR LF.
  KeptBytes trailing_;
};

// The settings-file object of the settings commands. It exists once init_settings_file
// has run (the command library's static construction calls it, before main).
extern IniFile& settings_file;

// Builds settings_file empty and registers destroy_settings_file as its exit handler (atexit).
// Later calls do nothing.
void init_settings_file();

// The exit handler of settings_file: IniFile::~IniFile (saves when changed, then frees).
void destroy_settings_file();

// Saves settings_file when it is changed, then loads a copy of name into it (name itself is
// not changed).
void cmd_ini_open(const RtString& name);

// The value of section / key in settings_file, or "NO_DATA".
RtString cmd_ini_get(const RtString& section, const RtString& key);

// Changes settings_file: a key not yet there is added (also with an empty value), an existing
// one gets the non-empty value or is removed by an empty one; an empty key removes the section.
void cmd_ini_put(const RtString& section, const RtString& key, const RtString& value);
