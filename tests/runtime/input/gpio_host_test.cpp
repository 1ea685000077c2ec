// The input device on the host model of the button hardware, in child processes started
// with the model's environment controls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ProbeRun {
  int status = -1;
  std::string out;
  off_t stdin_offset = -1;
};

// Runs the probe with the model's variables replaced by `env` and a standard input of
// 4 bytes 0xFF, which would read as every button held if it were taken for the device.
ProbeRun run_probe(const std::vector<std::string>& env, const std::vector<std::string>& args) {
  ProbeRun run;
  char in_path[] = "/tmp/zt-input-stdin-XXXXXX";
  const int in_fd = mkstemp(in_path);
  EXPECT_GE(in_fd, 0);
  unlink(in_path);
  const unsigned char ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(write(in_fd, ones, 4), 4);
  lseek(in_fd, 0, SEEK_SET);
  int out_pipe[2];
  EXPECT_EQ(pipe(out_pipe), 0);

  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "GP2X_", 5) != 0) env_text.emplace_back(*e);
  }
  for (const std::string& e : env) env_text.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  std::vector<std::string> arg_text = {INPUT_PROBE_PATH};
  arg_text.insert(arg_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : arg_text) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, INPUT_PROBE_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  EXPECT_EQ(spawned, 0);
  if (spawned == 0) {
    char buffer[512];
    ssize_t n;
    while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) {
      run.out.append(buffer, static_cast<size_t>(n));
    }
    waitpid(pid, &run.status, 0);
  }
  close(out_pipe[0]);
  // The child shared this open file: its offset tells whether the child read standard input.
  run.stdin_offset = lseek(in_fd, 0, SEEK_CUR);
  close(in_fd);
  return run;
}

}  // namespace

TEST(InputHostModel, ButtonAHeldAnswersItsCodes) {
  const ProbeRun run = run_probe({"GP2X_BUTTONS=a"}, {"key=44", "key=30", "key=45", "key=54"});
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.out, "key 44 1\nkey 30 1\nkey 45 0\nkey 54 0\n");
}

TEST(InputHostModel, HeldButtonsByNameAndNoneByDefault) {
  ProbeRun run = run_probe({"GP2X_BUTTONS=r,vol-up,vol-down"}, {"key=54", "key=1", "key=44"});
  EXPECT_EQ(run.out, "key 54 1\nkey 1 1\nkey 44 0\n");
  run = run_probe({}, {"key=44", "key=1", "key=54"});
  EXPECT_EQ(run.out, "key 44 0\nkey 1 0\nkey 54 0\n");
}

TEST(InputHostModel, MissingDeviceFailsOnceThenAtEveryPoll) {
  const ProbeRun run = run_probe({"GP2X_GPIO=missing", "GP2X_BUTTONS=0xFFFFFFFF"},
                                 {"poll", "poll", "key=44", "poll"});
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.out,
            "GPIO OPEN FAIL\nGPIO READ ERROR\nGPIO READ ERROR\nGPIO READ ERROR\nkey 44 0\n"
            "GPIO READ ERROR\n");
  EXPECT_EQ(run.stdin_offset, 0);
}
