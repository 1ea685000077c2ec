// File channels: eight numbered channels, 0 to 7, each a C stream opened on a file for reading
// or for writing, and the commands that move values through them.
//
// File layout of the values (no header, length or separator): byte 1 unsigned byte; word 2
// bytes, unsigned little-endian; long 4 bytes, unsigned little-endian; double 8 bytes, the
// IEEE 754 double as two little-endian 32-bit words, the word with the sign and the exponent
// first (1.0 is 00 00 F0 3F 00 00 00 00); string its characters, no terminator; line its
// characters, then CR LF. Lines are read whole up to kMaxChannelLine bytes; LF or CR LF ends
// them.
//
// A channel number is valid when 0 <= n < 8 and is truncated (7.9 is channel 7, NaN channel
// 0); any other number is runtime error 7. A read or write on a closed channel, a short read
// (past the end of the file) or a failed write is runtime error 3. Both end the program
// (set_runtime_error, then end_program). Files are opened through fopen_case; media packs are
// not consulted. A channel opens on any kind of file (a FIFO, a device) and never waits at the
// open. Messages go to standard output.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/core/rt_string.h"

// Number of file channels.
constexpr int kFileChannels = 8;
// Longest line a line read takes, without its line end; a longer one is runtime error 3.
constexpr uint64_t kMaxChannelLine = uint64_t{16} << 20;

// The streams of the eight channels; one object for the whole process.
class FileChannelTable {
 public:
  // Every slot empty.
  FileChannelTable();
  // Closes every open channel, channel 7 first down to channel 0.
  ~FileChannelTable();
  FileChannelTable(const FileChannelTable&) = delete;
  FileChannelTable& operator=(const FileChannelTable&) = delete;

  // Flushes every channel opened for writing (before the process is handed over).
  void FlushAll();
  // Closes channel n's stream when open and empties the slot. False when the channel was
  // opened for writing and its flush or close failed.
  bool Close(int n);

  // Each channel's stream; null while it is closed.
  std::FILE* slots[kFileChannels];
  // 1 for a channel opened for writing.
  uint8_t writing[kFileChannels];
};

// The channels of the channel commands. They exist once init_file_channels has run (the
// command library's static construction calls it, before main).
extern FileChannelTable& file_channels;

// Builds file_channels empty and registers destroy_file_channels as its exit handler (atexit).
// Later calls do nothing.
void init_file_channels();
// The exit handler of file_channels: FileChannelTable::~FileChannelTable.
void destroy_file_channels();
// Flushes the open channels of file_channels when it exists.
void flush_file_channels();

// Closes the channel when open (as cmd_file_close does, error 3 included), then opens the
// file: for reading when mode is not 0 (NaN included), else for writing (fopen_case, then a
// plain open; when both fail prints "can't write to file: <name>"). 1.0 when the channel is
// open afterwards, else 0.0.
double cmd_file_open(double channel, const RtString& name, double mode);
// Closes the channel when open. Closing a channel opened for writing whose flush or close
// fails is runtime error 3.
void cmd_file_close(double channel);
// 1.0 when the channel is closed or its stream's end-of-file indicator is set, else 0.0.
double cmd_file_end_of_file(double channel);

// One text line without its line end (the text ends at a NUL byte inside it); error 3 past
// kMaxChannelLine bytes.
void cmd_file_read_line(double channel, RtString& line);
// One text line as a number (strtod).
void cmd_file_read_line_number(double channel, double& value);
// One byte, 0..255.
void cmd_file_read_byte(double channel, double& value);
// One word, 0..65535.
void cmd_file_read_word(double channel, double& value);
// One long, 0..4,294,967,295.
void cmd_file_read_long(double channel, double& value);
// One double in the word-swapped layout.
void cmd_file_read_double(double channel, double& value);
// count bytes (truncated) as text, which ends at the first zero byte. A count of 0 or less
// (or NaN) empties the variable before the channel is looked at.
void cmd_file_read_string(double channel, RtString& text, double count);

// The number's low 8, 16 or 32 bits after the unsigned conversion (negative and NaN give 0).
void cmd_file_write_byte(double channel, double value);
void cmd_file_write_word(double channel, double value);
void cmd_file_write_long(double channel, double value);
// The double in the word-swapped layout.
void cmd_file_write_double(double channel, double value);
// The string's characters; an empty string writes nothing.
void cmd_file_write_string(double channel, const RtString& text);
// The string's characters, then CR LF.
void cmd_file_write_line(double channel, const RtString& text);
// The number's text (RtString::FromDouble), then CR LF.
void cmd_file_write_number_line(double channel, const double& value);
