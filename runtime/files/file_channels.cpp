// The file-channel table, its static construction and exit handler, and the channel commands.
#include "runtime/files/file_channels.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/core/byte_order.h"
#include "runtime/core/number.h"
#include "runtime/core/runtime_error.h"
#include "runtime/core/static_slot.h"
#include "runtime/core/string_operators.h"
#include "runtime/files/fopen_case.h"
#include "runtime/files/text_file.h"

namespace {

StaticSlot<FileChannelTable> channels_slot;

// Stores the error and ends the program.
[[noreturn]] void channel_error(double code) {
  set_runtime_error(code);
  end_program();
}

// The channel's slot index; error 7 for a number outside 0 <= n < 8 (NaN passes as 0).
int checked_channel(double channel) {
  if (channel < 0.0 || channel >= static_cast<double>(kFileChannels)) channel_error(7.0);
  return to_int32(channel);
}

// The channel's open stream; error 7 for a bad number, error 3 when it is closed.
std::FILE* open_stream(double channel) {
  std::FILE* stream = file_channels.slots[checked_channel(channel)];
  if (stream == nullptr) channel_error(3.0);
  return stream;
}

// Reads exactly size bytes; error 3 when fewer are there.
void read_value(double channel, uint8_t* bytes, size_t size) {
  std::FILE* stream = open_stream(channel);
  if (std::fread(bytes, size, 1, stream) != 1) channel_error(3.0);
}

// Writes exactly size bytes; error 3 when the write fails.
void write_value(double channel, const void* bytes, size_t size) {
  std::FILE* stream = open_stream(channel);
  if (std::fwrite(bytes, size, 1, stream) != 1) channel_error(3.0);
}

// The text followed by CR LF, written as one block.
void write_text_line(double channel, const RtString& text) {
  std::FILE* stream = open_stream(channel);
  const RtString line = concat_string_cstring(text, "\r\n");
  if (line.Length() != text.Length() + 2) channel_error(3.0);
  if (std::fwrite(line.CStr(), static_cast<size_t>(line.Length()), 1, stream) != 1) {
    channel_error(3.0);
  }
}

// Reads the bytes of one line up to its LF (read, not kept) or the end of the file into a
// malloc'd buffer of *length bytes, without the CR of a CR LF. False when nothing was there to
// read (the end of the file, a failed read), when memory ran out or when the line holds more
// than kMaxChannelLine bytes; the caller frees *text either way.
bool read_channel_line(std::FILE* stream, char** text, uint64_t* length) {
  constexpr size_t kMostBytes = static_cast<size_t>(kMaxChannelLine) + 1;
  size_t room = 256;
  *text = static_cast<char*>(std::malloc(room));
  if (*text == nullptr) return false;
  size_t used = 0;
  bool any = false;
  bool ended = false;
  int c;
  while ((c = getc_unlocked(stream)) != EOF) {
    any = true;
    ended = c == '\n';
    if (ended) break;
    // One byte more than a line may hold: it may be the CR of a CR LF.
    if (used == kMostBytes) return false;
    if (used == room) {
      const size_t grown = room < kMostBytes / 2 ? room * 2 : kMostBytes;
      char* fresh = static_cast<char*>(std::realloc(*text, grown));
      if (fresh == nullptr) return false;
      *text = fresh;
      room = grown;
    }
    (*text)[used++] = static_cast<char>(c);
  }
  if (ended && used > 0 && (*text)[used - 1] == '\r') --used;
  *length = used;
  return any && used <= kMaxChannelLine;
}

// Bytes left between the stream's position and the end of a regular file; -1 when that cannot
// be told (a pipe, a device).
int64_t bytes_left(std::FILE* stream) {
  struct stat info;
  if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  const off_t at = ftello(stream);
  if (at < 0) return -1;
  return static_cast<int64_t>(info.st_size) - static_cast<int64_t>(at);
}

}  // namespace

FileChannelTable& file_channels = channels_slot.object;

FileChannelTable::FileChannelTable() {
  for (int n = 0; n < kFileChannels; ++n) {
    slots[n] = nullptr;
    writing[n] = 0;
  }
}

FileChannelTable::~FileChannelTable() {
  // Nothing is left to report to at exit: a failed close there is not an error of a command.
  for (int n = kFileChannels - 1; n >= 0; --n) Close(n);
}

void FileChannelTable::FlushAll() {
  for (int n = 0; n < kFileChannels; ++n) {
    if (slots[n] != nullptr && writing[n] != 0) std::fflush(slots[n]);
  }
}

bool FileChannelTable::Close(int n) {
  std::FILE* stream = slots[n];
  if (stream == nullptr) return true;
  const bool written = writing[n] != 0;
  slots[n] = nullptr;
  writing[n] = 0;
  if (!written) {
    std::fclose(stream);
    return true;
  }
  // Buffered bytes that never reach the file are a failed write.
  const bool flushed = std::fflush(stream) == 0;
  return std::fclose(stream) == 0 && flushed;
}

void init_file_channels() { channels_slot.ConstructOnce(destroy_file_channels); }

