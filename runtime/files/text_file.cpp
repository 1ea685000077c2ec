// Whole-file reads and the line splitting of text files.
#include "runtime/files/text_file.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/core/rt_string.h"

namespace {

// First read of a file whose size is unknown.
constexpr uint64_t kFirstReadRoom = 64 * 1024;

}  // namespace

// Starts with 64 KiB of room, or with the file size plus two bytes when fstat reports a regular
// file, and doubles the room while reading until fread returns fewer bytes than asked. For a
// 10-byte regular file the room is 12 and 11 bytes are asked. Only 10 arrive, so the loop ends
// after one read and buffer[10] gets the NUL.
bool read_whole_stream(std::FILE* stream, uint64_t limit, char** text, uint64_t* size) {
  *text = nullptr;
  *size = 0;
  // Never more room than the limit and the two bytes that tell a longer stream and end the text.
  const uint64_t most_room = limit + 2;
  uint64_t room = kFirstReadRoom < most_room ? kFirstReadRoom : most_room;
  struct stat info;
  // Pipes, terminals and files that report size 0 keep the first-read room, because their length
  // is only known once they are read.
  if (fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    if (static_cast<uint64_t>(info.st_size) > limit) return false;
    // One byte more than the file, so that the first read already meets its end.
    room = static_cast<uint64_t>(info.st_size) + 2;
  }
  if (room > SIZE_MAX) return false;
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(room)));
  if (buffer == nullptr) return false;
  uint64_t used = 0;
  bool ok = true;
  for (;;) {
    // Every read asks for at most limit + 1 bytes in all, since the room is capped at limit + 2.
    // So used > limit proves the stream is longer than the limit, and the buffer is freed so that
    // *text stays null.
    if (used > limit) {
      std::free(buffer);
      return false;
    }
    if (room - used < 2) {
      // used <= limit, so room < most_room: the buffer can still grow.
      const uint64_t grown = room < most_room / 2 ? room * 2 : most_room;
      char* fresh = grown <= SIZE_MAX
                        ? static_cast<char*>(std::realloc(buffer, static_cast<size_t>(grown)))
                        : nullptr;
      // On a failed grow the old buffer is still valid. The bytes read so far are returned with
      // false.
      if (fresh == nullptr) {
        ok = false;
        break;
      }
      buffer = fresh;
      room = grown;
    }
    // One byte is always held back, so used stays at most room - 1 and the NUL at the end fits
    // even after a failed grow.
    const size_t asked = static_cast<size_t>(room - 1 - used);
    const size_t got = std::fread(buffer + used, 1, asked, stream);
    used += got;
    if (got < asked) {
      // A short read means either end of file or an error. ferror tells which, and only an error
      // makes the result false.
      ok = std::ferror(stream) == 0;
      break;
    }
  }
  buffer[used] = '\0';
  *text = buffer;
  *size = used;
  return ok;
}

// For "ab\r\ncd" the first call gives "ab" with length 2 and moves past the LF. The second call
// gives "cd", terminated by the NUL that must follow the text.
bool TextLines::Next(char** line, uint64_t* length) {
  if (next_ >= end_) return false;
  char* lf = static_cast<char*>(std::memchr(next_, '\n', static_cast<size_t>(end_ - next_)));
  char* stop = lf != nullptr ? lf : end_;
  // Only a CR inside this line goes, never the byte before it.
  if (lf != nullptr && stop > next_ && stop[-1] == '\r') --stop;
  *stop = '\0';
  *line = next_;
  *length = static_cast<uint64_t>(stop - next_);
  // Without an LF the whole rest is one line, so the next call returns false.
  next_ = lf != nullptr ? lf + 1 : end_;
  return true;
}

// A NUL cuts the text, and an empty result stores the default RtString without allocating.
bool store_text(RtString& to, const char* text, uint64_t length) {
  const void* nul = std::memchr(text, 0, static_cast<size_t>(length));
  if (nul != nullptr) length = static_cast<uint64_t>(static_cast<const char*>(nul) - text);
  if (length == 0) {
    to = RtString();
    return true;
  }
  // The length must fit in the uint32_t that Buffer takes.
  if (length >= UINT32_MAX) return false;
  RtString stored;
  char* buffer = stored.Buffer(static_cast<uint32_t>(length));
  if (buffer == nullptr) return false;
  std::memcpy(buffer, text, static_cast<size_t>(length));
  buffer[length] = '\0';
  stored.Recount();
  // The new string is built apart from to, so to changes only once every step has succeeded.
  to = std::move(stored);
  return true;
}

KeptBytes::KeptBytes(const KeptBytes& other) { Assign(other.data_, other.size_); }

KeptBytes& KeptBytes::operator=(const KeptBytes& other) {
  if (this != &other) Assign(other.data_, other.size_);
  return *this;
}

KeptBytes::KeptBytes(KeptBytes&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

// The move assignment frees its own bytes before taking the other's, and leaves the other empty.
KeptBytes& KeptBytes::operator=(KeptBytes&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

KeptBytes::~KeptBytes() { std::free(data_); }

// The copy is made before the old bytes are freed. A failed allocation still frees them, which
// leaves the object empty.
bool KeptBytes::Assign(const char* data, uint64_t size) {
  char* copy = nullptr;
  if (size > 0) {
    copy = size <= SIZE_MAX ? static_cast<char*>(std::malloc(static_cast<size_t>(size))) : nullptr;
    if (copy != nullptr) std::memcpy(copy, data, static_cast<size_t>(size));
  }
  std::free(data_);
  data_ = copy;
  size_ = copy != nullptr ? size : 0;
  return copy != nullptr || size == 0;
}

bool KeptBytes::Append(const char* data, uint64_t size) {
  if (size == 0) return true;
  // This check keeps size_ + size from wrapping. realloc leaves the old bytes in place when it
  // fails.
  if (size > SIZE_MAX - size_) return false;
  char* grown = static_cast<char*>(std::realloc(data_, static_cast<size_t>(size_ + size)));
  if (grown == nullptr) return false;
  std::memcpy(grown + size_, data, static_cast<size_t>(size));
  data_ = grown;
  size_ += size;
  return true;
}

void KeptBytes::Clear() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

bool KeptBytes::WriteTo(std::FILE* stream) const {
  // Writes one item of size_ bytes, so success means every byte was written. An empty object
  // writes nothing and succeeds.
  return size_ == 0 || std::fwrite(data_, static_cast<size_t>(size_), 1, stream) == 1;
}
