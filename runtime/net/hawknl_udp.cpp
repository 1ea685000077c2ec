// The library's connection emulation for UDP sockets, both sides of the handshake:
//   client -> listening port: "HawkNL request connection." and a NUL (27 bytes), sent once;
//   listening socket -> client: the new port big-endian, "HawkNL connection OK." and a NUL
//   (24 bytes); the new socket -> client: one zero-length datagram;
//   client -> new port, once connected: one zero-length datagram.
#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "runtime/core/monotonic_clock.h"
#include "runtime/net/hawknl.h"
#include "runtime/net/hawknl_sockets.h"

namespace {

const char kRequestText[] = "HawkNL request connection.";
const char kReplyText[] = "HawkNL connection OK.";
// The request with its NUL.
constexpr int32_t kRequestSize = sizeof kRequestText;
// The port and the reply text with its NUL.
constexpr int32_t kReplySize = 2 + sizeof kReplyText;
static_assert(kRequestSize == 27 && kReplySize == 24, "handshake sizes of the library");
// The listener reads into a buffer of this size.
constexpr int32_t kListenBufferSize = 256;
// How long a client waits for the reply.
constexpr int64_t kHandshakeLimitMs = 5000;
// Longest single wait of the client between two looks at the time limit.
constexpr int kHandshakePollMs = 50;

// Errors of a recvfrom on an unconnected socket that say nothing about the socket itself (an
// ICMP report about an earlier send): the datagram is gone, the socket is fine.
bool transient_receive_error(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNREFUSED ||
         error == EHOSTUNREACH || error == ENETUNREACH || error == EHOSTDOWN || error == ECONNRESET;
}

void set_link(NlSocketRecord* record, NlLink link) {
  nl_lock();
  record->link = link;
  nl_unlock();
}

// Result of waiting for the reply.
enum class Handshake { kConnected, kRefused, kSystemError };

// Waits for the listener's reply until the time limit, then connects the socket to the port it
// names at the reply's source address and sends the zero-length datagram.
Handshake await_reply(NlSocketRecord* record, int64_t deadline) {
  uint8_t buffer[kListenBufferSize];
  for (;;) {
    const int64_t left = deadline - monotonic_ms();
    if (left <= 0) return Handshake::kRefused;
    if (!nl_wait(record, POLLIN,
                 left < kHandshakePollMs ? static_cast<int>(left) : kHandshakePollMs)) {
      nl_lock();
      const bool open = nl_is_open(record);
      nl_unlock();
      if (!open) return Handshake::kRefused;
      continue;
    }
    sockaddr_in from = {};
    socklen_t size = sizeof from;
    const ssize_t got = recvfrom(record->fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &size);
    if (got < 0) {
      if (transient_receive_error(errno)) continue;
      return Handshake::kRefused;
    }
    if (got < kReplySize || from.sin_family != AF_INET ||
        std::memcmp(buffer + 2, kReplyText, sizeof kReplyText) != 0) {
      continue;
    }
    sockaddr_in peer = from;
    peer.sin_port = htons(static_cast<uint16_t>((buffer[0] << 8) | buffer[1]));
    if (connect(record->fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
      nl_fail_system(errno);
      return Handshake::kSystemError;
    }
    send(record->fd, buffer, 0, MSG_NOSIGNAL | MSG_DONTWAIT);
    return Handshake::kConnected;
  }
}

struct PendingConnect {
  NlSocketRecord* record;
  int64_t deadline;
};

// The handshake of a non-blocking socket, in a detached thread that holds the record.
void* handshake_thread(void* argument) {
  PendingConnect* pending = static_cast<PendingConnect*>(argument);
  NlSocketRecord* record = pending->record;
  const Handshake result = await_reply(record, pending->deadline);
  delete pending;
  set_link(record, result == Handshake::kConnected ? NlLink::kConnected : NlLink::kRefused);
  nl_release(record);
  return nullptr;
}

}  // namespace

NLsocket nl_udp_accept(NlSocketRecord* listener) {
  uint8_t buffer[kListenBufferSize];
  sockaddr_in from = {};
  ssize_t got = -1;
  for (;;) {
    socklen_t size = sizeof from;
    got = recvfrom(listener->fd, buffer, sizeof buffer, MSG_DONTWAIT,
                   reinterpret_cast<sockaddr*>(&from), &size);
    if (got >= 0) break;
    const int error = errno;
    if (error == EINTR) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && listener->blocking &&
        nl_wait(listener, POLLIN, -1)) {
      continue;
    }
    if (transient_receive_error(error)) {
      nl_set_error(NL_NO_PENDING);
    } else {
      nl_fail_system(error);
    }
    return NL_INVALID;
  }
  if (got < kRequestSize || from.sin_family != AF_INET ||
      std::memcmp(buffer, kRequestText, kRequestSize - 1) != 0) {
    nl_set_error(NL_NO_PENDING);
    return NL_INVALID;
  }

  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in own = {};
  own.sin_family = AF_INET;
  own.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t own_size = sizeof own;
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&own), &own_size) != 0) {
    nl_fail_system(errno);
    if (fd >= 0) close(fd);
    return NL_INVALID;
  }
  // A requester that cannot be answered is dropped like any stray datagram.
  const uint16_t port = ntohs(own.sin_port);
  uint8_t reply[kReplySize];
  reply[0] = static_cast<uint8_t>(port >> 8);
  reply[1] = static_cast<uint8_t>(port);
  std::memcpy(reply + 2, kReplyText, sizeof kReplyText);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
      sendto(listener->fd, reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT,
             reinterpret_cast<const sockaddr*>(&from), sizeof from) != kReplySize ||
      send(fd, reply, 0, MSG_NOSIGNAL | MSG_DONTWAIT) != 0) {
    close(fd);
    nl_set_error(NL_NO_PENDING);
    return NL_INVALID;
  }
  return nl_register_connection(fd, NL_UNRELIABLE, listener->blocking);
}

NLboolean nl_udp_connect(NlSocketRecord* record, const sockaddr_in& target) {
  if (sendto(record->fd, kRequestText, kRequestSize, MSG_NOSIGNAL | MSG_DONTWAIT,
             reinterpret_cast<const sockaddr*>(&target), sizeof target) != kRequestSize) {
    nl_fail_system(errno);
    return NL_FALSE;
  }
  const int64_t deadline = monotonic_ms() + kHandshakeLimitMs;
  nl_lock();
  record->link = NlLink::kPending;
  const bool blocking = record->blocking;
  nl_unlock();
  if (blocking) {
    const Handshake result = await_reply(record, deadline);
    set_link(record, result == Handshake::kConnected ? NlLink::kConnected : NlLink::kRefused);
    if (result == Handshake::kRefused) nl_set_error(NL_CON_REFUSED);
    return result == Handshake::kConnected ? NL_TRUE : NL_FALSE;
  }

  // The thread holds a user of its own on the record.
  nl_lock();
  ++record->users;
  nl_unlock();
  PendingConnect* pending = new (std::nothrow) PendingConnect{record, deadline};
  pthread_t thread;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  const bool started =
      pending != nullptr && pthread_create(&thread, &attributes, handshake_thread, pending) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) {
    delete pending;
    set_link(record, NlLink::kRefused);
    nl_release(record);
    nl_set_error(NL_SYSTEM_ERROR);
    return NL_FALSE;
  }
  return NL_TRUE;
}
