// The socket table of our HawkNL layer, shared by the files of runtime/net/ only (and test
// set-ups that wrap a descriptor of their own): the calls that make sockets register the
// operating-system socket here and get its id back.
//
// A record is taken with nl_acquire and given back with nl_release. nlClose takes the id out of
// the table at once, but the descriptor is closed only when the last user gives the record back,
// so that another thread in the middle of a call never works on a reused descriptor.
// Descriptors are always non-blocking; a blocking socket waits in poll() instead.
#pragma once

#include <netinet/in.h>

#include "runtime/net/hawknl.h"

// Where a socket's connection stands.
enum class NlLink : uint8_t {
  kNone,
  // Handshake (UDP) or connect (TCP) under way.
  kPending,
  kConnected,
  // The handshake timed out or failed, or the TCP connect was refused.
  kRefused,
};

// One open socket. id, fd and type never change; the other fields are read and written with
// the table lock held (nl_lock / nl_unlock).
struct NlSocketRecord {
  NLsocket id;
  int fd;
  NLenum type;
  bool blocking;
  bool listening;
  NlLink link;
  // False once nlClose or nlShutdown has taken the id out of the table.
  bool open;
  // Users holding the record (nl_acquire); the table itself counts as one while the id is open.
  int32_t users;
};

// Registers an open descriptor of the given type, makes it non-blocking and gives the record
// the blocking flag; returns its new id, or NL_INVALID (the descriptor is then closed, the
// error set) when the table cannot hold it.
NLsocket nl_register_socket(int fd, NLenum type, bool blocking);
// The same for an accepted connection: connected, with the listener's blocking flag.
NLsocket nl_register_connection(int fd, NLenum type, bool blocking);
// The record of an open id with one more user; null with NL_INVALID_SOCKET when not open.
NlSocketRecord* nl_acquire(NLsocket socket);
// Gives a record back; the last user closes the descriptor of a closed socket.
void nl_release(NlSocketRecord* record);
// Whether the record's id is still open (the table lock must be held).
bool nl_is_open(const NlSocketRecord* record);

void nl_lock();
void nl_unlock();

// Sets the calling thread's error code; returns the value given for short failure roads.
void nl_set_error(NLenum error);
// Sets NL_SOCK_DISCONNECT or NL_SYSTEM_ERROR for the errno value of a failed read or write,
// as the library maps them, and keeps the value for nlGetSystemError.
void nl_set_system_error(int error);
// Sets NL_SYSTEM_ERROR whatever the errno value (failures the library reports as such).
void nl_fail_system(int error);
// Whether a network is selected; otherwise sets NL_NO_NETWORK.
bool nl_network_ready();
// This machine's address as found by the first nlInit (network order).
in_addr nl_host_address();

// Waits until the descriptor is ready for the events or the time (ms, negative: no limit)
// runs out; true when ready. Ends early, false, when the record's id is closed.
bool nl_wait(NlSocketRecord* record, short events, int timeout_ms);

// The UDP and TCP halves of the calls, used by the public calls once the record is taken.
NLsocket nl_udp_accept(NlSocketRecord* listener);
NLboolean nl_udp_connect(NlSocketRecord* record, const sockaddr_in& target);
NLsocket nl_tcp_accept(NlSocketRecord* listener);
NLboolean nl_tcp_connect(NlSocketRecord* record, const sockaddr_in& target, int wait_ms);

// nlConnect whose blocking TCP connect waits at most wait_ms (negative: no limit) for the
// outcome; past it the connect fails with NL_SYSTEM_ERROR (ETIMEDOUT). UDP connects as nlConnect.
NLboolean nl_connect_within(NLsocket socket, const NLaddress* address, int wait_ms);

// Groups: destroys every group (at the last nlShutdown).
void nl_destroy_groups();
// Closes every socket of the table (the last shutdown).
void nl_close_all_sockets();
// Whether new sockets block (NL_BLOCKING_IO enabled since the start).
bool nl_blocking_default();
