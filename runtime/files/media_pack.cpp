// Media packs: the two engine records, their resets, and the lookup of a file name in the
// plain file system and then in the lookup record's pack.

#include "runtime/files/media_pack.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/core/byte_order.h"
#include "runtime/core/monotonic_clock.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/file_replace.h"
#include "runtime/files/fopen_case.h"
#include "runtime/files/name_compare.h"
#include "runtime/files/pack_stream.h"

MediaPack* media_packs[2] = {nullptr, nullptr};

namespace {

// "/tmp/" and the first four characters of "sbx__".
constexpr char kTempPrefix[] = "/tmp/sbx_";
constexpr size_t kTempPrefixLength = sizeof kTempPrefix - 1;
// Longest entry name whose temporary path (prefix, two letters, name, NUL) fits 260 bytes.
constexpr size_t kMaxEntryName = kMediaPathSize - kTempPrefixLength - 2 - 1;
// Limits on what an entry may announce as its unpacked length.
constexpr uint64_t kMaxUnpacked = 64u << 20;
constexpr uint64_t kMaxExpansion = 256;
constexpr uint64_t kExpansionSlack = 64;
// Entry data holds at least the 4-byte length and the 3-byte LZO end-of-stream marker.
constexpr int64_t kMinEntrySize = 7;
// How long an unpacked entry's publication goes on while other processes change its name, in ms.
constexpr int64_t kPublishWaitMs = 5000;

bool read_exact(FILE* f, void* buffer, size_t n) { return std::fread(buffer, 1, n, f) == n; }

// 'A' + v mod 26, v taken as an unsigned 32-bit number.
char temp_letter(int32_t v) { return static_cast<char>('A' + static_cast<uint32_t>(v) % 26u); }

// An entry name that may be unpacked under its own name: no separators or NULs, not "." or
// "..", and short enough for the temporary path.
bool usable_entry_name(const char* name, size_t length) {
  if (length == 0 || length > kMaxEntryName) return false;
  if (std::memchr(name, '\0', length) || std::memchr(name, '/', length) ||
      std::memchr(name, '\\', length))
    return false;
  if (length == 1 && name[0] == '.') return false;
  if (length == 2 && name[0] == '.' && name[1] == '.') return false;
  return true;
}

// The part of name after its last "/" or "\".
const char* entry_part(const char* name) {
  const char* wanted = name;
  for (const char* c = name; *c; ++c)
    if (*c == '/' || *c == '\\') wanted = c + 1;
  return wanted;
}

// What the pack search found.
enum class PackSearch { kNotPack, kFailed, kFound };

// One entry of the directory, as far as the lookup needs it.
struct PackEntry {
  char name[kMediaPathSize];
  int32_t offset;
  int32_t size;
  int64_t data_start;
};

// Reads the trailer and walks the directory of the open pack for wanted; on kFound the entry's
// data lies inside the file.
PackSearch find_entry(FILE* pack, const char* wanted, PackEntry* entry) {
  struct stat info;
  if (fstat(fileno(pack), &info) != 0 || !S_ISREG(info.st_mode)) return PackSearch::kFailed;
  int64_t file_length = static_cast<int64_t>(info.st_size);
  if (file_length < 7 || fseeko(pack, static_cast<off_t>(file_length - 7), SEEK_SET) != 0)
    return PackSearch::kFailed;
  uint8_t trailer[7];
  if (!read_exact(pack, trailer, sizeof trailer)) return PackSearch::kFailed;
  if (trailer[0] != 's' || trailer[1] != 'b' || trailer[2] != 'X') return PackSearch::kNotPack;
  int32_t d = read_i32_le(trailer + 3);
  bool from_end = d < 0;
  int64_t dir_start = from_end ? file_length + d : d;
  if (dir_start < 0 || dir_start > file_length ||
      fseeko(pack, static_cast<off_t>(dir_start), SEEK_SET) != 0)
    return PackSearch::kFailed;

  for (;;) {
    uint8_t length = 0;
    if (!read_exact(pack, &length, 1) || length == 0) return PackSearch::kFailed;
    uint8_t fields[8];
    if (!read_exact(pack, entry->name, length) || !read_exact(pack, fields, sizeof fields))
      return PackSearch::kFailed;
    entry->name[length] = '\0';
    if (!usable_entry_name(entry->name, length) || !names_equal_nocase(entry->name, wanted))
      continue;
    entry->offset = read_i32_le(fields);
    entry->size = read_i32_le(fields + 4);
    entry->data_start = from_end ? file_length + entry->offset : entry->offset;
    if (entry->size < kMinEntrySize || entry->data_start < 0 ||
        entry->data_start + entry->size > file_length)
      return PackSearch::kFailed;
    return PackSearch::kFound;
  }
}

// Reads the entry's data and unpacks it. Null when the data cannot be read, announces an
// implausible length or does not unpack.
PackStream* unpack_entry(FILE* pack, const PackEntry& entry) {
  if (fseeko(pack, static_cast<off_t>(entry.data_start), SEEK_SET) != 0) return nullptr;
  size_t size = static_cast<size_t>(entry.size);
  uint8_t* data = static_cast<uint8_t*>(std::malloc(size + 1));
  if (!data) return nullptr;
  PackStream* stream = nullptr;
  if (read_exact(pack, data, size)) {
    uint64_t announced = read_u32_le(data);
    uint64_t packed = static_cast<uint64_t>(entry.size) - 4;
    if (announced <= kMaxUnpacked && announced <= kMaxExpansion * packed + kExpansionSlack)
      stream = new (std::nothrow) PackStream;
  }
  if (stream) {
    stream->mode = 1;
    stream->Unpack(data, entry.size);
    if (!stream->unpack_ok) {
      delete stream;
      stream = nullptr;
    }
  }
  std::free(data);
  return stream;
}

// The unpacked file a record holds: its descriptor (with a shared lock) and its identity.
struct HeldCopy {
  int fd = -1;
  struct stat info;
};

// Whether the descriptor's file holds exactly the bytes.
bool holds_bytes(int fd, const struct stat& info, const uint8_t* bytes, size_t count) {
  if (!S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) != count) return false;
  uint8_t block[4096];
  for (size_t done = 0; done < count;) {
    const size_t want = count - done < sizeof block ? count - done : sizeof block;
    const ssize_t n = pread(fd, block, want, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || std::memcmp(block, bytes + done, static_cast<size_t>(n)) != 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Whether path names the file of the status (not a link to it, not another file).
bool names_file(const char* path, const struct stat& info) {
  struct stat now;
  return lstat(path, &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino;
}

// Writes the bytes into a new file of this process beside path (a replacement's temporary
// file), whole, with the shared lock taken before anyone can see it, and gives it path's name:
// by a link when only_if_absent (never replacing anything), else by a rename. *copy receives
// the file. On failure nothing of this process stays, and *error holds errno (EEXIST: a file
// took the name meanwhile).
bool put_held_copy(const char* path, const uint8_t* bytes, size_t count, bool only_if_absent,
                   HeldCopy* copy, int* error) {
  ReplacementOptions options;
  options.mode = 0600;
  options.sync = false;
  options.keep_descriptor = true;
  FileReplacement replacement;
  std::FILE* stream = replacement.Begin(RtString(path), options);
  *error = errno;
  if (stream == nullptr) return false;
  const bool written = flock(fileno(stream), LOCK_SH) == 0 &&
                       (count == 0 || std::fwrite(bytes, 1, count, stream) == count) &&
                       std::fflush(stream) == 0 && fstat(fileno(stream), &copy->info) == 0;
  const bool committed =
      only_if_absent ? replacement.CommitIfAbsent(written) : replacement.Commit(written);
  *error = errno;
  if (!committed) return false;
  copy->fd = replacement.TakeDescriptor();
  return true;
}

// How taking an existing file at path went.
enum class Existing { kHeld, kNone, kStale, kChanged };

// Opens the file at path without following a link and takes a shared lock on it (waiting while
// a remover holds it); when it still stands at path and holds exactly the bytes, it is the
// copy to share: kHeld with *copy. kNone when nothing is there, kChanged when the name was
// taken or removed meanwhile, kStale when something else stands there.
Existing take_existing(const char* path, const uint8_t* bytes, size_t count, HeldCopy* copy) {
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Existing::kNone : Existing::kStale;
  struct stat info;
  Existing result = Existing::kStale;
  if (flock(fd, LOCK_SH) == 0 && fstat(fd, &info) == 0) {
    if (!names_file(path, info)) {
      result = Existing::kChanged;
    } else if (info.st_uid == geteuid() && holds_bytes(fd, info, bytes, count)) {
      copy->fd = fd;
      copy->info = info;
      return Existing::kHeld;
    }
  }
  close(fd);
  return result;
}

// Makes path hold the bytes, whole, with this process holding the file: a whole copy of the
// same bytes another process put there is shared, never replaced; an empty name gets this
// process's copy by a link, which never replaces anything; whatever else stands there (a file
// of an earlier run, of another pack or user, a link planted there) is replaced by a rename,
// never followed. Whoever opens path finds a whole file. On failure nothing of this process stays
// and *copy holds nothing.
bool publish_held_copy(const char* path, const uint8_t* bytes, size_t count, HeldCopy* copy) {
  // A round that does not end found the name changed by another process meanwhile (a copy put
  // there or removed), so while processes look up the same entry the rounds go on; the time
  // bounds them only against a name that keeps changing without end.
  const int64_t give_up_at = monotonic_ms() + kPublishWaitMs;
  do {
    const Existing existing = take_existing(path, bytes, count, copy);
    if (existing == Existing::kHeld) return true;
    if (existing == Existing::kChanged) continue;
    int error = 0;
    if (put_held_copy(path, bytes, count, existing == Existing::kNone, copy, &error)) return true;
    if (error != EEXIST) return false;
  } while (monotonic_ms() < give_up_at);
  return false;
}

// Lets go of the record's unpacked file and forgets it. The file is removed when the record's
// lock on it could be made exclusive (no other process, nor the other record, held it then) and
// the path named it at the check just before; another holder that opens the path meanwhile
// waits for its shared lock and then finds the name changed. What the check cannot close is the
// moment between it and the remove: a copy that a process renames onto the path then, which
// happens only where something other than a whole copy of these bytes stood there (another
// pack's entry of the same name), goes instead. Where the lock cannot be made exclusive, the
// last holder removes the file.
void remove_temp_file(MediaPack* pack) {
  if (pack->temp_path[0] == '\0') return;
  if (pack->temp_fd >= 0) {
    struct stat info;
    if (flock(pack->temp_fd, LOCK_EX | LOCK_NB) == 0 && fstat(pack->temp_fd, &info) == 0 &&
        names_file(pack->temp_path, info)) {
      unlink(pack->temp_path);
    }
    close(pack->temp_fd);
  }
  pack->temp_fd = -1;
  pack->temp_path[0] = '\0';
}

void store_path(char* field, const char* path) {
  size_t length = std::strlen(path);
  if (length >= static_cast<size_t>(kMediaPathSize)) length = 0;
  std::memcpy(field, path, length);
  field[length] = '\0';
}

}  // namespace

MediaPack* create_media_pack() {
  MediaPack* pack = new (std::nothrow) MediaPack;
  if (!pack) return nullptr;
  pack->enabled = 1;
  pack->pack_path[0] = '\0';
  pack->temp_path[0] = '\0';
  pack->temp_fd = -1;
  return pack;
}

void reset_media_pack(MediaPack* pack) {
  if (!pack) return;
  pack->enabled = 1;
  remove_temp_file(pack);
  pack->pack_path[0] = '\0';
}

void delete_media_pack(MediaPack* pack) {
  if (!pack) return;
  reset_media_pack(pack);
  delete pack;
}

bool create_media_packs() {
  media_packs[0] = create_media_pack();
  media_packs[1] = create_media_pack();
  if (media_packs[0] && media_packs[1]) return true;
  delete_media_packs();
  return false;
}

void delete_media_packs() {
  delete_media_pack(media_packs[0]);
  media_packs[0] = nullptr;
  delete_media_pack(media_packs[1]);
  media_packs[1] = nullptr;
}

void set_media_packs(const RtString& lookup_path, const RtString& other_path) {
  if (MediaPack* lookup = media_packs[1]) {
    reset_media_pack(lookup);
    store_path(lookup->pack_path, lookup_path.CStr());
  }
  if (MediaPack* other = media_packs[0]) {
    reset_media_pack(other);
    store_path(other->pack_path, other_path.CStr());
  }
}

int resolve_media_file(MediaPack* pack, const char* name, char* result) {
  if (pack) remove_temp_file(pack);
  if (!name || name[0] == '\0') {
    if (result) result[0] = '\0';
    return 0;
  }
  if (FILE* plain = fopen_case(name, "rb")) {
    std::fclose(plain);
    if (result != name) std::memmove(result, name, std::strlen(name) + 1);
    return 1;
  }
  if (!pack || !pack->enabled) {
    std::printf("can't open(0): %s\n", name);
    return 0;
  }
  if (pack->pack_path[0] == '\0') {
    pack->enabled = 0;
    std::printf("can't open(2): %s\n", name);
    return 0;
  }
  // The open does not wait; a pack that is no regular file (the program's folder, a FIFO, a
  // device) is then an unreadable pack.
  FILE* file = fopen_case(pack->pack_path, "rb");
  if (!file) {
    pack->enabled = 0;
    std::printf("can't open(1): %s\n", name);
    return 0;
  }

  PackEntry entry;
  PackSearch search = find_entry(file, entry_part(name), &entry);
  if (search == PackSearch::kNotPack) {
    pack->enabled = 0;
    std::fclose(file);
    return 0;
  }
  PackStream* stream = search == PackSearch::kFound ? unpack_entry(file, entry) : nullptr;
  std::fclose(file);
  if (!stream) {
    // The message is printed first: result may be the name's own buffer.
    std::printf("can't open(3): %s\n", name);
    result[0] = '\0';
    return 0;
  }

  // The entry name is at most kMaxEntryName characters, so the path fits.
  char temp_path[kMediaPathSize];
  size_t name_length = std::strlen(entry.name);
  std::memcpy(temp_path, kTempPrefix, kTempPrefixLength);
  temp_path[kTempPrefixLength] = temp_letter(entry.offset);
  temp_path[kTempPrefixLength + 1] = temp_letter(entry.size);
  std::memcpy(temp_path + kTempPrefixLength + 2, entry.name, name_length + 1);
  HeldCopy copy;
  bool written = publish_held_copy(temp_path, stream->output,
                                   static_cast<size_t>(stream->output_length), &copy);
  delete stream;
  if (!written) {
    std::printf("can't write to file: %s\n", temp_path);
    result[0] = '\0';
    return 0;
  }
  std::memcpy(pack->temp_path, temp_path, sizeof temp_path);
  pack->temp_fd = copy.fd;
  std::memcpy(result, temp_path, std::strlen(temp_path) + 1);
  return 1;
}
