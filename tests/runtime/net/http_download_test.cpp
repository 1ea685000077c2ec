// The web download against real servers on 127.0.0.1: Python's http.server for plain answers,
// a raw server for answers cut into chosen reads, resets and stalls. Every download runs in a
// child process (in the test's folder) whose wait is bounded, so no server can hang the suite.
#include "runtime/net/http_download.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "runtime/net/hawknl.h"
#include "tests/runtime/net/http_servers.h"
#include "tests/support/process_runner.h"

namespace {

using http_test::Ending;
using http_test::RawHttpServer;

constexpr int kBoundMs = 20000;

struct Download {
  // 1.0 or 0.0; -1 when the child crashed or did not end within its bound.
  double result = -1;
  std::string out;
  double seconds = 0;
};

// cmd_web_download in a child process working in folder.
Download download(const std::string& folder, const std::string& host, const std::string& path,
                  uint16_t port, const std::string& file, int bound_ms = kBoundMs) {
  const http_test::ChildRun run = http_test::run_bounded(
      [&] {
        if (chdir(folder.c_str()) != 0) return 2;
        return cmd_web_download(RtString(host.c_str()), RtString(path.c_str()), port,
                                RtString(file.c_str())) == 1.0
                   ? 1
                   : 0;
      },
      bound_ms);
  Download d;
  if (run.finished && (run.status == 0 || run.status == 1)) d.result = run.status;
  d.out = run.out;
  d.seconds = run.seconds;
  return d;
}

// The names in the folder, sorted (a temporary file left behind shows here).
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes that no simple slip (a lost, doubled or shifted chunk) leaves equal.
std::string pseudo_random_bytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 23);
  }
  return bytes;
}

// GETs path from the server with a plain socket and returns the body after the first empty
// CR LF line: what a browser would show.
std::string raw_body(uint16_t port, const std::string& path) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = raw::loopback(port);
  std::string answer;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\n\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      char chunk[4096];
      ssize_t n;
      while ((n = recv(fd, chunk, sizeof chunk, 0)) > 0) answer.append(chunk, n);
    }
  }
  close(fd);
  const size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// An answer as the raw server sends it, in chunks, and what the download makes of it.
struct AnswerCase {
  const char* name;
  std::vector<std::string> chunks;
  double result;
  // The file's contents; null when no file may appear.
  const char* saved;
};

class HttpDownloadTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(HttpDownloadTest, SavesBodiesFromPythonServerByteForByte) {
  const std::string served = folder_.at("www");
  const std::string big = pseudo_random_bytes(1 << 20);
  write_file(served + "/five.txt", "hello");
  write_file(served + "/big.bin", big);
  const std::string saves = folder_.at("saves");
  write_file(saves + "/.keep", "");
  http_test::PythonHttpServer server(served);
  ASSERT_NE(server.port(), 0) << "python3 -m http.server did not start";

  struct Case {
    std::string path, file, body;
  };
  for (const Case& c : {Case{"/five.txt", "five.txt", "hello"}, Case{"/big.bin", "big.bin", big}}) {
    SCOPED_TRACE(c.path);
    const Download d = download(saves, "127.0.0.1", c.path, server.port(), c.file);
    EXPECT_EQ(d.result, 1.0);
    const std::string saved = read_file(saves + "/" + c.file);
    EXPECT_EQ(saved.size(), c.body.size());
    EXPECT_TRUE(saved == c.body);
  }
  EXPECT_EQ(entries(saves), (std::vector<std::string>{".keep", "big.bin", "five.txt"}));
}

TEST_F(HttpDownloadTest, SavesAnErrorPageLikeAnyBody) {
  const std::string served = folder_.at("www");
  write_file(served + "/index.txt", "x");
  http_test::PythonHttpServer server(served);
  ASSERT_NE(server.port(), 0) << "python3 -m http.server did not start";
  const std::string page = raw_body(server.port(), "/missing.txt");
  ASSERT_NE(page.find("404"), std::string::npos) << page;

  const Download d = download(folder_.path(), "127.0.0.1", "/missing.txt", server.port(), "page");
  EXPECT_EQ(d.result, 1.0);
  EXPECT_EQ(read_file(folder_.at("page")), page);
}

