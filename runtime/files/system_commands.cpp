// The split, the directory list and the platform query.
#include "runtime/files/system_commands.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "runtime/core/grow_array.h"
#include "runtime/files/text_file.h"
#include "runtime/files/wildcard_match.h"

namespace {

// The EEPROM of the identification: its bus address, where the text starts, its length.
constexpr uint16_t kEepromBusAddress = 0x50;
constexpr uint8_t kIdRegister[2] = {0x00, 0x20};
constexpr int kIdLength = 24;

// Copies the list into the array, from element first on.
void fill_array(StringArray& array, const GrowArray<RtString>& list, int32_t first) {
  // Element first + i receives list[i], so a second list can be placed right after the first, as
  // the directory listing does.
  for (int32_t i = 0; i < list.used; ++i) *array.At(first + i, 0, 0, 0) = list[i];
}

// The identification text, or "NO_DATA" when the device or a transfer fails.
RtString device_identification() {
  const int fd = platform_i2c_open();
  if (fd < 0) return RtString("NO_DATA");
  // One spare zero byte keeps the text terminated after all 24 bytes are read; a zero byte read
  // earlier ends the text there.
  uint8_t id[kIdLength + 1] = {};
  // The two register bytes are written first to set where reading starts, then the bytes are read
  // one at a time; the first failed transfer stops the loop.
  bool ok = platform_i2c_write(fd, kEepromBusAddress, kIdRegister, sizeof kIdRegister) == 0;
  for (int i = 0; ok && i < kIdLength; ++i) {
    ok = platform_i2c_read(fd, kEepromBusAddress, id + i, 1) == 0;
  }
  // Closed before the result is checked, so the descriptor is released on both outcomes.
  platform_i2c_close(fd);
  if (!ok) return RtString("NO_DATA");
  return RtString(reinterpret_cast<const char*>(id));
}

RtString local_time_text() {
  const time_t now = std::time(nullptr);
  struct tm local;
  // A failed conversion answers like a failed device query.
  if (localtime_r(&now, &local) == nullptr) return RtString("NO_DATA");
  RtString text = RtString::FromInt(local.tm_year + 1900);
  const struct {
    const char* before;
    int value;
  } fields[] = {{"-", local.tm_mon + 1},
                {"-", local.tm_mday},
                {" ", local.tm_hour},
                {":", local.tm_min},
                {":", local.tm_sec}};
  // Each field is appended as its separator followed by its number: year, month, day, hour,
  // minute, then second.
  for (const auto& field : fields) {
    text.AppendCString(field.before);
    text.Append(RtString::FromInt(field.value));
  }
  return text;
}

}  // namespace

double cmd_split_string(const RtString& source, StringArray& pieces, const RtString& delimiters) {
  // The array is emptied first, so a text with no pieces leaves it empty and returns 0.
  pieces.Dimension(0.0, 0.0, 0.0, 0.0);
  const char* s = source.CStr();
  const uint64_t end = static_cast<uint64_t>(source.Length());
  const char* set = delimiters.CStr();
  const size_t set_size = static_cast<size_t>(delimiters.Length());
  const auto is_delimiter = [&](uint64_t i) {
    return i < end && std::memchr(set, static_cast<unsigned char>(s[i]), set_size) != nullptr;
  };

  GrowArray<RtString> list;
  uint64_t p = 0;
  for (;;) {
    // A run of delimiters is skipped, unless it reaches the end of the text.
    uint64_t t = p;
    while (is_delimiter(t)) {
      // When the delimiter run reaches the end, t goes back to p and the empty piece before the
      // run is kept: "a,," gives "a" and "", while "a,,b" gives "a" and "b".
      if (t + 1 >= end) {
        t = p;
        break;
      }
      ++t;
    }
    uint64_t e = t;
    while (e < end && !is_delimiter(e)) ++e;
    // The last piece is stored only when non-empty, so one trailing delimiter adds nothing: "a,"
    // gives one piece.
    if (e >= end) {
      if (e > t) {
        RtString piece;
        store_text(piece, s + t, e - t);
        list.Append(piece);
      }
      break;
    }
    RtString piece;
    store_text(piece, s + t, e - t);
    list.Append(piece);
    p = e + 1;
  }
  if (list.used > 0) {
    pieces.Dimension(static_cast<double>(list.used), 0.0, 0.0, 0.0);
    fill_array(pieces, list, 0);
  }
  return static_cast<double>(list.used);
}

double cmd_list_files(const RtString& pattern, StringArray& names) {
  DIR* listing = opendir(".");
  if (listing == nullptr) {
    names.Dimension(0.0, 0.0, 0.0, 0.0);
    return 0.0;
  }
  GrowArray<RtString> directories;
  GrowArray<RtString> files;
  while (dirent* entry = readdir(listing)) {
    struct stat info;
    // Directories are taken whatever the pattern, including any "." and ".." the listing returns;
    // an entry whose stat fails is tested against the pattern like a file.
    if (stat(entry->d_name, &info) == 0 && S_ISDIR(info.st_mode)) {
      directories.Append(RtString(entry->d_name));
    } else if (wildcard_match(pattern.CStr(), entry->d_name) != 0) {
      files.Append(RtString(entry->d_name));
    }
  }
  closedir(listing);
  // Directories come first, and the files follow from index directories.used.
  names.Dimension(static_cast<double>(directories.used) + files.used, 0.0, 0.0, 0.0);
  fill_array(names, directories, 0);
  fill_array(names, files, directories.used);
  // Both counts in one number: 3 files and 2 directories give 3 + 65536 * 2 = 131075.
  return files.used + 65536.0 * directories.used;
}

RtString cmd_platform_info(RtString& key) {
  // The key is upper-cased in place, so the caller's string changes and matching ignores letter
  // case.
  for (int32_t i = 0; i < key.Length(); ++i) {
    const unsigned char c = key.CharAt(static_cast<uint32_t>(i));
    if (c >= 'a' && c <= 'z') key.SetCharAt(static_cast<uint32_t>(i), c - ('a' - 'A'));
  }
  // An empty key asks for the platform name.
  if (key.Length() == 0) return RtString("LINUX");
  if (key.EqualsCString("ID") != 0.0) return device_identification();
  if (key.EqualsCString("DEVICE") != 0.0) return RtString("GP2X");
  if (key.EqualsCString("TIME") != 0.0) return local_time_text();
  return RtString("NO_DATA");
}
