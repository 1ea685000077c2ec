// Test support: a netpeer process driven through pipes, one command line in, one result line
// out, every read bounded in time.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

class PeerProcess {
 public:
  explicit PeerProcess(const std::string& binary) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~PeerProcess() {
    if (to_ >= 0) close(to_);
    if (pid_ > 0) {
      // A peer that is still running after its input closed is ended.
      if (!WaitExit(5000)) Kill();
    }
    if (from_ >= 0) close(from_);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // The next result line, or "<timeout>" / "<closed>".
  std::string Line(int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const size_t newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return "<timeout>";
      pollfd entry = {from_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[512];
      const ssize_t n = read(from_, chunk, sizeof chunk);
      if (n <= 0) return "<closed>";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Sends one command and returns its result line.
  std::string Ask(const std::string& command, int timeout_ms = 10000) {
    const std::string line = command + "\n";
    if (write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      return "<closed>";
    }
    return Line(timeout_ms);
  }

  // Waits for the process to end; true when it did, with its exit status stored.
  bool WaitExit(int timeout_ms) {
    if (pid_ <= 0) return true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        pid_ = -1;
        return true;
      }
      usleep(5000);
    }
    return false;
  }

  // Closes its input (the peer then ends as after "end") and waits; true when it ended with
  // status 0, or was ended by Kill.
  bool Finish(int timeout_ms = 20000) {
    if (killed_) return true;
    if (to_ >= 0) close(to_);
    to_ = -1;
    if (pid_ > 0 && !WaitExit(timeout_ms)) {
      Kill();
      return false;
    }
    return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
  }

  // Ends the process at once (no leave packets), as a machine that vanishes.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = status;
    pid_ = -1;
    killed_ = true;
  }

  int status() const { return status_; }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  int status_ = -1;
  bool killed_ = false;
  std::string buffer_;
};
