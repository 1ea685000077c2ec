// A media-pack writer for tests, fuzz seeds and benchmarks: entry data packed with
// PackStream (mode 1), a directory and the "sbX" trailer, with the directory offset counted
// from the start of the file or back from its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where one entry ended up in a finished pack: the two directory values as written.
struct PackWriterRecord {
  std::string name;
  int32_t offset;
  int32_t size;
};

class PackWriter {
 public:
  // from_end: D and every entry offset count back from the end of the file (negative).
  explicit PackWriter(bool from_end) : from_end_(from_end) {}

  // Any content before the entries (a pack may follow other data when counted from the end).
  void AppendRaw(const std::vector<uint8_t>& bytes);
  // Packs data with LZO1X-1 and lists it under name.
  void AddEntry(const std::string& name, const std::vector<uint8_t>& data);
  // Lists raw entry data (length word and stream as given) under name.
  void AddRawEntry(const std::string& name, const std::vector<uint8_t>& entry_data);
  // Lists name with directory values taken literally (for damaged packs).
  void AddRecord(const std::string& name, int32_t offset, int32_t size);

  // The whole pack: content, directory (ended by a 0 length), trailer.
  std::vector<uint8_t> Finish();
  // The directory values of every entry, valid after Finish.
  const std::vector<PackWriterRecord>& records() const { return records_; }

 private:
  struct Pending {
    std::string name;
    int64_t position;  // start of the entry data in the file, or -1 for literal values
    int32_t offset;
    int32_t size;
  };
  bool from_end_;
  std::vector<uint8_t> bytes_;
  std::vector<Pending> pending_;
  std::vector<PackWriterRecord> records_;
};

// Little-endian helpers for hand-made packs.
void append_u32(std::vector<uint8_t>& out, uint32_t value);
// The 7-byte trailer with directory offset d.
std::vector<uint8_t> pack_trailer(int32_t d);
// Writes bytes to path (replacing it); false on failure.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole content of path; empty when it cannot be read.
std::vector<uint8_t> read_file(const std::string& path);
