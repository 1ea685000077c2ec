// Our HawkNL layer's socket calls: open, listen, accept, connect, read and write, for UDP
// (with the connection emulation of hawknl_udp.cpp) and TCP (hawknl_tcp.cpp).
#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "runtime/net/hawknl.h"
#include "runtime/net/hawknl_sockets.h"

namespace {

// Whether reads and writes may go ahead; otherwise sets NL_CON_PENDING or NL_CON_REFUSED. A
// TCP connect under way is checked for completion first.
bool link_usable(NlSocketRecord* record) {
  // The link is read under the table lock because the UDP handshake thread and other callers may
  // change it at the same time.
  nl_lock();
  NlLink link = record->link;
  nl_unlock();
  // Only a pending TCP connect is settled here; a pending UDP link is settled by the handshake in
  // hawknl_udp.cpp.
  if (link == NlLink::kPending && record->type == NL_RELIABLE) {
    pollfd entry = {record->fd, POLLOUT, 0};
    // A zero timeout makes this a check, not a wait. Writable means the connect has ended, and
    // SO_ERROR tells how: 0 gives kConnected, ECONNREFUSED gives kRefused.
    if (poll(&entry, 1, 0) > 0) {
      int error = 0;
      socklen_t size = sizeof error;
      getsockopt(record->fd, SOL_SOCKET, SO_ERROR, &error, &size);
      link = error == 0 ? NlLink::kConnected : NlLink::kRefused;
      nl_lock();
      record->link = link;
      nl_unlock();
    }
  }
  if (link == NlLink::kPending) {
    nl_set_error(NL_CON_PENDING);
    return false;
  }
  if (link == NlLink::kRefused) {
    nl_set_error(NL_CON_REFUSED);
    return false;
  }
  return true;
}

// Runs one non-blocking transfer (recv or send) until it gives a result: its byte count, 0
// when it would wait on a non-blocking socket, or -1 with the error set. A blocking socket waits
// for the events in between.
template <typename Transfer>
NLint transfer(NlSocketRecord* record, short events, Transfer attempt) {
  // EINTR retries at once. On EAGAIN a non-blocking socket returns 0, and a blocking one waits in
  // nl_wait and tries again. nl_wait returning false (the id was closed meanwhile) ends the call
  // with NL_INVALID_SOCKET.
  for (;;) {
    const ssize_t done = attempt();
    if (done >= 0) return static_cast<NLint>(done);
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EAGAIN && error != EWOULDBLOCK) {
      nl_set_system_error(error);
      return NL_INVALID;
    }
    if (!record->blocking) return 0;
    if (!nl_wait(record, events, -1)) {
      nl_set_error(NL_INVALID_SOCKET);
      return NL_INVALID;
    }
  }
}

NLint read_socket(NlSocketRecord* record, void* buffer, NLint nbytes) {
  if (!link_usable(record)) return NL_INVALID;
  if (nbytes == 0 && record->type == NL_RELIABLE) {
    // An empty read looks like the end of the stream, as in the library.
    nl_set_error(NL_MESSAGE_END);
    return NL_INVALID;
  }
  // recv's 0 on a stream is the peer's orderly close.
  bool ended = false;
  const NLint got = transfer(record, POLLIN, [&] {
    const ssize_t n = recv(record->fd, buffer, static_cast<size_t>(nbytes), MSG_DONTWAIT);
    // The flag is reset on every attempt, so only the attempt that returns a result decides
    // whether the stream ended.
    ended = n == 0 && record->type == NL_RELIABLE;
    return n;
  });
  if (!ended) return got;
  nl_set_error(NL_MESSAGE_END);
  return NL_INVALID;
}

NLint write_socket(NlSocketRecord* record, const void* buffer, NLint nbytes) {
  if (!link_usable(record)) return NL_INVALID;
  return transfer(record, POLLOUT, [&] {
    // MSG_NOSIGNAL keeps a write to a closed peer from raising SIGPIPE; it fails with EPIPE
    // instead, which nl_set_system_error reports as NL_SYSTEM_ERROR.
    return send(record->fd, buffer, static_cast<size_t>(nbytes), MSG_NOSIGNAL | MSG_DONTWAIT);
  });
}

