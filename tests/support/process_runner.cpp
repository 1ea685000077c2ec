// Temporary folders, files and child processes for the whole-program tests.
#include "tests/support/process_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/emulator_report.h"

// make_test_folder answers the empty text when it fails, so aborting here means every TempFolder
// that exists holds a real folder path; perror shows errno from the failed step.
TempFolder::TempFolder() : path_(make_test_folder("launcher")) {
  if (path_.empty()) {
    std::perror("make_test_folder");
    std::abort();
  }
}

TempFolder::~TempFolder() {
  if (!remove_test_folder(path_)) std::fprintf(stderr, "cannot remove %s\n", path_.c_str());
}

std::string TempFolder::at(const std::string& relative) const { return path_ + "/" + relative; }

// Parent folders are made first; slash > 0 leaves a file directly under "/" alone. chmod runs
// after close, so the file exists and the mode is set outright rather than through the umask.
void write_file(const std::string& path, const std::string& text, bool executable) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) make_folders(path.substr(0, slash));
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << text;
  stream.close();
  chmod(path.c_str(), executable ? 0755 : 0644);
}

std::string read_file(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

// stat first, because read_file answers empty for a missing file and would otherwise produce an
// empty copy. The mask keeps permission, setuid, setgid and sticky bits and replaces the mode
// write_file just set.
void copy_file(const std::string& from, const std::string& to) {
  struct stat info;
  if (stat(from.c_str(), &info) != 0) {
    std::fprintf(stderr, "missing %s\n", from.c_str());
    std::abort();
  }
  write_file(to, read_file(from));
  chmod(to.c_str(), info.st_mode & 07777);
}

ProcessResult run_program(const std::vector<std::string>& argv, const std::string& cwd,
                          const std::map<std::string, std::string>& env) {
  // Output goes to files instead of pipes, so the parent can wait first and read afterwards
  // without a full pipe stalling the child.
  char out_name[] = "/tmp/launcher-out-XXXXXX";
  char err_name[] = "/tmp/launcher-err-XXXXXX";
  const int out_fd = mkstemp(out_name);
  const int err_fd = mkstemp(err_name);
  ProcessResult result;
  // Flushes every stdio buffer before fork, so text the test has buffered is not written twice by
  // the child.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // 126 for a failed chdir and 127 for a failed execve follow the shell's convention. execve
    // does no PATH search, so argv[0] must be a path.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<std::string> entries;
    const char* path = std::getenv("PATH");
    // PATH comes first and env follows, so a PATH key in env adds a second PATH entry.
    entries.push_back(std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"));
    for (const auto& pair : env) entries.push_back(pair.first + "=" + pair.second);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> args_p;
    for (auto& arg : args) args_p.push_back(&arg[0]);
    args_p.push_back(nullptr);
    execve(args_p[0], args_p.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A signal maps to 128 plus its number, e.g. SIGKILL (9) gives 137; any other state leaves
  // status at -1.
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.status = 128 + WTERMSIG(status);
  }
  close(out_fd);
  close(err_fd);
  // Both files are read by name after the descriptors are closed. Standard error is passed through
  // without_emulator_report before it is stored.
  result.out = read_file(out_name);
  result.err = without_emulator_report(read_file(err_name));
  unlink(out_name);
  unlink(err_name);
  return result;
}

// getline drops each '\n'. A last line without one is still kept, and "a\n" gives {"a"} with no
// trailing empty line.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream stream(text);
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Matching is exact whole-line equality. Repeated lines are kept, in the order they appear in
// text.
std::vector<std::string> lines_among(const std::string& text,
                                     const std::vector<std::string>& wanted) {
  std::vector<std::string> found;
  for (const std::string& line : split_lines(text)) {
    if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) found.push_back(line);
  }
  return found;
}
