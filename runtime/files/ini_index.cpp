// IniIndex: open-addressing tables of the first section of each name and the first key of each
// section, kept current as the settings object changes, with the walk from the front as the
// answer whenever a table is missing or stale.
#include "runtime/files/ini_index.h"

#include <cstdlib>
#include <cstring>

#include "runtime/files/ini_file.h"

namespace {

// The smallest table: a handful of keys never needs more.
constexpr uint32_t kMinSlots = 4;

// Index of the first section named name (case ignored), or -1: the lookup rule itself.
int32_t walk_sections(const GrowArray<IniSection>& sections, const char* name) {
  // Walks in list order and stops at the first match, so a repeated name answers with its earliest
  // section, the same rule the name table keeps by storing only the first.
  for (int32_t i = 0; i < sections.used; ++i) {
    if (names_equal_nocase(sections[i].name.CStr(), name)) return i;
  }
  return -1;
}

// Index of the first pair with that key (case ignored), or -1.
int32_t walk_pairs(const IniSection& section, const char* key) {
  for (int32_t i = 0; i < section.pairs.used; ++i) {
    if (names_equal_nocase(section.pairs[i].key.CStr(), key)) return i;
  }
  return -1;
}

}  // namespace

IniIndex::~IniIndex() { Release(); }

uint32_t IniIndex::Hash(const char* text) {
  // Each byte is lowercased before it is folded in (FNV-1a steps), then HashFinish mixes the bits.
  // Hashes given to AddSection as key_hashes must come from these same three steps, or Probe would
  // not find their keys.
  uint32_t h = kHashStart;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    h = HashStep(h, *p);
  }
  return HashFinish(h);
}

void IniIndex::Release() {
  std::free(names_.slots);
  names_ = Table{nullptr, 0, 0, 0, false};
  // Only the first sections_ entries of keys_ hold tables. Reset and the growth in AddSection
  // leave later entries uninitialised until AddSection sets them.
  for (int32_t i = 0; i < sections_; ++i) std::free(keys_[i].slots);
  std::free(keys_);
  std::free(name_hashes_);
  keys_ = nullptr;
  name_hashes_ = nullptr;
  sections_ = 0;
  room_ = 0;
  broken_ = false;
}

bool IniIndex::Prepare(Table* table, int32_t n) {
  // Doubles from kMinSlots until n + 1 entries fit at 3/4 full, so Probe always meets an empty
  // slot. For n = 3, 4 * 3 = 12 < 16 gives 8 slots, while n = 0 keeps 4.
  uint64_t want = kMinSlots;
  while (want * 3 < static_cast<uint64_t>(n) * 4 + 4) want *= 2;
  if (table->slots == nullptr || table->mask + 1 != want) {
    std::free(table->slots);
    table->slots = static_cast<Slot*>(std::malloc(static_cast<size_t>(want * sizeof(Slot))));
  }
  table->count = 0;
  table->length = 0;
  // When the allocation fails, the table is invalid with mask 0, and lookups walk the list
  // instead.
  table->valid = table->slots != nullptr;
  if (!table->valid) {
    table->mask = 0;
    return false;
  }
  table->mask = static_cast<uint32_t>(want - 1);
  // Every byte 0xFF: index -1, an empty slot.
  std::memset(table->slots, 0xFF, static_cast<size_t>(want * sizeof(Slot)));
  return true;
}

bool IniIndex::Room(Table* table) {
  const uint64_t slots = uint64_t{table->mask} + 1;
  // The next entry fits while (count + 1) * 4 stays within 3/4 of the slots. 8 slots take 6
  // entries, and the seventh doubles the table to 16.
  if ((static_cast<uint64_t>(table->count) + 1) * 4 <= slots * 3) return true;
  const uint64_t grown = slots * 2;
  const size_t bytes = static_cast<size_t>(grown * sizeof(Slot));
  // A capacity above 2^32 is refused so that the new mask still fits in 32 bits. A refusal returns
  // false and leaves the old table untouched.
  Slot* fresh = grown <= UINT32_MAX ? static_cast<Slot*>(std::malloc(bytes)) : nullptr;
  if (fresh == nullptr) return false;
  std::memset(fresh, 0xFF, bytes);
  const uint32_t mask = static_cast<uint32_t>(grown - 1);
  // Entries are distinct already: each goes to the first free slot of its probe sequence.
  for (uint64_t i = 0; i < slots; ++i) {
    const Slot& entry = table->slots[i];
    if (entry.index < 0) continue;
    // The stored hash places each entry anew, so no name is read or hashed again while the table
    // grows.
    uint32_t at = entry.hash & mask;
    while (fresh[at].index >= 0) at = (at + 1) & mask;
    fresh[at] = entry;
  }
  std::free(table->slots);
  table->slots = fresh;
  table->mask = mask;
  return true;
}

