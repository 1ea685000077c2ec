// Socket groups of our HawkNL layer and their polling (poll(), so no descriptor limit of
// select applies). Group ids count up from NL_FIRST_GROUP and are never reused; at most
// NL_MAX_GROUPS exist at a time, each with up to NL_MAX_GROUP_SOCKETS sockets.
#include <errno.h>
#include <poll.h>
#include <pthread.h>

#include <new>

#include "runtime/net/hawknl.h"
#include "runtime/net/hawknl_sockets.h"

namespace {

// A table slot. sockets is a heap array owned by the slot, with count entries in use out of
// capacity allocated.
struct Group {
  // NL_INVALID for a free slot.
  NLint id;
  NLsocket* sockets;
  int32_t count;
  int32_t capacity;
};

pthread_mutex_t group_lock = PTHREAD_MUTEX_INITIALIZER;
// Slots are found by matching ids; a group's id is not its slot index.
Group groups[NL_MAX_GROUPS] = {};
// Zero-initialisation would give every slot id 0 rather than NL_INVALID. prepare_groups marks each
// slot free before any lookup.
bool groups_ready = false;
// Only ever grows; nl_destroy_groups does not reset it.
NLint next_group_id = NL_FIRST_GROUP;

// The group's slot, or null. Called with group_lock held.
Group* find_group(NLint id) {
  // Before any group has been created, no id matches.
  if (!groups_ready) return nullptr;
  for (Group& group : groups) {
    if (group.id == id && id != NL_INVALID) return &group;
  }
  return nullptr;
}

void prepare_groups() {
  if (groups_ready) return;
  for (Group& group : groups) group = Group{NL_INVALID, nullptr, 0, 0};
  groups_ready = true;
}

// NL_ERROR_STATUS asks for POLLPRI; poll reports POLLERR and POLLHUP whether or not they were
// requested.
short events_of(NLenum name) {
  switch (name) {
    case NL_READ_STATUS: return POLLIN;
    case NL_WRITE_STATUS: return POLLOUT;
    default: return POLLPRI;
  }
}

// Whether the poll result counts as ready for the status.
bool ready_for(NLenum name, short revents) {
  switch (name) {
    // An error or hang-up counts as readable, so the following nlRead reports it.
    case NL_READ_STATUS: return (revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    case NL_WRITE_STATUS: return (revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
    default: return (revents & (POLLPRI | POLLERR)) != 0;
  }
}

}  // namespace

// Prepares the slots first so that every one is valid before freeing; ids keep counting up after
// this.
void nl_destroy_groups() {
  pthread_mutex_lock(&group_lock);
  prepare_groups();
  for (Group& group : groups) {
    delete[] group.sockets;
    group = Group{NL_INVALID, nullptr, 0, 0};
  }
  pthread_mutex_unlock(&group_lock);
}

NLint nlGroupCreate() {
  pthread_mutex_lock(&group_lock);
  prepare_groups();
  NLint id = NL_INVALID;
  for (Group& group : groups) {
    // A full table, or ids counted up to INT32_MAX, leaves id as NL_INVALID, which gives
    // NL_OUT_OF_GROUPS.
    if (group.id == NL_INVALID && next_group_id != INT32_MAX) {
      id = next_group_id++;
      group = Group{id, nullptr, 0, 0};
      break;
    }
  }
  pthread_mutex_unlock(&group_lock);
  if (id == NL_INVALID) nl_set_error(NL_OUT_OF_GROUPS);
  return id;
}

NLboolean nlGroupAddSocket(NLint group_id, NLsocket socket) {
  // Only checks that the socket is open now; it is released at once, and a later close surfaces in
  // nlPollGroup as EBADF.
  NlSocketRecord* record = nl_acquire(socket);
  if (record == nullptr) return NL_FALSE;
  nl_release(record);
  pthread_mutex_lock(&group_lock);
  Group* group = find_group(group_id);
  NLenum error = NL_NO_ERROR;
  if (group == nullptr) {
    error = NL_INVALID_GROUP;
  } else if (group->count >= NL_MAX_GROUP_SOCKETS) {
    error = NL_OUT_OF_GROUP_SOCKETS;
  } else if (group->count == group->capacity) {
    // Capacity grows 16, 32, 64 and so on. The 17th add grows 16 to 32. The NL_MAX_GROUP_SOCKETS
    // test above caps the count.
    const int32_t grown = group->capacity == 0 ? 16 : group->capacity * 2;
    NLsocket* fresh = new (std::nothrow) NLsocket[static_cast<size_t>(grown)];
    if (fresh == nullptr) {
      error = NL_OUT_OF_MEMORY;
    } else {
      for (int32_t i = 0; i < group->count; ++i) fresh[i] = group->sockets[i];
      delete[] group->sockets;
      group->sockets = fresh;
      group->capacity = grown;
    }
  }
  // Appends only on success; after an allocation failure the old array and count stay as they
  // were.
  if (error == NL_NO_ERROR) group->sockets[group->count++] = socket;
  pthread_mutex_unlock(&group_lock);
  if (error == NL_NO_ERROR) return NL_TRUE;
  nl_set_error(error);
  return NL_FALSE;
}

NLboolean nlGroupDeleteSocket(NLint group_id, NLsocket socket) {
  pthread_mutex_lock(&group_lock);
  Group* group = find_group(group_id);
  // The error defaults to not found for an existing group and is cleared only when a match is
  // removed.
  NLenum error = group == nullptr ? NL_INVALID_GROUP : NL_SOCKET_NOT_FOUND;
  if (group != nullptr) {
    for (int32_t i = 0; i < group->count; ++i) {
      if (group->sockets[i] != socket) continue;
      // Shifts later entries down to keep the order; only the first match is removed, since
      // duplicates can be added.
      for (int32_t j = i + 1; j < group->count; ++j) group->sockets[j - 1] = group->sockets[j];
      --group->count;
      error = NL_NO_ERROR;
      break;
    }
  }
  pthread_mutex_unlock(&group_lock);
  if (error == NL_NO_ERROR) return NL_TRUE;
  nl_set_error(error);
  return NL_FALSE;
}

NLint nlPollGroup(NLint group_id, NLenum name, NLsocket* sockets, NLint number, NLint timeout) {
  // The status name is validated before the group is looked up.
  if (name != NL_READ_STATUS && name != NL_WRITE_STATUS && name != NL_ERROR_STATUS) {
    nl_set_error(NL_INVALID_ENUM);
    return NL_INVALID;
  }
  pthread_mutex_lock(&group_lock);
  Group* group = find_group(group_id);
  const int32_t count = group != nullptr ? group->count : 0;
  // The members are copied under group_lock and polled after it is released, so other group calls
  // are not blocked for the whole timeout.
  NLsocket* members = count > 0 ? new (std::nothrow) NLsocket[static_cast<size_t>(count)] : nullptr;
  if (members != nullptr) {
    for (int32_t i = 0; i < count; ++i) members[i] = group->sockets[i];
  }
  pthread_mutex_unlock(&group_lock);
  if (group == nullptr) {
    nl_set_error(NL_INVALID_GROUP);
    return NL_INVALID;
  }
  // A null sockets argument gives 0 with NL_NULL_POINTER.
  if (sockets == nullptr) {
    delete[] members;
    nl_set_error(NL_NULL_POINTER);
    return 0;
  }
  // An empty group returns at once without waiting for the timeout; members is null in that case.
  if (count == 0) return 0;
  NlSocketRecord** taken = new (std::nothrow) NlSocketRecord*[static_cast<size_t>(count)];
  pollfd* entries = new (std::nothrow) pollfd[static_cast<size_t>(count)];
  NLint result = NL_INVALID;
  int32_t held = 0;
  if (members == nullptr || taken == nullptr || entries == nullptr) {
    nl_set_error(NL_OUT_OF_MEMORY);
  } else {
    // held counts the acquired records, and only those are released at the end.
    for (; held < count; ++held) {
      taken[held] = nl_acquire(members[held]);
      if (taken[held] == nullptr) break;
      entries[held] = pollfd{taken[held]->fd, events_of(name), 0};
    }
    if (held < count) {
      // A socket closed while still in the group, as select's EBADF.
      nl_fail_system(EBADF);
    } else {
      // Any negative timeout becomes -1, which waits without limit.
      const int polled = poll(entries, static_cast<nfds_t>(count), timeout < 0 ? -1 : timeout);
      // EINTR is not an error: polled stays negative, both loops are skipped, and the result is 0.
      if (polled < 0 && errno != EINTR) {
        nl_fail_system(errno);
      } else {
        int32_t ready = 0;
        // A first pass only counts, so the buffer size is checked before anything is written into
        // sockets.
        for (int32_t i = 0; polled > 0 && i < count; ++i) {
          if (ready_for(name, entries[i].revents)) ++ready;
        }
        // With 3 sockets ready and number 2, the result is -1 with NL_BUFFER_SIZE, and sockets is
        // left untouched.
        if (ready > number) {
          nl_set_error(NL_BUFFER_SIZE);
        } else {
          int32_t filled = 0;
          for (int32_t i = 0; polled > 0 && i < count; ++i) {
            if (ready_for(name, entries[i].revents)) sockets[filled++] = members[i];
          }
          result = ready;
        }
      }
    }
  }
  // Records stay held across the wait, so their descriptors remain open while poll runs.
  for (int32_t i = 0; i < held; ++i) nl_release(taken[i]);
  delete[] entries;
  delete[] taken;
  delete[] members;
  return result;
}
