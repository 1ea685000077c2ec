// Our HawkNL layer: start and shutdown, the network selection and options, the per-thread
// error code, the socket table with its records, close and the wait of blocking sockets.
#include "runtime/net/hawknl.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "runtime/net/hawknl_sockets.h"

namespace {

// Guards the table, the records' changing fields, the start count and the options; the
// network thread, handshake threads and the main thread all use them.
pthread_mutex_t table_lock = PTHREAD_MUTEX_INITIALIZER;
NlSocketRecord** records = nullptr;
int32_t record_count = 0;
int32_t record_capacity = 0;
// Ids count up from 1 and are never handed out twice in one process.
NLsocket next_socket_id = 1;
int32_t start_count = 0;
bool network_selected = false;
bool blocking_default = false;
bool socket_stats = false;
bool big_endian_data = true;
in_addr host_address = {htonl(INADDR_LOOPBACK)};

// Slice of a blocking wait after which a closed socket is noticed.
constexpr int kWaitSliceMs = 100;

thread_local NLenum thread_error = NL_NO_ERROR;
thread_local NLint thread_system_error = 0;

// Index of the open id, or -1. Called with table_lock held.
int32_t find_index(NLsocket socket) {
  for (int32_t i = 0; i < record_count; ++i) {
    if (records[i]->id == socket) return i;
  }
  return -1;
}

// Closes the descriptor the way the library closes each type.
void close_descriptor(const NlSocketRecord* record) {
  if (record->type == NL_RELIABLE) {
    const linger wait = {1, 10};
    setsockopt(record->fd, SOL_SOCKET, SO_LINGER, &wait, sizeof wait);
  }
  close(record->fd);
}

// Drops one user; the last one frees the record. Called with table_lock held; returns the
// record to close outside the lock, or null.
NlSocketRecord* drop_user(NlSocketRecord* record) {
  --record->users;
  return record->users == 0 ? record : nullptr;
}

void finish(NlSocketRecord* record) {
  if (record == nullptr) return;
  close_descriptor(record);
  delete record;
}

// Takes the record at index out of the table and wakes whoever waits on its descriptor.
// Called with table_lock held; returns the record to finish outside the lock, or null.
NlSocketRecord* take_out(int32_t index) {
  NlSocketRecord* record = records[index];
  records[index] = records[record_count - 1];
  --record_count;
  record->open = false;
  shutdown(record->fd, record->type == NL_RELIABLE ? SHUT_RD : SHUT_RDWR);
  return drop_user(record);
}

// The first IPv4 address of this machine's host name, else 127.0.0.1.
in_addr look_up_host_address() {
  in_addr found = {htonl(INADDR_LOOPBACK)};
  char name[256] = {};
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

void nl_lock() { pthread_mutex_lock(&table_lock); }
void nl_unlock() { pthread_mutex_unlock(&table_lock); }

void nl_set_error(NLenum error) { thread_error = error; }

void nl_set_system_error(int error) {
  thread_system_error = error;
  switch (error) {
    case ENETRESET:
    case EHOSTUNREACH:
    case ECONNABORTED:
    case ECONNRESET:
    case ENETUNREACH:
    case ETIMEDOUT: thread_error = NL_SOCK_DISCONNECT; break;
    default: thread_error = NL_SYSTEM_ERROR;
  }
}

void nl_fail_system(int error) {
  thread_system_error = error;
  thread_error = NL_SYSTEM_ERROR;
}

NLenum nlGetError() { return thread_error; }

NLint nlGetSystemError() { return thread_system_error; }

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

namespace {

NLsocket register_record(int fd, NLenum type, NlLink link, int blocking) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    nl_fail_system(errno);
    close(fd);
    return NL_INVALID;
  }
  NlSocketRecord* record = new (std::nothrow) NlSocketRecord();
  nl_lock();
  if (record != nullptr && record_count == record_capacity && next_socket_id != INT32_MAX) {
    const int64_t grown = static_cast<int64_t>(record_capacity) + 64;
    NlSocketRecord** fresh = new (std::nothrow) NlSocketRecord*[static_cast<size_t>(grown)];
    if (fresh != nullptr) {
      for (int32_t i = 0; i < record_count; ++i) fresh[i] = records[i];
      delete[] records;
      records = fresh;
      record_capacity = static_cast<int32_t>(grown);
    }
  }
  if (record == nullptr || record_count == record_capacity || next_socket_id == INT32_MAX) {
    nl_unlock();
    delete record;
    close(fd);
    nl_set_error(NL_OUT_OF_MEMORY);
    return NL_INVALID;
  }
  record->id = next_socket_id++;
  record->fd = fd;
  record->type = type;
  record->blocking = blocking < 0 ? blocking_default : blocking != 0;
  record->listening = false;
  record->link = link;
  record->open = true;
  record->users = 1;
  records[record_count++] = record;
  const NLsocket id = record->id;
  nl_unlock();
  return id;
}

}  // namespace