template <typename NameOf>
IniIndex::Slot* IniIndex::Probe(const Table& table, uint32_t hash, const char* text,
                                NameOf name_of) {
  // Linear probing from the hash's home slot. The loop ends because Prepare and Room keep at least
  // one slot empty.
  uint32_t at = hash & table.mask;
  for (;;) {
    Slot* slot = &table.slots[at];
    if (slot->index < 0) return slot;
    // The hash is compared first, so the case-blind string comparison runs only on a likely match.
    if (slot->hash == hash && names_equal_nocase(name_of(slot->index), text)) return slot;
    at = (at + 1) & table.mask;
  }
}

void IniIndex::Reset(int32_t sections) {
  Release();
  if (sections > 0) {
    // The entries are left uninitialised; AddSection fills each one, in order, before it is read.
    keys_ = static_cast<Table*>(std::malloc(static_cast<size_t>(sections) * sizeof(Table)));
    name_hashes_ = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(sections) * 4));
    // On failure room_ stays 0 from Release, so the first AddSection call tries to grow the arrays
    // itself.
    if (keys_ == nullptr || name_hashes_ == nullptr) {
      std::free(keys_);
      std::free(name_hashes_);
      keys_ = nullptr;
      name_hashes_ = nullptr;
    } else {
      room_ = sections;
    }
  }
  // The name table is always there while the index is usable; without room for the section
  // tables it stays invalid and every lookup walks the list.
  if (Prepare(&names_, sections) && sections > 0 && room_ == 0) names_.valid = false;
}

void IniIndex::Rebuild(const GrowArray<IniSection>& sections) {
  Reset(sections.used);
  // Sections are indexed in list order, which makes AddName keep the first section of each name.
  // The loop stops once the arrays cannot grow.
  for (int32_t s = 0; s < sections.used && !broken_; ++s) AddSection(sections, s, nullptr);
}

void IniIndex::IndexKeys(const GrowArray<IniSection>& sections, int32_t s,
                         const uint32_t* key_hashes) {
  const IniSection& section = sections[s];
  Table& table = keys_[s];
  if (!Prepare(&table, section.pairs.used)) return;
  auto key_of = [&section](int32_t i) { return section.pairs[i].key.CStr(); };
  for (int32_t j = 0; j < section.pairs.used; ++j) {
    const char* key = section.pairs[j].key.CStr();
    const uint32_t hash = key_hashes != nullptr ? key_hashes[j] : Hash(key);
    Slot* slot = Probe(table, hash, key, key_of);
    // A later pair whose key is already stored leaves the slot alone, so the first pair of each
    // key is the one found.
    if (slot->index < 0) {
      *slot = Slot{hash, j};
      ++table.count;
    }
  }
  // length marks the table as covering this many pairs. FindPair and PairAppended treat any other
  // pair count as stale.
  table.length = section.pairs.used;
}

void IniIndex::AddName(const GrowArray<IniSection>& sections, int32_t s) {
  if (!names_.valid) return;
  if (!Room(&names_)) {
    names_.valid = false;
    return;
  }
  auto name_of = [&sections](int32_t i) { return sections[i].name.CStr(); };
  // The stored hash is used, so IndexNames rebuilds the name table without hashing any name again.
  Slot* slot = Probe(names_, name_hashes_[s], sections[s].name.CStr(), name_of);
  if (slot->index < 0) {
    *slot = Slot{name_hashes_[s], s};
    ++names_.count;
  }
}

void IniIndex::IndexNames(const GrowArray<IniSection>& sections) {
  if (!Prepare(&names_, sections_)) return;
  for (int32_t s = 0; s < sections_; ++s) AddName(sections, s);
  names_.length = sections_;
}

