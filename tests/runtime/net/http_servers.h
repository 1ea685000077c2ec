// Test support for the web download: web servers on 127.0.0.1 (Python's http.server over a
// folder, and a raw one that answers with a script of chunks and then closes, resets or
// stalls) and a download run in a child process whose wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/runtime/net/raw_peer.h"

namespace http_test {

using Clock = std::chrono::steady_clock;

inline int64_t ms_left(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? left.count() : 0;
}

// A TCP listener on 127.0.0.1 and an ephemeral port; -1 when it cannot be made.
inline int listen_loopback(uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = raw::loopback(0);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 8) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// A TCP port of 127.0.0.1 where nothing listens.
inline uint16_t closed_port() {
  uint16_t port = 0;
  const int fd = listen_loopback(&port);
  if (fd >= 0) close(fd);
  return port;
}

// What a child process left: whether it ended within its time, its exit status, its output.
struct ChildRun {
  bool finished = false;
  int status = -1;
  std::string out;
  double seconds = 0;
};

// Runs body in a child process with standard output collected; the child exits with body's
// value. A child still running after timeout_ms is killed (finished stays false).
inline ChildRun run_bounded(const std::function<int()>& body, int timeout_ms) {
  ChildRun run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  std::fflush(stdout);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    const int value = body();
    std::fflush(stdout);
    _exit(value);
  }
  close(fds[1]);
  const Clock::time_point end = start + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    pollfd entry = {fds[0], POLLIN, 0};
    const int64_t left = ms_left(end);
    if (left == 0 || poll(&entry, 1, static_cast<int>(left)) <= 0) break;
    char chunk[4096];
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n <= 0) break;
    run.out.append(chunk, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && ms_left(end) > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (done == pid) {
    run.finished = true;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

// Python's http.server serving a folder on 127.0.0.1 (port 0 when it did not start).
class PythonHttpServer {
 public:
  explicit PythonHttpServer(const std::string& folder) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, STDERR_FILENO);
      execlp("python3", "python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
             "--directory", folder.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // It announces "Serving HTTP on 127.0.0.1 port <n> (...) ..." and a line end. The pipe
    // stays open while it runs: a print into a closed pipe would end it.
    announcements_ = fds[0];
    std::string said;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (said.find('\n') == std::string::npos && ms_left(end) > 0) {
      pollfd entry = {fds[0], POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(ms_left(end))) <= 0) break;
      char chunk[256];
      const ssize_t n = read(fds[0], chunk, sizeof chunk);
      if (n <= 0) break;
      said.append(chunk, static_cast<size_t>(n));
    }
    const size_t at = said.find(" port ");
    if (at != std::string::npos) port_ = static_cast<uint16_t>(std::stoi(said.substr(at + 6)));
  }
  ~PythonHttpServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(announcements_);
  }
  PythonHttpServer(const PythonHttpServer&) = delete;
  PythonHttpServer& operator=(const PythonHttpServer&) = delete;

  uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int announcements_ = -1;
  uint16_t port_ = 0;
};

// How the raw server ends its answer.
enum class Ending {
  // An orderly close.
  kClose,
  // A reset (SO_LINGER of 0).
  kReset,
  // Nothing more: it waits until the client closes.
  kStall,
  // The last chunk again and again, until the client closes.
  kEndless,
};

// A web server written from the wire alone: it takes one connection, reads the request up to
// its empty line, sends the chunks pause_ms apart (with TCP_NODELAY, so that each tends to
// arrive as one read) and ends as told. Every wait ends when the server is destroyed.
class RawHttpServer {
 public:
  RawHttpServer(std::vector<std::string> chunks, Ending ending, int pause_ms = 100)
      : chunks_(std::move(chunks)), ending_(ending), pause_ms_(pause_ms) {
    listener_ = listen_loopback(&port_);
    if (listener_ < 0 || pipe2(wake_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawHttpServer() {
    if (thread_.joinable()) {
      const char byte = 0;
      const ssize_t woken = write(wake_[1], &byte, 1);
      (void)woken;
      thread_.join();
    }
    for (int fd : {listener_, wake_[0], wake_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  uint16_t port() const { return port_; }
  // The request as it arrived (complete once the answer has been sent).
  std::string request() const {
    Finish();
    return served_ ? request_ : std::string();
  }
  // Whether a client connected.
  bool connected() const { return connected_; }

 private:
  // Waits for fd to become ready for events; false when woken or after timeout_ms.
  bool Wait(int fd, short events, int timeout_ms) const {
    pollfd entries[2] = {{fd, events, 0}, {wake_[0], POLLIN, 0}};
    return poll(entries, 2, timeout_ms) > 0 && entries[1].revents == 0 && entries[0].revents != 0;
  }

  // Waits up to timeout_ms; true when woken.
  bool Woken(int timeout_ms) const {
    pollfd entry = {wake_[0], POLLIN, 0};
    return poll(&entry, 1, timeout_ms) > 0;
  }

  void Serve() {
    if (!Wait(listener_, POLLIN, 60000)) return;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    connected_ = true;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos && Wait(fd, POLLIN, 10000)) {
      char chunk[8192];
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      request.append(chunk, static_cast<size_t>(n));
    }
    request_ = request;
    for (size_t i = 0; i < chunks_.size(); ++i) {
      // The pause ends early when the server is destroyed.
      if (i > 0 && Woken(pause_ms_)) break;
      size_t sent = 0;
      while (sent < chunks_[i].size()) {
        const ssize_t n =
            send(fd, chunks_[i].data() + sent, chunks_[i].size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
    }
    if (ending_ == Ending::kEndless && !chunks_.empty()) {
      const std::string& again = chunks_.back();
      while (Wait(fd, POLLOUT, 30000) &&
             send(fd, again.data(), again.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0) {
      }
    }
    if (ending_ == Ending::kReset) {
      // Let the last chunk leave before the reset overtakes it.
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms_));
      const linger abort_now = {1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort_now, sizeof abort_now);
    } else if (ending_ == Ending::kStall) {
      char chunk[256];
      while (Wait(fd, POLLIN, 120000) && recv(fd, chunk, sizeof chunk, 0) > 0) {
      }
    }
    close(fd);
    served_ = true;
  }

  // Waits (bounded) until the answer is out.
  void Finish() const {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (!served_ && ms_left(end) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  std::vector<std::string> chunks_;
  Ending ending_;
  int pause_ms_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::string request_;
  std::atomic<bool> connected_{false};
  std::atomic<bool> served_{false};
  std::thread thread_;
};

}  // namespace http_test
