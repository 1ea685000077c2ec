// A media-pack writer for tests, fuzz seeds and benchmarks.

#include "tests/support/pack_writer.h"

#include <cstdio>

#include "runtime/files/pack_stream.h"

// Low byte first: 0x01020304 becomes 04 03 02 01.
void append_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Three marker bytes plus the 4-byte offset make the 7 bytes that Finish counts for the trailer.
std::vector<uint8_t> pack_trailer(int32_t d) {
  std::vector<uint8_t> out = {'s', 'b', 'X'};
  append_u32(out, static_cast<uint32_t>(d));
  return out;
}

void PackWriter::AppendRaw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void PackWriter::AddEntry(const std::string& name, const std::vector<uint8_t>& data) {
  PackStream stream;
  stream.mode = 1;
  int32_t length = stream.Pack(data.data(), static_cast<int32_t>(data.size()));
  AddRawEntry(name, std::vector<uint8_t>(stream.output, stream.output + length));
}

// The entry's position is the current content size, so any AppendRaw bytes added earlier lie
// before it.
void PackWriter::AddRawEntry(const std::string& name, const std::vector<uint8_t>& entry_data) {
  pending_.push_back(
      {name, static_cast<int64_t>(bytes_.size()), 0, static_cast<int32_t>(entry_data.size())});
  AppendRaw(entry_data);
}

// Position -1 makes Finish write offset and size exactly as given, ignoring from_end.
void PackWriter::AddRecord(const std::string& name, int32_t offset, int32_t size) {
  pending_.push_back({name, -1, offset, size});
}

// Directory size is one terminating 0 byte plus, per entry, a length byte, the name and two 4-byte
// values; the file adds the 7-byte trailer. Example: 100 content bytes and one entry "a" at
// position 0 give 1+1+1+8 = 11 and a file length of 118, so from the end the entry offset is -118
// and D is 100-118 = -18.
std::vector<uint8_t> PackWriter::Finish() {
  int64_t directory_start = static_cast<int64_t>(bytes_.size());
  int64_t directory_length = 1;
  for (const Pending& p : pending_) directory_length += 1 + static_cast<int64_t>(p.name.size()) + 8;
  int64_t file_length = directory_start + directory_length + 7;
  // Cleared so that calling Finish again does not list each entry twice.
  records_.clear();
  std::vector<uint8_t> out = bytes_;
  for (const Pending& p : pending_) {
    int32_t offset = p.offset;
    if (p.position >= 0)
      offset = static_cast<int32_t>(from_end_ ? p.position - file_length : p.position);
    records_.push_back({p.name, offset, p.size});
    out.push_back(static_cast<uint8_t>(p.name.size()));
    out.insert(out.end(), p.name.begin(), p.name.end());
    append_u32(out, static_cast<uint32_t>(offset));
    append_u32(out, static_cast<uint32_t>(p.size));
  }
  out.push_back(0);
  int32_t d = static_cast<int32_t>(from_end_ ? directory_start - file_length : directory_start);
  std::vector<uint8_t> trailer = pack_trailer(d);
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // An empty vector skips fwrite; fclose is checked too, since buffered bytes are only written out
  // at close.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return out;
}
