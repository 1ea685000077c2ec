// The display program in a child process under the model's controls: the mmuhack module
// missing ends it with "MMU hack failed" and status 42; loadable, it goes on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct ProbeRun {
  std::string output;
  int status = -1;
};

// Runs the probe with exactly the given environment; captures standard output.
ProbeRun run_probe(std::vector<std::string> environment) {
  ProbeRun result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> env;
    for (std::string& e : environment) env.push_back(e.data());
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(ZT_DISPLAY_PROBE), nullptr};
    execve(ZT_DISPLAY_PROBE, argv, env.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(DisplayProcess, MissingMmuhackEndsWithStatus42) {
  const ProbeRun run = run_probe({"GP2X_MMUHACK=missing", "GP2X_VSYNC=instant"});
  EXPECT_EQ(run.status, 42);
  // The display clean-up still runs as the last exit handler, with nothing mapped.
  EXPECT_EQ(run.output, "MMU hack failed\nCleaning up...");
}

TEST(DisplayProcess, LoadableMmuhackGoesOn) {
  const ProbeRun run = run_probe({"GP2X_MMUHACK=loadable", "GP2X_VSYNC=instant"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("MMU hack failed"), std::string::npos);
  EXPECT_EQ(run.output.rfind("Got /dev/mem at ", 0), 0u) << run.output;
  const std::string tail = "display open\nCleaning up...";
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
}

}  // namespace