void IniIndex::AddSection(const GrowArray<IniSection>& sections, int32_t s,
                          const uint32_t* key_hashes) {
  if (broken_) return;
  // The index must know exactly the sections before s. Any other s means a change went unreported,
  // and the Rebuild indexes s along with the rest.
  if (s != sections_ || s >= sections.used) {
    // Not the next section: the list changed behind the index's back.
    Rebuild(sections);
    return;
  }
  if (s >= room_) {
    const int64_t grown = room_ < 64 ? 64 : int64_t{room_} * 2;
    Table* keys =
        static_cast<Table*>(std::realloc(keys_, static_cast<size_t>(grown) * sizeof(Table)));
    // realloc freed the old block on success, so keys_ must take the new one before anything else
    // can fail.
    if (keys != nullptr) keys_ = keys;
    uint32_t* hashes =
        keys == nullptr
            ? nullptr
            : static_cast<uint32_t*>(std::realloc(name_hashes_, static_cast<size_t>(grown) * 4));
    if (hashes != nullptr) name_hashes_ = hashes;
    // After this failure sections_ stays below the list's count, so every lookup walks the lists
    // until the next Reset.
    if (keys == nullptr || hashes == nullptr) {
      broken_ = true;
      return;
    }
    room_ = static_cast<int32_t>(grown);
  }
  // The new table starts empty with null slots, so the Prepare call inside IndexKeys allocates
  // afresh instead of freeing an uninitialised pointer.
  keys_[s] = Table{nullptr, 0, 0, 0, false};
  name_hashes_[s] = Hash(sections[s].name.CStr());
  IndexKeys(sections, s, key_hashes);
  sections_ = s + 1;
  AddName(sections, s);
  names_.length = sections_;
}

void IniIndex::PairAppended(const GrowArray<IniSection>& sections, int32_t s) {
  // When the counts disagree, lookups already bypass the index, so nothing is updated here.
  if (s < 0 || s >= sections_ || sections_ != sections.used) return;
  Table& table = keys_[s];
  const IniSection& section = sections[s];
  const int32_t last = section.pairs.used - 1;
  // The fast path needs a table that covers exactly the pairs before the new one. For example, a
  // table with length 3 and now four pairs takes pair 3 alone. A stale table, or one that cannot
  // grow, is rebuilt whole.
  if (!table.valid || table.length != last || !Room(&table)) {
    IndexKeys(sections, s, nullptr);
    return;
  }
  const char* key = section.pairs[last].key.CStr();
  const uint32_t hash = Hash(key);
  auto key_of = [&section](int32_t i) { return section.pairs[i].key.CStr(); };
  Slot* slot = Probe(table, hash, key, key_of);
  if (slot->index < 0) {
    *slot = Slot{hash, last};
    ++table.count;
  }
  table.length = section.pairs.used;
}

void IniIndex::PairsChanged(const GrowArray<IniSection>& sections, int32_t s) {
  if (s < 0 || s >= sections_ || sections_ != sections.used) return;
  IndexKeys(sections, s, nullptr);
}

void IniIndex::SectionRemoved(const GrowArray<IniSection>& sections, int32_t s) {
  // The index must be exactly one section ahead of the list. s may equal the new count when the
  // removed section was the last one.
  if (sections_ != sections.used + 1 || s < 0 || s > sections.used) {
    Rebuild(sections);
    return;
  }
  const int32_t last = sections_ - 1;
  std::free(keys_[s].slots);
  if (s != last) {
    // Mirrors the list's move: the last section's table and name hash go into slot s, so keys_
    // entries keep matching section positions.
    keys_[s] = keys_[last];
    name_hashes_[s] = name_hashes_[last];
  }
  sections_ = last;
  // Which section of a name comes first may have changed: the name table is built again.
  IndexNames(sections);
}

int32_t IniIndex::FindSection(const GrowArray<IniSection>& sections, const char* name) const {
  if (!names_.valid || sections_ != sections.used) return walk_sections(sections, name);
  auto name_of = [&sections](int32_t i) { return sections[i].name.CStr(); };
  // An empty slot carries index -1, which is the not-found answer.
  return Probe(names_, Hash(name), name, name_of)->index;
}

int32_t IniIndex::FindPair(const GrowArray<IniSection>& sections, int32_t s,
                           const char* key) const {
  if (s < 0 || s >= sections.used) return -1;
  const IniSection& section = sections[s];
  // Any sign of staleness falls back to the walk: a section not yet indexed, a changed section
  // count, a failed table or a different pair count. The check s < sections_ comes before keys_[s]
  // is read.
  if (s >= sections_ || sections_ != sections.used || !keys_[s].valid ||
      keys_[s].length != section.pairs.used) {
    return walk_pairs(section, key);
  }
  auto key_of = [&section](int32_t i) { return section.pairs[i].key.CStr(); };
  return Probe(keys_[s], Hash(key), key, key_of)->index;
}
