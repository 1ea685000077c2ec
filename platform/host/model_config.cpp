// The model's controls: the GP2X_* environment variables of the process, parsed once when the
// model starts. A bad value is reported once on standard error and its default is used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host_model.h"

const char kHostDefaultDeviceId[] = "GP2X-F100 HOSTMODEL 0001";

namespace {

// Names of GP2X_BUTTONS, in the order of their bits.
constexpr const char* kButtonNames[] = {
    "up",       "up-left", "left",   "down-left", "down",  "down-right", "right",
    "up-right", "start",   "select", "l",         "r",     "a",          "b",
    "x",        "y",       "vol-up", "vol-down",  "stick",
};

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) {
    return false;
  }
  for (size_t i = 0; i < n; i++) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) {
      return false;
    }
  }
  return true;
}

std::string trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) {
    return std::string();
  }
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// A variable's value; empty when unset or empty.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

void report(const char* name, const std::string& value, const char* expected,
            const char* fallback) {
  std::fprintf(stderr, "gp2x host model: %s=\"%s\" is not %s; using %s\n", name, value.c_str(),
               expected, fallback);
}

// Parses a decimal or 0x-hexadecimal number that fits 32 bits.
bool parse_word(const std::string& text, uint32_t* word) {
  uint64_t value = 0;
  size_t i = 0;
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  }
  if (i >= text.size()) {
    return false;
  }
  for (; i < text.size(); i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    if (digit >= base) {
      return false;
    }
    value = value * base + digit;
    if (value > 0xFFFFFFFFu) {
      return false;
    }
  }
  *word = static_cast<uint32_t>(value);
  return true;
}

// GP2X_BUTTONS: a number for the whole word, or names separated by commas. An unknown name is
// reported and left out; the other names still count.
uint32_t parse_buttons(const std::string& value) {
  std::string text = trimmed(value);
  uint32_t word = 0;
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
    if (parse_word(text, &word)) {
      return word;
    }
    report("GP2X_BUTTONS", value, "a button word (decimal or 0x-hex, 32 bits)", "no button held");
    return 0;
  }
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      comma = text.size();
    }
    std::string name = trimmed(text.substr(start, comma - start));
    if (!name.empty()) {
      bool known = false;
      for (uint32_t bit = 0; bit < sizeof kButtonNames / sizeof kButtonNames[0]; bit++) {
        if (equal_ignoring_case(name, kButtonNames[bit])) {
          word |= 1u << bit;
          known = true;
        }
      }
      if (!known) {
        std::fprintf(stderr,
                     "gp2x host model: GP2X_BUTTONS: unknown button name \"%s\" ignored (names: "
                     "up, up-left, left, down-left, down, down-right, right, up-right, start, "
                     "select, l, r, a, b, x, y, vol-up, vol-down, stick)\n",
                     name.c_str());
      }
    }
    start = comma + 1;
  }
  return word;
}

// The folder the process started in, taken before any static constructor runs (the engine
// changes into its program's folder at start and again at the end). Null when it cannot be
// found.
const char* g_start_folder = nullptr;
__attribute__((constructor(101))) void remember_start_folder() {
  g_start_folder = getcwd(nullptr, 0);  // kept for the life of the process
}

// A file named by a variable: a relative path is taken against the folder the process started
// in, once, so that every later use finds the same file wherever the program has gone since.
std::string from_start_folder(const std::string& path) {
  if (path.empty() || path[0] == '/' || g_start_folder == nullptr) {
    return path;
  }
  std::string full = g_start_folder;
  if (full.empty() || full.back() != '/') {
    full += '/';
  }
  return full + path;
}

// GP2X_SCREENSHOT names a file that every flip replaces. The model knows nothing of the program
// it runs, so it cannot tell a settings or data file by its name; it replaces only what holds
// nothing worth keeping: a path where nothing exists yet (or that it cannot see), or a regular
// file that already holds a PNG, such as the picture of an earlier run. Anything else there (a
// text or data file such as the program's settings file, an empty file, a device node, a FIFO,
// a folder, or a link to any of these) is refused.
bool screenshot_target_replaceable(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    return true;
  }
  if (!S_ISREG(info.st_mode)) {
    return false;
  }
  // Non-blocking, and checked again on the descriptor, so a FIFO put there meanwhile cannot
  // stop the model.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char head[sizeof kPngSignature] = {};
  const bool png = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                   read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
                   std::memcmp(head, kPngSignature, sizeof head) == 0;
  close(fd);
  return png;
}

}  // namespace

HostModelConfig host_model_config_from_environment() {
  HostModelConfig config;
  std::string value = variable("GP2X_BUTTONS");
  if (!value.empty()) {
    config.buttons = parse_buttons(value);
  }
  config.buttons_file = from_start_folder(variable("GP2X_BUTTONS_FILE"));
  value = variable("GP2X_SCREENSHOT");
  if (!value.empty()) {
    const std::string path = from_start_folder(value);
    if (screenshot_target_replaceable(path)) {
      config.screenshot = path;
    } else {
      report("GP2X_SCREENSHOT", value, "a new file or an existing PNG file", "no screenshot");
    }
  }

  value = variable("GP2X_GPIO");
  if (!value.empty()) {
    if (equal_ignoring_case(value, "missing")) {
      config.gpio_present = false;
    } else if (!equal_ignoring_case(value, "present")) {
      report("GP2X_GPIO", value, "missing or present", "present");
    }
  }

  value = variable("GP2X_VSYNC");
  if (!value.empty()) {
    if (equal_ignoring_case(value, "instant")) {
      config.vsync = HostVsyncMode::kInstant;
    } else if (!equal_ignoring_case(value, "timed")) {
      report("GP2X_VSYNC", value, "timed or instant", "timed");
    }
  }

  value = variable("GP2X_MMUHACK");
  if (!value.empty()) {
    if (equal_ignoring_case(value, "loadable")) {
      config.mmuhack = HostMmuhackState::kLoadable;
    } else if (equal_ignoring_case(value, "missing")) {
      config.mmuhack = HostMmuhackState::kMissing;
    } else if (!equal_ignoring_case(value, "present")) {
      report("GP2X_MMUHACK", value, "present, loadable or missing", "present");
    }
  }

  value = variable("GP2X_DEVICE_ID");
  if (!value.empty()) {
    if (value.size() <= kHostDeviceIdLength) {
      config.device_id = value;
    } else {
      report("GP2X_DEVICE_ID", value, "at most 24 bytes", "the sample identification");
    }
  }
  return config;
}
