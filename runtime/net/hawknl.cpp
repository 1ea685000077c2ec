// Our HawkNL layer: start and shutdown, the socket table, close, write and the error code.
#include "runtime/net/hawknl.h"

#include <errno.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "runtime/net/hawknl_sockets.h"

namespace {

// Guards the table and the start count; the network thread and the main thread both use them.
pthread_mutex_t table_lock = PTHREAD_MUTEX_INITIALIZER;
NlSocketRecord* records = nullptr;
int32_t record_count = 0;
int32_t record_capacity = 0;
// Ids count up from 1 and are never handed out twice in one process.
NLsocket next_socket_id = 1;
int32_t start_count = 0;

thread_local NLenum thread_error = NL_NO_ERROR;

// Index of the open id, or -1. Called with table_lock held.
int32_t find_index(NLsocket socket) {
  for (int32_t i = 0; i < record_count; ++i) {
    if (records[i].id == socket) return i;
  }
  return -1;
}

// Removes the record at index and closes its descriptor. Called with table_lock held.
void close_at(int32_t index) {
  const int fd = records[index].fd;
  records[index] = records[record_count - 1];
  --record_count;
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

NLenum error_of_errno(int error) {
  switch (error) {
    case ENETRESET:
    case EHOSTUNREACH:
    case ECONNABORTED:
    case ECONNRESET:
    case ENETUNREACH:
    case ETIMEDOUT:
      return NL_SOCK_DISCONNECT;
    default:
      return NL_SYSTEM_ERROR;
  }
}

}  // namespace

void nl_set_error(NLenum error) { thread_error = error; }

NLenum nlGetError() { return thread_error; }

NLsocket nl_register_socket(int fd, NLenum type) {
  pthread_mutex_lock(&table_lock);
  if (record_count == record_capacity || next_socket_id == INT32_MAX) {
    const int64_t grown = static_cast<int64_t>(record_capacity) + 64;
    NlSocketRecord* fresh = next_socket_id == INT32_MAX
                                ? nullptr
                                : new (std::nothrow) NlSocketRecord[static_cast<size_t>(grown)];
    if (fresh == nullptr) {
      pthread_mutex_unlock(&table_lock);
      close(fd);
      nl_set_error(NL_SYSTEM_ERROR);
      return NL_INVALID;
    }
    for (int32_t i = 0; i < record_count; ++i) fresh[i] = records[i];
    delete[] records;
    records = fresh;
    record_capacity = static_cast<int32_t>(grown);
  }
  const NLsocket id = next_socket_id++;
  records[record_count++] = NlSocketRecord{id, fd, type};
  pthread_mutex_unlock(&table_lock);
  return id;
}

bool nl_find_socket(NLsocket socket, NlSocketRecord* out) {
  pthread_mutex_lock(&table_lock);
  const int32_t index = find_index(socket);
  if (index >= 0) *out = records[index];
  pthread_mutex_unlock(&table_lock);
  return index >= 0;
}

NLboolean nlInit() {
  pthread_mutex_lock(&table_lock);
  ++start_count;
  pthread_mutex_unlock(&table_lock);
  nl_set_error(NL_NO_ERROR);
  return NL_TRUE;
}

void nlShutdown() {
  pthread_mutex_lock(&table_lock);
  if (start_count > 0 && --start_count == 0) {
    while (record_count > 0) close_at(record_count - 1);
  }
  pthread_mutex_unlock(&table_lock);
}

NLboolean nlClose(NLsocket socket) {
  pthread_mutex_lock(&table_lock);
  const int32_t index = find_index(socket);
  if (index < 0) {
    pthread_mutex_unlock(&table_lock);
    nl_set_error(NL_INVALID_SOCKET);
    return NL_FALSE;
  }
  close_at(index);
  pthread_mutex_unlock(&table_lock);
  return NL_TRUE;
}

NLint nlWrite(NLsocket socket, const void* buffer, NLint nbytes) {
  if (buffer == nullptr) {
    nl_set_error(NL_NULL_POINTER);
    return NL_INVALID;
  }
  NlSocketRecord record;
  if (!nl_find_socket(socket, &record)) {
    nl_set_error(NL_INVALID_SOCKET);
    return NL_INVALID;
  }
  if (nbytes < 0 || nbytes > NL_MAX_PACKET_LENGTH) {
    nl_set_error(NL_PACKET_SIZE);
    return NL_INVALID;
  }
  const ssize_t sent = send(record.fd, buffer, static_cast<size_t>(nbytes), MSG_NOSIGNAL);
  if (sent >= 0) return static_cast<NLint>(sent);
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  nl_set_error(error_of_errno(errno));
  return NL_INVALID;
}