// Answers cut into reads: where the header ends and how its lines end must not matter.
TEST_F(HttpDownloadTest, SkipsTheHeaderWhereverItsEndFalls) {
  using Case = AnswerCase;
  const std::vector<Case> cases = {
      {"CR LF header, five-byte body",
       {"HTTP/1.0 200 OK\r\nServer: raw\r\nContent-Length: 5\r\n\r\nhello"},
       1.0,
       "hello"},
      {"LF-only header", {"HTTP/1.0 200 OK\nServer: raw\n\nhello"}, 1.0, "hello"},
      {"carriage returns between the line feeds", {"HTTP/1.0 200 OK\n\r\r\nhello"}, 1.0, "hello"},
      {"split between CR and LF of the empty line",
       {"HTTP/1.0 200 OK\r\nA: b\r\n\r", "\nhello"},
       1.0,
       "hello"},
      {"split between the two line ends",
       {"HTTP/1.0 200 OK\r\nA: b\r\n", "\r\nhel", "lo"},
       1.0,
       "hello"},
      {"split before a byte that resets the count",
       {"HTTP/1.0 200 OK\r\n", "A\r\n\r\nhello"},
       1.0,
       "hello"},
      {"body in the header's last read",
       {"HTTP/1.0 200 OK\r\n", "A: b\r\n\r\nhel", "lo world"},
       1.0,
       "hello world"},
      {"line feeds in the body are body",
       {"X\nY\n\nbody\n\n", "\r\nmore"},
       1.0,
       "body\n\n\r\nmore"},
      {"empty body", {"HTTP/1.0 204 No Content\r\n\r\n"}, 1.0, ""},
      {"closed before the header's end", {"HTTP/1.0 200 OK\r\nA: b\r\n"}, 0.0, nullptr},
      {"closed without an answer", {}, 0.0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = folder_.at(std::to_string(&c - cases.data()));
    ASSERT_TRUE(make_folders(dir));
    RawHttpServer server(c.chunks, Ending::kClose);
    const Download d = download(dir, "127.0.0.1", "/x", server.port(), "out.dat");
    EXPECT_EQ(d.result, c.result);
    if (c.saved != nullptr) {
      EXPECT_EQ(entries(dir), std::vector<std::string>{"out.dat"});
      EXPECT_EQ(read_file(dir + "/out.dat"), c.saved);
    } else {
      EXPECT_EQ(entries(dir), std::vector<std::string>{});
    }
  }
}

// Every failure gives 0.0 and leaves the folder as it was: an old file untouched, no new one.
TEST_F(HttpDownloadTest, FailuresLeaveTheFolderAsItWas) {
  enum Kind { kRefused, kUnknownHost, kReset, kNoHeaderEnd };
  struct Case {
    const char* name;
    Kind kind;
  };
  for (const Case& c :
       {Case{"refused port", kRefused}, Case{"unknown host", kUnknownHost},
        Case{"reset mid-body", kReset}, Case{"closed before the header's end", kNoHeaderEnd}}) {
    for (bool old_file : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (old_file ? ", old file" : ", no file"));
      const std::string dir = folder_.at(std::string(c.name) + (old_file ? " old" : ""));
      ASSERT_TRUE(make_folders(dir));
      if (old_file) write_file(dir + "/save.dat", "old contents");
      std::vector<std::string> chunks = {"HTTP/1.0 200 OK\r\n\r\n", "first half of the body"};
      if (c.kind == kNoHeaderEnd) chunks = {"HTTP/1.0 200 OK\r\nContent-Length: 99\r\n"};
      RawHttpServer server(chunks, c.kind == kReset ? Ending::kReset : Ending::kClose);
      const uint16_t port = c.kind == kRefused ? http_test::closed_port() : server.port();
      const std::string host = c.kind == kUnknownHost ? "no-such-host.invalid" : "127.0.0.1";
      const Download d = download(dir, host, "/save.dat", port, "save.dat");
      EXPECT_EQ(d.result, 0.0);
      if (old_file) {
        EXPECT_EQ(entries(dir), std::vector<std::string>{"save.dat"});
        EXPECT_EQ(read_file(dir + "/save.dat"), "old contents");
      } else {
        EXPECT_EQ(entries(dir), std::vector<std::string>{});
      }
    }
  }
}

