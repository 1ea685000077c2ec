// The web download: the request, the blocking transfer with its bounded waits, the result.
#include "runtime/net/http_download.h"

#include <poll.h>

#include <cstdio>

#include "runtime/core/monotonic_clock.h"
#include "runtime/core/number.h"
#include "runtime/net/hawknl.h"
#include "runtime/net/hawknl_sockets.h"
#include "runtime/net/http_body.h"
#include "runtime/net/http_target.h"

namespace {

constexpr char kRequestFormat[] =
    "GET %s HTTP/1.0\r\nHost:%s\r\nAccept: */*\r\nUser-Agent: Zintara game\r\n\r\n";

// How reading the answer ended.
enum class HttpEnd : uint8_t {
  // The server closed the connection.
  kClosed,
  // A read failed otherwise.
  kBroken,
  // No data came for kHttpReadWaitMs, or the header had not ended kHttpHeaderWaitMs after the
  // connection.
  kStalled,
  // The header went on past kHttpHeaderLimit bytes.
  kHeaderTooLong,
};

// Waits until the socket has data, an end or an error to report, up to timeout_ms.
bool wait_readable(NLsocket socket, int32_t timeout_ms) {
  NlSocketRecord* record = nl_acquire(socket);
  // An id that is gone is left to the read to report.
  if (record == nullptr) return true;
  const bool ready = nl_wait(record, POLLIN, timeout_ms);
  nl_release(record);
  return ready;
}

// Writes all of the request, continuing partial sends.
bool write_request(NLsocket socket, const char* request, int32_t length) {
  int32_t sent = 0;
  while (sent < length) {
    const NLint done = nlWrite(socket, request + sent, length - sent);
    if (done < 0) return false;
    sent += done;
  }
  return true;
}

// Reads the answer into buffer, read by read, until it ends; hands every read to body. The
// header must have ended by header_deadline (ms of the monotonic clock).
HttpEnd read_answer(NLsocket socket, uint8_t* buffer, HttpBodyWriter* body,
                    int64_t header_deadline) {
  for (;;) {
    int64_t wait = kHttpReadWaitMs;
    if (!body->header_ended()) {
      const int64_t left = header_deadline - monotonic_ms();
      if (left <= 0) return HttpEnd::kStalled;
      if (left < wait) wait = left;
    }
    if (!wait_readable(socket, static_cast<int32_t>(wait))) return HttpEnd::kStalled;
    const NLint got = nlRead(socket, buffer, kHttpReadSize);
    if (got < 0) return nlGetError() == NL_MESSAGE_END ? HttpEnd::kClosed : HttpEnd::kBroken;
    // A read of nothing is repeated.
    if (got > 0) body->Take(buffer, static_cast<size_t>(got));
    if (body->header_too_long()) return HttpEnd::kHeaderTooLong;
  }
}

// Everything after the connection: the file, the request, the answer and the result. The header
// must have ended by header_deadline (ms of the monotonic clock).
int32_t transfer(NLsocket socket, char* buffer, int32_t request_length, const char* file_name,
                 int64_t header_deadline) {
  // A download that fails leaves the target as it was: the replacement's file goes with it.
  FileReplacement target;
  std::FILE* file = http_target_begin(&target, file_name);
  if (file == nullptr) std::printf("can't write to file: %s\n", file_name);
  if (!write_request(socket, buffer, request_length)) return 0;
  HttpBodyWriter body(file);
  const HttpEnd end =
      read_answer(socket, reinterpret_cast<uint8_t*>(buffer), &body, header_deadline);
  if (file == nullptr || end != HttpEnd::kClosed || !body.header_ended() || !body.written() ||
      !body.body_complete()) {
    return 0;
  }
  return target.Commit(true) ? 1 : 0;
}

}  // namespace

int32_t http_get_file(const char* host, const char* path, int32_t port, const char* file_name) {
  return http_get_file_within(host, path, port, file_name, kHttpHeaderWaitMs);
}

int32_t http_get_file_within(const char* host, const char* path, int32_t port,
                             const char* file_name, int32_t header_wait_ms) {
  char buffer[kHttpBufferSize];
  const int request_length = std::snprintf(buffer, sizeof buffer, kRequestFormat, path, host);
  if (request_length < 0 || request_length >= kHttpBufferSize) return 0;
  if (!nlInit()) return 0;
  // A running network game has selected the network already; that selection serves here too.
  nlSelectNetwork(NL_IP);
  nlEnable(NL_SOCKET_STATS);
  nlEnable(NL_BLOCKING_IO);
  int32_t result = 0;
  NLsocket socket = NL_INVALID;
  NLaddress address;
  const int64_t header_deadline = monotonic_ms() + header_wait_ms;
  if (nlGetAddrFromName(host, &address) &&
      nlSetAddrPort(&address, static_cast<NLushort>(static_cast<uint32_t>(port)))) {
    socket = nlOpen(0, NL_RELIABLE);
    const int64_t left = header_deadline - monotonic_ms();
    if (socket != NL_INVALID && left > 0 &&
        nl_connect_within(socket, &address, static_cast<int>(left))) {
      result = transfer(socket, buffer, request_length, file_name, header_deadline);
    }
  }
  nlClose(socket);
  nlShutdown();
  return result;
}

double cmd_web_download(const RtString& host, const RtString& path, double port,
                        const RtString& file_name) {
  return truth(http_get_file(host.CStr(), path.CStr(), to_int32(port), file_name.CStr()) != 0);
}