NLsocket nl_register_socket(int fd, NLenum type) {
  return register_record(fd, type, NlLink::kNone, -1);
}

NLsocket nl_register_connection(int fd, NLenum type, bool blocking) {
  return register_record(fd, type, NlLink::kConnected, blocking ? 1 : 0);
}

NlSocketRecord* nl_acquire(NLsocket socket) {
  nl_lock();
  const int32_t index = find_index(socket);
  NlSocketRecord* record = index >= 0 ? records[index] : nullptr;
  if (record != nullptr) ++record->users;
  nl_unlock();
  if (record == nullptr) nl_set_error(NL_INVALID_SOCKET);
  return record;
}

void nl_release(NlSocketRecord* record) {
  nl_lock();
  NlSocketRecord* last = drop_user(record);
  nl_unlock();
  finish(last);
}

bool nl_is_open(const NlSocketRecord* record) { return record->open; }

bool nl_wait(NlSocketRecord* record, short events, int timeout_ms) {
  int left = timeout_ms;
  for (;;) {
    nl_lock();
    const bool open = record->open;
    nl_unlock();
    if (!open) return false;
    const int slice = left < 0 || left > kWaitSliceMs ? kWaitSliceMs : left;
    pollfd entry = {record->fd, events, 0};
    const int ready = poll(&entry, 1, slice);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
    if (left >= 0) {
      left -= slice;
      if (left <= 0) return false;
    }
  }
}

NLboolean nlInit() {
  nl_lock();
  const bool first = start_count == 0;
  ++start_count;
  blocking_default = false;
  nl_unlock();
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
  const bool last = start_count > 0 && --start_count == 0;
  NlSocketRecord** closing = nullptr;
  int32_t closing_count = 0;
  if (last) {
    network_selected = false;
    closing = new (std::nothrow) NlSocketRecord*[static_cast<size_t>(record_count) + 1];
    while (record_count > 0) {
      NlSocketRecord* done = take_out(record_count - 1);
      if (done == nullptr) continue;
      if (closing != nullptr) {
        closing[closing_count++] = done;
      } else {
        // No room to defer: close under the lock (nothing else waits on a record with no user).
        finish(done);
      }
    }
  }
  nl_unlock();
  for (int32_t i = 0; i < closing_count; ++i) finish(closing[i]);
  delete[] closing;
  if (last) nl_destroy_groups();
}

NLboolean nlSelectNetwork(NLenum network) {
  nl_lock();
  NLenum error = NL_NO_ERROR;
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
    default: known = false;
  }
  nl_unlock();
  if (known) return NL_TRUE;
  nl_set_error(NL_INVALID_ENUM);
  return NL_FALSE;
}

NLboolean nlClose(NLsocket socket) {
  nl_lock();
  const int32_t index = find_index(socket);
  NlSocketRecord* done = index >= 0 ? take_out(index) : nullptr;
  nl_unlock();
  if (index < 0) {
    nl_set_error(NL_INVALID_SOCKET);
    return NL_FALSE;
  }
  finish(done);
  return NL_TRUE;
}
