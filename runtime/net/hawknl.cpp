// Our HawkNL layer: start and shutdown, the network selection and the options. The socket
// table and the error code are in hawknl_table.cpp, the groups in hawknl_group.cpp; the last
// shutdown empties both.
#include "runtime/net/hawknl.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>

#include "runtime/net/hawknl_sockets.h"

namespace {

// Guarded by the table's lock (nl_lock).
int32_t start_count = 0;
// Set only by nlSelectNetwork; cleared by the first nlInit and by the last nlShutdown.
// nl_network_ready reads it.
bool network_selected = false;
// Every nlInit turns this off and nlEnable(NL_BLOCKING_IO) turns it on; nothing else changes it.
bool blocking_default = false;
// Recorded by nlEnable and not read in this file.
bool socket_stats = false;
bool big_endian_data = true;
// Loopback until the first nlInit replaces it with the looked-up address.
in_addr host_address = {htonl(INADDR_LOOPBACK)};

// The first IPv4 address of this machine's host name, else 127.0.0.1.
in_addr look_up_host_address() {
  // Stays loopback when gethostname or getaddrinfo fails, or when no AF_INET entry is returned.
  in_addr found = {htonl(INADDR_LOOPBACK)};
  char name[256] = {};
  // The buffer is zeroed and one byte is held back, so the name stays terminated even if
  // gethostname truncates it.
  if (gethostname(name, sizeof name - 1) != 0) return found;
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &list) != 0) return found;
  for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
      found = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
      break;
    }
  }
  freeaddrinfo(list);
  return found;
}

}  // namespace

bool nl_network_ready() {
  nl_lock();
  const bool ready = network_selected;
  nl_unlock();
  if (!ready) nl_set_error(NL_NO_NETWORK);
  return ready;
}

in_addr nl_host_address() {
  nl_lock();
  const in_addr address = host_address;
  nl_unlock();
  return address;
}

bool nl_blocking_default() {
  nl_lock();
  const bool blocking = blocking_default;
  nl_unlock();
  return blocking;
}

NLboolean nlInit() {
  nl_lock();
  const bool first = start_count == 0;
  ++start_count;
  blocking_default = false;
  nl_unlock();
  // The lookup runs outside nl_lock, so a slow resolver does not block other callers of the table.
  if (first) {
    const in_addr found = look_up_host_address();
    nl_lock();
    host_address = found;
    network_selected = false;
    nl_unlock();
  }
  nl_set_error(NL_NO_ERROR);
  return NL_TRUE;
}

void nlShutdown() {
  nl_lock();
  // The start_count > 0 test makes an unmatched nlShutdown a no-op instead of driving the count
  // negative.
  const bool last = start_count > 0 && --start_count == 0;
  if (last) network_selected = false;
  nl_unlock();
  if (!last) return;
  // Sockets and groups are emptied after the lock is released, and only by the shutdown that ends
  // the last start.
  nl_close_all_sockets();
  nl_destroy_groups();
}

NLboolean nlSelectNetwork(NLenum network) {
  nl_lock();
  NLenum error = NL_NO_ERROR;
  // The checks run in this order: not started, a driver other than NL_IP, then already selected.
  if (start_count == 0) {
    error = NL_NO_NETWORK;
  } else if (network != NL_IP) {
    error = NL_INVALID_ENUM;
  } else if (network_selected) {
    error = NL_SELECT_NET_ERROR;
  } else {
    network_selected = true;
  }
  nl_unlock();
  if (error == NL_NO_ERROR) return NL_TRUE;
  nl_set_error(error);
  return NL_FALSE;
}

NLboolean nlEnable(NLenum name) {
  nl_lock();
  bool known = true;
  switch (name) {
    case NL_BLOCKING_IO: blocking_default = true; break;
    case NL_SOCKET_STATS: socket_stats = true; break;
    case NL_BIG_ENDIAN_DATA: big_endian_data = true; break;
    case NL_LITTLE_ENDIAN_DATA: big_endian_data = false; break;
    // An unknown name leaves every option unchanged.
    default: known = false;
  }
  nl_unlock();
  if (known) return NL_TRUE;
  nl_set_error(NL_INVALID_ENUM);
  return NL_FALSE;
}
