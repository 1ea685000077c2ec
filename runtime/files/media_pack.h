// Media packs: one file holding many LZO1X-packed entries, and the lookup that turns a file
// name into a readable path (the plain file, or a pack entry unpacked into "/tmp/sbx_...").
//
// Pack layout (little-endian): the file ends with "sbX" and a signed 32-bit directory offset D
// (from the start when D >= 0, back from the end when D < 0). The directory is a run of
// entries { uint8 name length L (0 ends it), L name bytes, int32 offset, int32 size }; offsets
// count the same way as D. Entry data: uint32 unpacked length, then the LZO1X-1 stream.
//
// The engine holds two records for the whole run (`media_packs`); lookups use the second.
// Messages go to standard output.
#pragma once

#include <cstdint>

class RtString;

// Size of the path buffers of a record and of the result buffer of a lookup.
constexpr int kMediaPathSize = 260;

// One media-pack record.
struct MediaPack {
  // 1 while the pack may be tried; 0 once the pack is missing, unnamed or not a pack.
  uint8_t enabled;
  // Path of the pack file, at most 259 characters; empty for none.
  char pack_path[kMediaPathSize];
  // The unpacked file the last successful lookup answered; empty when there is none.
  char temp_path[kMediaPathSize];
  // A descriptor open on that file (close-on-exec) with a shared lock on it while the record
  // holds it; -1 for none. Every process that got the path as an answer holds the file so, and
  // the record removes only that file: another may stand at temp_path since.
  int temp_fd;
};

// The engine's two records: entry 1 serves every lookup, entry 0 is only reset, given a path
// and deleted. Both null before engine start and after shutdown.
extern MediaPack* media_packs[2];

// A new record (enabled, both paths empty), or null when it cannot be allocated.
MediaPack* create_media_pack();

// Resets the record (removing its temporary file) and frees it; null is ignored.
void delete_media_pack(MediaPack* pack);

// enabled := 1; the temporary file, when there is one, is removed; both paths become empty.
void reset_media_pack(MediaPack* pack);

// Engine start: creates both records. False when either could not be allocated (then
// neither exists).
bool create_media_packs();

// Engine shutdown: deletes the first record, then the second, and nulls both entries.
void delete_media_packs();

// Resets the second record and gives it lookup_path, then resets the first and gives it
// other_path. A path longer than 259 characters is refused (stored empty). A record that does
// not exist is skipped.
void set_media_packs(const RtString& lookup_path, const RtString& other_path);

// Turns name into a readable path in result (at least 260 bytes and at least the name; it
// may be name's own buffer). Returns 1 with result holding name itself (a plain file found
// through fopen_case) or the path of the pack entry unpacked into "/tmp/sbx_" + two letters +
// the entry name; 0 when neither exists. The previous temporary file of the record is removed
// by every call (unless another process still holds it); the new one stays until the next call
// or a reset. An entry is unpacked into a file of its own beside that path and put there once
// whole, so that processes looking up the same entry at once never open it partly written; a
// whole copy of the same entry already there is shared rather than replaced, and stays while
// any process that got it as an answer holds it.
int resolve_media_file(MediaPack* pack, const char* name, char* result);
