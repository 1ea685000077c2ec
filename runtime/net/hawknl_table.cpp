// Our HawkNL layer's socket table: its records and their users, the per-thread error code,
// close, and the wait of blocking sockets. The start, the shutdown and the options are in
// hawknl.cpp, which empties the table at the last shutdown.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <new>

#include "runtime/net/hawknl.h"
#include "runtime/net/hawknl_sockets.h"

namespace {

// Guards the table, the records' changing fields and the layer's start count and options; the
// network thread, handshake threads and the main thread all use them.
pthread_mutex_t table_lock = PTHREAD_MUTEX_INITIALIZER;
NlSocketRecord** records = nullptr;
int32_t record_count = 0;
int32_t record_capacity = 0;
// Ids count up from 1 and are never handed out twice in one process.
NLsocket next_socket_id = 1;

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

namespace {

NLsocket register_record(int fd, NLenum type, NlLink link, bool blocking) {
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
  record->blocking = blocking;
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

NLsocket nl_register_socket(int fd, NLenum type, bool blocking) {
  return register_record(fd, type, NlLink::kNone, blocking);
}

NLsocket nl_register_connection(int fd, NLenum type, bool blocking) {
  return register_record(fd, type, NlLink::kConnected, blocking);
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

void nl_close_all_sockets() {
  nl_lock();
  NlSocketRecord** closing =
      new (std::nothrow) NlSocketRecord*[static_cast<size_t>(record_count) + 1];
  int32_t closing_count = 0;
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
  nl_unlock();
  for (int32_t i = 0; i < closing_count; ++i) finish(closing[i]);
  delete[] closing;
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
