// Starting programs of the handheld in a cross build whose tests run under user-mode emulation.
//
// The emulator runs the first program only: a program of the handheld that it starts in turn (a
// test's child, a program the launcher starts) reaches this machine's kernel, which cannot run
// it unless binfmt_misc knows the emulator. Every program of such a build is linked with --wrap
// for the exec family and posix_spawn (cmake/Handheld.cmake), and here a request to start an
// executable file of the handheld's machine type becomes
//   <emulator> <its options> -0 <argument 0> <file> <arguments 1...>
// with the same environment; any other file (a shell script, a program of this machine, a file
// that is missing or not executable) goes to the C library unchanged, so every failure stays
// the C library's own. Linked only into the emulated build.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "emulator_command.h"

extern "C" {
extern char** environ;
int __real_execve(const char* path, char* const argv[], char* const envp[]);
int __real_execvp(const char* file, char* const argv[]);
int __real_execvpe(const char* file, char* const argv[], char* const envp[]);
int __real_posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                       const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
int __real_posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                        const posix_spawnattr_t* attributes, char* const argv[],
                        char* const envp[]);
}

namespace {

// The ELF identification and machine field: the first 20 bytes of the file.
constexpr size_t kElfHeadBytes = 20;
constexpr size_t kElfMachineOffset = 18;

// The machine field of an ELF file, or -1 when the file is none (or cannot be read).
int elf_machine(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  unsigned char head[kElfHeadBytes];
  const ssize_t got = read(fd, head, sizeof head);
  close(fd);
  if (got != static_cast<ssize_t>(sizeof head) || std::memcmp(head, "\177ELF", 4) != 0) return -1;
  // The handheld is little-endian, and so is the field of every file it can run.
  return head[kElfMachineOffset] | head[kElfMachineOffset + 1] << 8;
}

// Whether the file is one the emulator must start: an executable regular file of this
// program's own machine type (the emulator shows this program as /proc/self/exe).
bool needs_emulator(const char* path) {
  static const int own_machine = elf_machine("/proc/self/exe");
  struct stat info;
  if (path == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (access(path, X_OK) != 0) return false;
  return own_machine >= 0 && elf_machine(path) == own_machine;
}

// The emulator's command line that starts `path` with the arguments.
std::vector<char*> emulator_argv(const char* path, char* const argv[]) {
  std::vector<char*> words;
  for (const char* const* word = kEmulatorCommand; *word != nullptr; ++word) {
    words.push_back(const_cast<char*>(*word));
  }
  words.push_back(const_cast<char*>("-0"));
  words.push_back(argv != nullptr && argv[0] != nullptr ? argv[0] : const_cast<char*>(path));
  words.push_back(const_cast<char*>(path));
  if (argv != nullptr && argv[0] != nullptr) {
    for (char* const* arg = argv + 1; *arg != nullptr; ++arg) words.push_back(*arg);
  }
  words.push_back(nullptr);
  return words;
}

// What the C library's path search would start for `file`: the file itself when it names a
// folder, else the first executable regular file of that name along PATH; empty when none.
std::string search_path(const char* file) {
  if (std::strchr(file, '/') != nullptr) return file;
  const char* path = getenv("PATH");
  std::string folders = path != nullptr ? path : "/bin:/usr/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + file;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

int exec_with_environment(const char* path, char* const argv[], char* const envp[]) {
  if (!needs_emulator(path)) return __real_execve(path, argv, envp);
  std::vector<char*> words = emulator_argv(path, argv);
  return __real_execve(words[0], words.data(), envp);
}

// The arguments of execl, execle and execlp after the first, up to the null pointer.
std::vector<char*> collect_arguments(const char* first, va_list* rest) {
  std::vector<char*> args;
  args.push_back(const_cast<char*>(first));
  if (first != nullptr) {
    while (char* arg = va_arg(*rest, char*)) args.push_back(arg);
  }
  args.push_back(nullptr);
  return args;
}

int spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
          const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  if (!needs_emulator(path)) return __real_posix_spawn(pid, path, actions, attributes, argv, envp);
  std::vector<char*> words = emulator_argv(path, argv);
  return __real_posix_spawn(pid, words[0], actions, attributes, words.data(), envp);
}

}  // namespace

extern "C" int __wrap_execve(const char* path, char* const argv[], char* const envp[]) {
  return exec_with_environment(path, argv, envp);
}

extern "C" int __wrap_execv(const char* path, char* const argv[]) {
  return exec_with_environment(path, argv, environ);
}

extern "C" int __wrap_execvpe(const char* file, char* const argv[], char* const envp[]) {
  const std::string found = search_path(file);
  if (found.empty() || !needs_emulator(found.c_str())) return __real_execvpe(file, argv, envp);
  return exec_with_environment(found.c_str(), argv, envp);
}

extern "C" int __wrap_execvp(const char* file, char* const argv[]) {
  const std::string found = search_path(file);
  if (found.empty() || !needs_emulator(found.c_str())) return __real_execvp(file, argv);
  return exec_with_environment(found.c_str(), argv, environ);
}

extern "C" int __wrap_execl(const char* path, const char* arg, ...) {
  va_list rest;
  va_start(rest, arg);
  std::vector<char*> args = collect_arguments(arg, &rest);
  va_end(rest);
  return exec_with_environment(path, args.data(), environ);
}

extern "C" int __wrap_execle(const char* path, const char* arg, ...) {
  va_list rest;
  va_start(rest, arg);
  std::vector<char*> args = collect_arguments(arg, &rest);
  char* const* envp = va_arg(rest, char* const*);
  va_end(rest);
  return exec_with_environment(path, args.data(), envp);
}

extern "C" int __wrap_execlp(const char* file, const char* arg, ...) {
  va_list rest;
  va_start(rest, arg);
  std::vector<char*> args = collect_arguments(arg, &rest);
  va_end(rest);
  return __wrap_execvp(file, args.data());
}

extern "C" int __wrap_posix_spawn(pid_t* pid, const char* path,
                                  const posix_spawn_file_actions_t* actions,
                                  const posix_spawnattr_t* attributes, char* const argv[],
                                  char* const envp[]) {
  return spawn(pid, path, actions, attributes, argv, envp);
}

extern "C" int __wrap_posix_spawnp(pid_t* pid, const char* file,
                                   const posix_spawn_file_actions_t* actions,
                                   const posix_spawnattr_t* attributes, char* const argv[],
                                   char* const envp[]) {
  const std::string found = search_path(file);
  if (found.empty() || !needs_emulator(found.c_str())) {
    return __real_posix_spawnp(pid, file, actions, attributes, argv, envp);
  }
  return spawn(pid, found.c_str(), actions, attributes, argv, envp);
}