// Binds to every local interface; port 0 lets the system pick a free port.
bool bind_any(int fd, NLushort port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

NLsocket nlOpen(NLushort port, NLenum type) {
  if (!nl_network_ready()) return NL_INVALID;
  if (type != NL_UNRELIABLE && type != NL_RELIABLE) {
    nl_set_error(NL_INVALID_TYPE);
    return NL_INVALID;
  }
  const int kind = type == NL_UNRELIABLE ? SOCK_DGRAM : SOCK_STREAM;
  const int fd = socket(AF_INET, kind | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    nl_fail_system(errno);
    return NL_INVALID;
  }
  // A UDP socket is always bound (port 0 gives a free one) so it can receive the handshake. A TCP
  // socket is bound only for an explicit port; otherwise connect or nlListen gives it one.
  if ((type == NL_UNRELIABLE || port != 0) && !bind_any(fd, port)) {
    nl_fail_system(errno);
    close(fd);
    return NL_INVALID;
  }
  // On failure nl_register_socket has already closed fd and set the error.
  return nl_register_socket(fd, type, nl_blocking_default());
}

NLboolean nlListen(NLsocket socket) {
  NlSocketRecord* record = nl_acquire(socket);
  if (record == nullptr) return NL_FALSE;
  bool ok = true;
  if (record->type == NL_RELIABLE) {
    sockaddr_in own = {};
    socklen_t size = sizeof own;
    // A TCP socket opened with port 0 has no port yet, so it is bound to a free one before listen.
    // A UDP socket only gets the listening flag.
    getsockname(record->fd, reinterpret_cast<sockaddr*>(&own), &size);
    ok = (own.sin_port != 0 || bind_any(record->fd, 0)) && listen(record->fd, SOMAXCONN) == 0;
    if (!ok) nl_fail_system(errno);
  }
  if (ok) {
    nl_lock();
    record->listening = true;
    nl_unlock();
  }
  // If nlClose ran while the record was held, this last release closes the descriptor.
  nl_release(record);
  return ok ? NL_TRUE : NL_FALSE;
}

NLsocket nlAcceptConnection(NLsocket socket) {
  NlSocketRecord* record = nl_acquire(socket);
  if (record == nullptr) return NL_INVALID;
  nl_lock();
  const bool listening = record->listening;
  nl_unlock();
  NLsocket accepted = NL_INVALID;
  if (!listening) {
    nl_set_error(NL_NOT_LISTEN);
  } else if (record->type == NL_RELIABLE) {
    accepted = nl_tcp_accept(record);
  } else {
    accepted = nl_udp_accept(record);
  }
  nl_release(record);
  return accepted;
}

NLboolean nlConnect(NLsocket socket, const NLaddress* address) {
  // A wait of -1 lets a blocking TCP connect wait without limit.
  return nl_connect_within(socket, address, -1);
}

NLboolean nl_connect_within(NLsocket socket, const NLaddress* address, int wait_ms) {
  if (address == nullptr) {
    nl_set_error(NL_NULL_POINTER);
    return NL_FALSE;
  }
  NlSocketRecord* record = nl_acquire(socket);
  if (record == nullptr) return NL_FALSE;
  nl_lock();
  const NlLink link = record->link;
  nl_unlock();
  NLboolean result = NL_FALSE;
  // A connect is refused only while one is under way or done; kNone and kRefused both allow a new
  // attempt.
  if (link == NlLink::kConnected) {
    nl_set_error(NL_CONNECTED);
  } else if (link == NlLink::kPending) {
    nl_set_error(NL_CON_PENDING);
  } else {
    sockaddr_in target;
    // The NLaddress bytes are read as an IPv4 sockaddr_in.
    std::memcpy(&target, address->addr, sizeof target);
    result = record->type == NL_RELIABLE ? nl_tcp_connect(record, target, wait_ms)
                                         : nl_udp_connect(record, target);
  }
  nl_release(record);
  return result;
}

NLint nlRead(NLsocket socket, NLvoid* buffer, NLint nbytes) {
  if (buffer == nullptr) {
    nl_set_error(NL_NULL_POINTER);
    return NL_INVALID;
  }
  // A negative size is rejected here, before read_socket converts it to size_t.
  if (nbytes < 0) {
    nl_set_error(NL_BUFFER_SIZE);
    return NL_INVALID;
  }
  NlSocketRecord* record = nl_acquire(socket);
  if (record == nullptr) return NL_INVALID;
  const NLint result = read_socket(record, buffer, nbytes);
  nl_release(record);
  return result;
}

NLint nlWrite(NLsocket socket, const NLvoid* buffer, NLint nbytes) {
  if (buffer == nullptr) {
    nl_set_error(NL_NULL_POINTER);
    return NL_INVALID;
  }
  NlSocketRecord* record = nl_acquire(socket);
  if (record == nullptr) return NL_INVALID;
  NLint result = NL_INVALID;
  // Only UDP has an upper bound. Any non-negative TCP size goes to send, which may take only part
  // of it and returns the count it took.
  if (nbytes < 0 || (record->type == NL_UNRELIABLE && nbytes > NL_MAX_PACKET_LENGTH)) {
    nl_set_error(NL_PACKET_SIZE);
  } else {
    result = write_socket(record, buffer, nbytes);
  }
  nl_release(record);
  return result;
}