void destroy_file_channels() { channels_slot.DestroyOnce(); }

void flush_file_channels() {
  if (channels_slot.built) file_channels.FlushAll();
}

double cmd_file_open(double channel, const RtString& name, double mode) {
  const int n = checked_channel(channel);
  if (!file_channels.Close(n)) channel_error(3.0);
  std::FILE* stream = nullptr;
  if (mode != 0.0) {
    stream = fopen_case(name.CStr(), "rb");
  } else {
    stream = fopen_case(name.CStr(), "wb");
    if (stream == nullptr) stream = fopen_no_wait(name.CStr(), "wb");
    if (stream == nullptr) std::printf("can't write to file: %s\n", name.CStr());
  }
  file_channels.slots[n] = stream;
  file_channels.writing[n] = stream != nullptr && mode == 0.0 ? 1 : 0;
  return truth(stream != nullptr);
}

void cmd_file_close(double channel) {
  if (!file_channels.Close(checked_channel(channel))) channel_error(3.0);
}

double cmd_file_end_of_file(double channel) {
  std::FILE* stream = file_channels.slots[checked_channel(channel)];
  return truth(stream == nullptr || std::feof(stream) != 0);
}

void cmd_file_read_line(double channel, RtString& line) {
  std::FILE* stream = open_stream(channel);
  char* text = nullptr;
  uint64_t length = 0;
  if (!read_channel_line(stream, &text, &length)) {
    std::free(text);
    channel_error(3.0);
  }
  const bool stored = store_text(line, text, length);
  std::free(text);
  if (!stored) channel_error(3.0);
}

void cmd_file_read_line_number(double channel, double& value) {
  RtString line;
  cmd_file_read_line(channel, line);
  value = line.ToNumber();
}

void cmd_file_read_byte(double channel, double& value) {
  uint8_t bytes[1] = {0};
  read_value(channel, bytes, sizeof bytes);
  value = static_cast<double>(bytes[0]);
}

void cmd_file_read_word(double channel, double& value) {
  uint8_t bytes[2] = {0, 0};
  read_value(channel, bytes, sizeof bytes);
  value = static_cast<double>(read_u16_le(bytes));
}

void cmd_file_read_long(double channel, double& value) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  read_value(channel, bytes, sizeof bytes);
  value = static_cast<double>(read_u32_le(bytes));
}

void cmd_file_read_double(double channel, double& value) {
  uint8_t bytes[8];
  read_value(channel, bytes, sizeof bytes);
  const uint64_t bits = static_cast<uint64_t>(read_u32_le(bytes)) << 32 | read_u32_le(bytes + 4);
  std::memcpy(&value, &bits, sizeof value);
}

void cmd_file_read_string(double channel, RtString& text, double count) {
  if (!(count > 0.0)) {
    text = RtString();
    return;
  }
  std::FILE* stream = open_stream(channel);
  const int64_t n = to_int64(count);
  // A count below 1 reads no bytes, which counts as a short read; so does a count beyond what
  // the file still holds, which is refused before anything is allocated for it.
  if (n < 1 || n >= static_cast<int64_t>(UINT32_MAX)) channel_error(3.0);
  const int64_t left = bytes_left(stream);
  if (left >= 0 && n > left) channel_error(3.0);
  RtString stored;
  char* buffer = stored.Buffer(static_cast<uint32_t>(n));
  if (buffer == nullptr) channel_error(3.0);
  if (std::fread(buffer, static_cast<size_t>(n), 1, stream) != 1) channel_error(3.0);
  buffer[n] = '\0';
  stored.Recount();
  text = std::move(stored);
}

void cmd_file_write_byte(double channel, double value) {
  const uint8_t bytes[1] = {static_cast<uint8_t>(to_uint32(value))};
  write_value(channel, bytes, sizeof bytes);
}

void cmd_file_write_word(double channel, double value) {
  uint8_t bytes[2];
  write_u16_le(bytes, static_cast<uint16_t>(to_uint32(value)));
  write_value(channel, bytes, sizeof bytes);
}

void cmd_file_write_long(double channel, double value) {
  uint8_t bytes[4];
  write_u32_le(bytes, to_uint32(value));
  write_value(channel, bytes, sizeof bytes);
}

void cmd_file_write_double(double channel, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  uint8_t bytes[8];
  write_u32_le(bytes, static_cast<uint32_t>(bits >> 32));
  write_u32_le(bytes + 4, static_cast<uint32_t>(bits));
  write_value(channel, bytes, sizeof bytes);
}

void cmd_file_write_string(double channel, const RtString& text) {
  std::FILE* stream = open_stream(channel);
  // An empty string has nothing to write, which is no failure.
  if (text.Length() == 0) return;
  if (std::fwrite(text.CStr(), static_cast<size_t>(text.Length()), 1, stream) != 1) {
    channel_error(3.0);
  }
}

void cmd_file_write_line(double channel, const RtString& text) { write_text_line(channel, text); }

void cmd_file_write_number_line(double channel, const double& value) {
  write_text_line(channel, RtString::FromDouble(value));
}
