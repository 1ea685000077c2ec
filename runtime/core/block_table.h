// BlockTable: a table of a fixed number of entries that takes memory only where it is used.
//
// The entries are made a block at a time, the first time an entry of the block is reached
// through the writable index; until then the table holds a null pointer for the block and
// every entry of it reads, through the read-only index, as the table's first value. A large
// table of which a program uses a few entries (the 2D renderer's 65,536 sprite slots) thus
// costs nothing when it is built: no memory is allocated, written or paged in. Blocks are
// never moved or released before the table is destroyed, so references to entries stay valid.
// The destructor destroys the entries of every block made, from the last entry to the first.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Entries start value-initialised (0 for numbers; default member initialisers for classes).
template <typename T>
struct FirstByDefault {
  static void Make(T* place) { new (place) T(); }
  static const T& Value() {
    static const T value{};
    return value;
  }
};

// Entries of a number type start at V.
template <typename T, T V>
struct FirstIs {
  static void Make(T* place) { new (place) T(V); }
  static const T& Value() {
    static const T value = V;
    return value;
  }
};

template <typename T, int32_t Count, int32_t BlockSize, typename First = FirstByDefault<T>>
class BlockTable {
  static_assert(BlockSize > 0 && (BlockSize & (BlockSize - 1)) == 0, "block size a power of 2");
  static_assert(Count > 0 && Count % BlockSize == 0, "whole blocks");

 public:
  static constexpr int32_t kBlocks = Count / BlockSize;

  BlockTable() = default;
  ~BlockTable() {
    for (int32_t b = kBlocks - 1; b >= 0; --b) {
      T* block = blocks_[b];
      if (block == nullptr) continue;
      for (int32_t i = BlockSize - 1; i >= 0; --i) block[i].~T();
      ::operator delete(block);
    }
  }
  BlockTable(const BlockTable&) = delete;
  BlockTable& operator=(const BlockTable&) = delete;

  // Entry i (0 .. Count - 1), its block made first when it is not yet.
  T& operator[](int32_t i) {
    const uint32_t at = static_cast<uint32_t>(i);
    T* block = blocks_[at / BlockSize];
    if (block == nullptr) block = Make(at / BlockSize);
    return block[at % BlockSize];
  }

  // Entry i, or the first value while its block is not made; makes nothing.
  const T& operator[](int32_t i) const {
    const uint32_t at = static_cast<uint32_t>(i);
    const T* block = blocks_[at / BlockSize];
    return block != nullptr ? block[at % BlockSize] : First::Value();
  }

  // True when block b (0 .. kBlocks - 1), entries b * BlockSize on, has been made.
  bool BlockMade(int32_t b) const { return blocks_[b] != nullptr; }

 private:
  T* Make(uint32_t b) {
    T* block = static_cast<T*>(::operator new(sizeof(T) * BlockSize));
    for (int32_t i = 0; i < BlockSize; ++i) First::Make(block + i);
    blocks_[b] = block;
    return block;
  }

  T* blocks_[static_cast<std::size_t>(kBlocks)] = {};
};
