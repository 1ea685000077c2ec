// IniIndex: hash tables over the sections and keys of a settings file, so that a lookup costs
// the same whatever the size of the file. Internal to runtime/files (used by IniFile).
//
// Names and keys are hashed and compared with ASCII letter case ignored. Each table keeps only
// the first section of a name and the first key of a section, which is what every lookup
// answers. The owner reports each change of its lists; a list that changed behind the index's
// back (a count it does not know) or a table that could not be allocated is searched from the
// front instead, so the answers stay right in every case.
#pragma once

#include <cstdint>

#include "runtime/core/grow_array.h"
#include "runtime/files/name_compare.h"

struct IniSection;

class IniIndex {
 public:
  IniIndex() = default;
  ~IniIndex();
  IniIndex(const IniIndex&) = delete;
  IniIndex& operator=(const IniIndex&) = delete;

  // The case-blind hash of a name or key.
  static uint32_t Hash(const char* text);
  // The same in steps, for a reader that walks the text anyway: start with kHashStart, one
  // HashStep per character, then HashFinish.
  static constexpr uint32_t kHashStart = 2166136261u;
  static uint32_t HashStep(uint32_t running, unsigned char c) {
    return (running ^ ascii_lower(c)) * 16777619u;
  }
  static uint32_t HashFinish(uint32_t running) {
    running ^= running >> 16;
    running *= 0x7FEB352Du;
    return running ^ (running >> 15);
  }

  // Forgets everything and makes room for the tables of `sections` sections.
  void Reset(int32_t sections);
  // Indexes section s, the next one after those indexed (s = their count): its name, and its
  // keys, hashed already in key_hashes (one per pair) or, when that is null, hashed here.
  void AddSection(const GrowArray<IniSection>& sections, int32_t s, const uint32_t* key_hashes);
  // The last pair of section s was appended.
  void PairAppended(const GrowArray<IniSection>& sections, int32_t s);
  // The pairs of section s changed otherwise (one was removed): its keys are indexed again.
  void PairsChanged(const GrowArray<IniSection>& sections, int32_t s);
  // Section s was removed and the last one moved into its place (the count is one less now).
  void SectionRemoved(const GrowArray<IniSection>& sections, int32_t s);

  // Index of the first section named name, or -1.
  int32_t FindSection(const GrowArray<IniSection>& sections, const char* name) const;
  // Index of the first pair of section s with that key, or -1.
  int32_t FindPair(const GrowArray<IniSection>& sections, int32_t s, const char* key) const;

 private:
  struct Slot {
    uint32_t hash;
    int32_t index;  // -1: empty
  };
  // An open-addressing table with linear probing; capacity a power of two, at most 3/4 full.
  struct Table {
    Slot* slots;
    uint32_t mask;
    int32_t count;   // entries stored
    int32_t length;  // list length indexed (pairs of a section); a different length is stale
    bool valid;      // false when it could not be built: search the list instead
  };

  // Frees every table.
  void Release();
  // Indexes every section of the list again.
  void Rebuild(const GrowArray<IniSection>& sections);
  // Makes `table` empty with room for n entries; false when that cannot be allocated.
  static bool Prepare(Table* table, int32_t n);
  // Whether a table holds at least one more entry, growing it when needed.
  static bool Room(Table* table);
  // Slot of the entry equal to `text` (the first match), or the empty slot where it belongs.
  template <typename NameOf>
  static Slot* Probe(const Table& table, uint32_t hash, const char* text, NameOf name_of);
  // Rebuilds the key table of section s from its pairs.
  void IndexKeys(const GrowArray<IniSection>& sections, int32_t s, const uint32_t* key_hashes);
  // Rebuilds the section table from the stored name hashes.
  void IndexNames(const GrowArray<IniSection>& sections);
  // Adds section s's name when no earlier section has it.
  void AddName(const GrowArray<IniSection>& sections, int32_t s);

  Table names_{nullptr, 0, 0, 0, false};
  // One key table and one name hash per indexed section.
  Table* keys_ = nullptr;
  uint32_t* name_hashes_ = nullptr;
  int32_t sections_ = 0;  // sections indexed
  int32_t room_ = 0;      // entries allocated in keys_ and name_hashes_
  // Set when the room for one more section could not be had: nothing more is indexed (the
  // counts no longer match, so lookups walk the lists) until the next Reset.
  bool broken_ = false;
};
