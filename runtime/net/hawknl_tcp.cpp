// TCP sockets of our HawkNL layer: accepting and connecting. A blocking connect waits for the
// outcome, without limit or up to the caller's bound (any failure is NL_SYSTEM_ERROR); a
// non-blocking one returns at once and later reads and writes report NL_CON_PENDING until it
// completes, NL_CON_REFUSED when it failed.
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "runtime/net/hawknl.h"
#include "runtime/net/hawknl_sockets.h"

NLsocket nl_tcp_accept(NlSocketRecord* listener) {
  for (;;) {
    const int fd = accept4(listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return nl_register_connection(fd, NL_RELIABLE, listener->blocking);
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      if (listener->blocking && nl_wait(listener, POLLIN, -1)) continue;
      nl_set_error(NL_NO_PENDING);
      return NL_INVALID;
    }
    nl_fail_system(error);
    return NL_INVALID;
  }
}

NLboolean nl_tcp_connect(NlSocketRecord* record, const sockaddr_in& target, int wait_ms) {
  NlLink link = NlLink::kConnected;
  if (connect(record->fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    if (errno != EINPROGRESS) {
      nl_fail_system(errno);
      return NL_FALSE;
    }
    if (!record->blocking) {
      link = NlLink::kPending;
    } else {
      int error = wait_ms < 0 ? ECONNREFUSED : ETIMEDOUT;
      if (nl_wait(record, POLLOUT, wait_ms)) {
        socklen_t size = sizeof error;
        getsockopt(record->fd, SOL_SOCKET, SO_ERROR, &error, &size);
      }
      if (error != 0) {
        nl_fail_system(error);
        return NL_FALSE;
      }
    }
  }
  nl_lock();
  record->link = link;
  nl_unlock();
  return NL_TRUE;
}