// A Content-Length in the header is held: a connection that ends before that many body bytes
// arrived fails the download and keeps the old file. More bytes than announced are saved, as
// they are without the field; a field whose value is no number is no announcement.
TEST_F(HttpDownloadTest, BodyCutShortOfItsContentLengthFails) {
  const std::string cut(500, 'c');
  // Saved null: the old file stays.
  const std::vector<AnswerCase> cases = {
      {"500 of 100000 bytes",
       {"HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n", cut},
       0.0,
       nullptr},
      {"4 of 10 bytes, LF-only header",
       {"HTTP/1.0 200 OK\ncontent-length:10\n\nbody"},
       0.0,
       nullptr},
      {"split field", {"HTTP/1.0 200 OK\r\nConTent-Len", "gth:\t 6 \r\n\r\nbody"}, 0.0, nullptr},
      {"exactly as announced",
       {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhel", "lo"},
       1.0,
       "hello"},
      {"more than announced", {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nhello"}, 1.0, "hello"},
      {"empty body of length 0", {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}, 1.0, ""},
      {"no number", {"HTTP/1.0 200 OK\r\nContent-Length: many\r\n\r\nhello"}, 1.0, "hello"},
      {"other field", {"HTTP/1.0 200 OK\r\nX-Content-Length: 99\r\n\r\nhello"}, 1.0, "hello"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = folder_.at(c.name);
    ASSERT_TRUE(make_folders(dir));
    write_file(dir + "/save.dat", "old contents");
    RawHttpServer server(c.chunks, Ending::kClose);
    const Download d = download(dir, "127.0.0.1", "/save.dat", server.port(), "save.dat");
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"save.dat"});
    EXPECT_EQ(read_file(dir + "/save.dat"), c.saved != nullptr ? c.saved : "old contents");
  }
}

// A header dripped a byte at a time must still have arrived whole within the read wait of the
// connection's start: each byte does not start the wait again.
TEST_F(HttpDownloadTest, DrippedHeaderFailsAfterTheReadWait) {
  write_file(folder_.at("save.dat"), "old contents");
  std::vector<std::string> chunks;
  for (const char c : std::string("HTTP/1.0 200 OK\r\n\r\n")) chunks.push_back(std::string(1, c));
  chunks.push_back("body");
  // The header's last byte comes after 18 pauses of 2 s.
  RawHttpServer server(chunks, Ending::kClose, 2000);
  const double wait_seconds = kHttpReadWaitMs / 1000.0;
  const Download d = download(folder_.path(), "127.0.0.1", "/save.dat", server.port(), "save.dat",
                              static_cast<int>(kHttpReadWaitMs * 2));
  EXPECT_EQ(d.result, 0.0) << "after " << d.seconds << " s";
  EXPECT_GE(d.seconds, wait_seconds - 0.5);
  EXPECT_LT(d.seconds, wait_seconds + 3);
  EXPECT_EQ(entries(folder_.path()), std::vector<std::string>{"save.dat"});
  EXPECT_EQ(read_file(folder_.at("save.dat")), "old contents");
}

// A server that stops sending mid-body: the download gives up after the read wait, not
// sooner and not never. The one test that waits the real bound.
TEST_F(HttpDownloadTest, StalledServerEndsTheDownloadAfterTheReadWait) {
  write_file(folder_.at("save.dat"), "old contents");
  RawHttpServer server({"HTTP/1.0 200 OK\r\n\r\n", "first half"}, Ending::kStall);
  const double wait_seconds = kHttpReadWaitMs / 1000.0;
  const Download d = download(folder_.path(), "127.0.0.1", "/save.dat", server.port(), "save.dat",
                              static_cast<int>(kHttpReadWaitMs * 2));
  EXPECT_EQ(d.result, 0.0) << "after " << d.seconds << " s";
  EXPECT_GE(d.seconds, wait_seconds - 0.5);
  EXPECT_EQ(entries(folder_.path()), std::vector<std::string>{"save.dat"});
  EXPECT_EQ(read_file(folder_.at("save.dat")), "old contents");
}

// A listener that accepts nothing and whose accept backlog is full: a connect to it waits for
// the system's SYN retries (minutes). The download gives up when its bound for connecting and
// the header runs out, here a short one (the product's is kHttpHeaderWaitMs), the old file kept.
TEST_F(HttpDownloadTest, ConnectIntoAFullBacklogEndsAtTheBound) {
  write_file(folder_.at("save.dat"), "old contents");
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  // Connects that complete fill the backlog; the first that does not shows it full.
  std::vector<int> fillers;
  bool full = false;
  for (int i = 0; i < 16 && !full; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    fillers.push_back(fd);
    connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    pollfd entry = {fd, POLLOUT, 0};
    full = poll(&entry, 1, 300) == 0;
  }
  ASSERT_TRUE(full);
  const uint16_t port = ntohs(address.sin_port);
  const std::string folder = folder_.path();
  const http_test::ChildRun run = http_test::run_bounded(
      [&] {
        if (chdir(folder.c_str()) != 0) return 2;
        return http_get_file_within("127.0.0.1", "/save.dat", port, "save.dat", 1000);
      },
      kBoundMs);
  for (const int fd : fillers) close(fd);
  close(listener);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_GE(run.seconds, 0.9);
  EXPECT_LT(run.seconds, 5.0);
  EXPECT_EQ(entries(folder_.path()), std::vector<std::string>{"save.dat"});
  EXPECT_EQ(read_file(folder_.at("save.dat")), "old contents");
}

// The header may take 64 KiB, its last line feed included; a header that has not ended by
// then fails the download there, even while the server keeps sending header lines.
TEST_F(HttpDownloadTest, HeaderEndsWithin64KiB) {
  const std::string status = "HTTP/1.0 200 OK\r\n";
  // A header line of exactly the given size.
  auto line = [](size_t size) { return "X-Pad: " + std::string(size - 9, 'p') + "\r\n"; };
  const size_t filler = 65536 - status.size() - 2;
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    Ending ending;
    double result;
  };
  const Case cases[] = {
      {"65536 bytes", {status + line(filler) + "\r\nbody"}, Ending::kClose, 1.0},
      {"65537 bytes", {status + line(filler + 1) + "\r\nbody"}, Ending::kClose, 0.0},
      {"endless header lines", {status, line(1000)}, Ending::kEndless, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = folder_.at(c.name);
    ASSERT_TRUE(make_folders(dir));
    write_file(dir + "/save.dat", "old contents");
    RawHttpServer server(c.chunks, c.ending, 0);
    const Download d = download(dir, "127.0.0.1", "/save.dat", server.port(), "save.dat", 10000);
    EXPECT_EQ(d.result, c.result) << "after " << d.seconds << " s";
    EXPECT_EQ(entries(dir), std::vector<std::string>{"save.dat"});
    EXPECT_EQ(read_file(dir + "/save.dat"), c.result == 1.0 ? "body" : "old contents");
  }
}

TEST_F(HttpDownloadTest, SendsTheRequestExactly) {
  RawHttpServer server({"HTTP/1.0 200 OK\r\n\r\nok"}, Ending::kClose);
  // A '%' in the path must arrive as it is.
  const Download d =
      download(folder_.path(), "localhost", "/files/level%201.dat?a=b", server.port(), "level");
  EXPECT_EQ(d.result, 1.0);
  EXPECT_EQ(server.request(),
            "GET /files/level%201.dat?a=b HTTP/1.0\r\nHost:localhost\r\nAccept: */*\r\n"
            "User-Agent: Zintara game\r\n\r\n");
}

// Host and path share 4032 characters of the 4096-byte request buffer; one more refuses the
// download before anything is sent.
TEST_F(HttpDownloadTest, RequestMustFitItsBuffer) {
  const std::string host = "127.0.0.1";
  for (size_t length : {size_t{4032}, size_t{4033}}) {
    SCOPED_TRACE(length);
    const std::string dir = folder_.at(std::to_string(length));
    ASSERT_TRUE(make_folders(dir));
    const std::string path = "/" + std::string(length - host.size() - 1, 'p');
    RawHttpServer server({"HTTP/1.0 200 OK\r\n\r\nfits"}, Ending::kClose);
    const Download d = download(dir, host, path, server.port(), "out");
    if (length == 4032) {
      EXPECT_EQ(d.result, 1.0);
      EXPECT_EQ(server.request().size(), 4095u);
      EXPECT_EQ(read_file(dir + "/out"), "fits");
    } else {
      EXPECT_EQ(d.result, 0.0);
      EXPECT_FALSE(server.connected());
      EXPECT_EQ(entries(dir), std::vector<std::string>{});
    }
  }
}

// A target that cannot be written is reported; the answer is still read to its end, but the
// result is 0.0 since nothing was saved.
TEST_F(HttpDownloadTest, UnwritableTargetIsReported) {
  ASSERT_TRUE(make_folders(folder_.at("a folder")));
  for (const std::string file : {"no-folder/out.dat", "a folder"}) {
    SCOPED_TRACE(file);
    RawHttpServer server({"HTTP/1.0 200 OK\r\n\r\n", "body"}, Ending::kClose);
    const Download d = download(folder_.path(), "127.0.0.1", "/", server.port(), file);
    EXPECT_EQ(d.result, 0.0);
    EXPECT_NE(d.out.find("can't write to file: " + file + "\n"), std::string::npos) << d.out;
    EXPECT_EQ(server.request().substr(0, 6), "GET / ");
  }
  EXPECT_EQ(entries(folder_.path()), std::vector<std::string>{"a folder"});
  EXPECT_EQ(entries(folder_.at("a folder")), std::vector<std::string>{});
}

// A FIFO at the target's name (no reader on it) does not hold the download up: as a save onto
// it would, the body replaces it with a regular file.
TEST_F(HttpDownloadTest, FifoTargetIsReplacedWithoutWaiting) {
  const std::string dir = folder_.path();
  ASSERT_EQ(mkfifo((dir + "/pipe.dat").c_str(), 0640), 0);
  RawHttpServer server({"HTTP/1.0 200 OK\r\n\r\nnew body"}, Ending::kClose);
  const Download d = download(dir, "127.0.0.1", "/", server.port(), "pipe.dat", 10000);
  EXPECT_EQ(d.result, 1.0) << "after " << d.seconds << " s";
  EXPECT_EQ(entries(dir), std::vector<std::string>{"pipe.dat"});
  struct stat status;
  ASSERT_EQ(lstat((dir + "/pipe.dat").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(read_file(dir + "/pipe.dat"), "new body");
}

// The body replaces the file the name stands for: the one fopen_case finds in another letter
// case (keeping its mode), and the file behind a symbolic link (the link stays).
TEST_F(HttpDownloadTest, ReplacesTheFileTheNameStandsFor) {
  const std::string dir = folder_.path();
  write_file(dir + "/Level.DAT", "old level");
  ASSERT_EQ(chmod((dir + "/Level.DAT").c_str(), 0640), 0);
  write_file(dir + "/real.dat", "old real");
  ASSERT_EQ(symlink("real.dat", (dir + "/link.dat").c_str()), 0);

  struct Case {
    std::string name, body;
  };
  for (const Case& c : {Case{"level.dat", "new level"}, Case{"link.dat", "new real"}}) {
    SCOPED_TRACE(c.name);
    RawHttpServer server({"HTTP/1.0 200 OK\r\n\r\n" + c.body}, Ending::kClose);
    EXPECT_EQ(download(dir, "127.0.0.1", "/", server.port(), c.name).result, 1.0);
  }
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"Level.DAT", "link.dat", "real.dat"}));
  EXPECT_EQ(read_file(dir + "/Level.DAT"), "new level");
  EXPECT_EQ(read_file(dir + "/real.dat"), "new real");
  struct stat status;
  ASSERT_EQ(stat((dir + "/Level.DAT").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  ASSERT_EQ(lstat((dir + "/link.dat").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// A download killed part-way leaves its temporary file beside the target under a save's name;
// the next download of the target removes it once it is older than a minute.
TEST_F(HttpDownloadTest, NextDownloadRemovesWhatAKilledOneLeft) {
  const std::string dir = folder_.path();
  write_file(dir + "/save.dat", "old contents");
  RawHttpServer stalled({"HTTP/1.0 200 OK\r\n\r\n", "first half"}, Ending::kStall);
  EXPECT_EQ(download(dir, "127.0.0.1", "/", stalled.port(), "save.dat", 1000).result, -1);
  const std::vector<std::string> left = entries(dir);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(std::regex_match(left[0], std::regex(R"(\.save\.dat\.zt-[A-Za-z0-9]{6})")))
      << left[0];
  const timespec then = {std::time(nullptr) - 120, 0};
  const timespec times[2] = {then, then};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/" + left[0]).c_str(), times, 0), 0);

  RawHttpServer server({"HTTP/1.0 200 OK\r\n\r\nnew contents"}, Ending::kClose);
  EXPECT_EQ(download(dir, "127.0.0.1", "/", server.port(), "save.dat").result, 1.0);
  EXPECT_EQ(entries(dir), std::vector<std::string>{"save.dat"});
  EXPECT_EQ(read_file(dir + "/save.dat"), "new contents");
}

// The download starts and ends the layer around itself: alone it leaves the layer shut down;
// beside a running game the game's sockets stay open until the game's own shutdown.
TEST_F(HttpDownloadTest, LeavesTheLayerAsItFoundIt) {
  RawHttpServer first({"HTTP/1.0 200 OK\r\n\r\none"}, Ending::kClose);
  RawHttpServer second({"HTTP/1.0 200 OK\r\n\r\ntwo"}, Ending::kClose);
  const std::string dir = folder_.path();
  const http_test::ChildRun run = http_test::run_bounded(
      [&] {
        if (chdir(dir.c_str()) != 0) return 10;
        if (http_get_file("127.0.0.1", "/", first.port(), "one") != 1) return 11;
        if (nlOpen(0, NL_UNRELIABLE) != NL_INVALID || nlGetError() != NL_NO_NETWORK) return 12;
        // A game's start of the layer and its socket.
        if (!nlInit() || !nlSelectNetwork(NL_IP)) return 13;
        const NLsocket game_socket = nlOpen(0, NL_UNRELIABLE);
        NLaddress before, after;
        if (game_socket == NL_INVALID || !nlGetLocalAddr(game_socket, &before)) return 14;
        if (http_get_file("127.0.0.1", "/", second.port(), "two") != 1) return 15;
        if (!nlGetLocalAddr(game_socket, &after) ||
            std::memcmp(before.addr, after.addr, sizeof before.addr) != 0) {
          return 16;
        }
        nlShutdown();
        if (nlGetLocalAddr(game_socket, &after)) return 17;
        return 0;
      },
      kBoundMs);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir + "/one"), "one");
  EXPECT_EQ(read_file(dir + "/two"), "two");
}

}  // namespace
