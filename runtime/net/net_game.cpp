// The network game object: creation and release, the thread's start and stop, the reset, the
// packet writer and the wait for a new local player's id.
#include "runtime/net/net_game.h"

#include <poll.h>

#include <new>

#include "runtime/core/monotonic_clock.h"
#include "runtime/net/hawknl_sockets.h"
#include "runtime/net/net_lists.h"

NetGame* net_game = nullptr;

namespace {

// The network library's network type and the connection type the game records.
constexpr int32_t kNetworkType = 3;
constexpr int32_t kConnectionType = 17;

void close_socket(NLsocket* socket) {
  if (*socket == NL_INVALID) return;
  nlClose(*socket);
  *socket = NL_INVALID;
}

}  // namespace

NetGame* create_net_game() {
  NetGame* game = new (std::nothrow) NetGame();
  if (game == nullptr) return nullptr;
  game->next_id = kNetFirstPlayerId;
  game->own_id = -1;
  game->listen_socket = NL_INVALID;
  game->socket = NL_INVALID;
  game->stop_requested = 1;
  game->thread_running = 0;
  if (htMutexInit(&game->mutex) != 0) {
    delete game;
    return nullptr;
  }
  return game;
}

void free_net_game(NetGame* game) {
  if (game == nullptr) return;
  net_queue_clear(&game->replies);
  net_queue_clear(&game->incoming);
  net_players_clear(&game->registered_players);
  net_players_clear(&game->local_players);
  delete game;
}

void net_stop_thread() {
  NetGame* game = net_game;
  if (game == nullptr) return;
  htMutexLock(&game->mutex);
  game->stop_requested = 1;
  htMutexUnlock(&game->mutex);
  for (;;) {
    htMutexLock(&game->mutex);
    const uint8_t running = game->thread_running;
    htMutexUnlock(&game->mutex);
    if (running == 0) break;
    const timespec pause = {0, 50};
    nanosleep(&pause, nullptr);
  }
}

void net_reset_game() {
  NetGame* game = net_game;
  if (game == nullptr) return;
  close_socket(&game->listen_socket);
  close_socket(&game->socket);
  htMutexLock(&game->mutex);
  net_players_clear(&game->local_players);
  net_players_clear(&game->registered_players);
  htMutexUnlock(&game->mutex);
  game->network_type = kNetworkType;
  game->connection_type = kConnectionType;
  game->next_id = kNetFirstPlayerId;
  game->own_id = -1;
  nlShutdown();
  if (nlInit()) nlSelectNetwork(NL_IP);
}

bool net_start_thread(NetGame* game) {
  // The flags are set before the thread exists, so that a stop requested at once is never
  // undone and never waits for a thread that was not started.
  htMutexLock(&game->mutex);
  game->stop_requested = 0;
  game->thread_running = 1;
  htMutexUnlock(&game->mutex);
  if (htThreadCreate(net_thread_main, game, NL_FALSE) != reinterpret_cast<HThreadID>(-1)) {
    return true;
  }
  htMutexLock(&game->mutex);
  game->stop_requested = 1;
  game->thread_running = 0;
  htMutexUnlock(&game->mutex);
  return false;
}

namespace {

// Waits until the socket takes a write, up to timeout_ms; true when it does.
bool wait_writable(NLsocket socket, int64_t timeout_ms) {
  NlSocketRecord* record = nl_acquire(socket);
  // An id that is gone is left to the next write to report.
  if (record == nullptr) return true;
  const bool ready = nl_wait(record, POLLOUT, static_cast<int>(timeout_ms));
  nl_release(record);
  return ready;
}

}  // namespace

NetWrite net_send_packet(NLsocket socket, uint8_t* buffer, int32_t wait_ms) {
  net_store_tag(buffer);
  const int32_t length = net_length(buffer);
  if (length < 0 || length > kNetMaxPayload) return NetWrite::kFailed;
  const int32_t total = length + kNetPacketOverhead;
  int32_t written = 0;
  // Set by the first write that makes no progress.
  int64_t give_up_at = -1;
  // Whether the last wait found the socket writable: a write that still makes no progress then
  // is tried again a millisecond later, not at once.
  bool found_writable = false;
  while (written < total) {
    const NLint sent = nlWrite(socket, buffer + written, total - written);
    if (sent == NL_INVALID) return NetWrite::kFailed;
    if (sent > 0) {
      written += sent;
      found_writable = false;
      continue;
    }
    const int64_t now = monotonic_ms();
    if (give_up_at < 0) give_up_at = now + wait_ms;
    if (now >= give_up_at) return NetWrite::kStalled;
    if (found_writable) htThreadSleep(1);
    found_writable = wait_writable(socket, give_up_at - now);
  }
  return NetWrite::kWritten;
}

int32_t net_write_packet(NLsocket socket, uint8_t* buffer) {
  return net_send_packet(socket, buffer, kNetWriteWaitMs) == NetWrite::kWritten ? 1 : 0;
}

NLsocket net_game_socket(NetGame* game) {
  htMutexLock(&game->mutex);
  const NLsocket socket = game->socket;
  htMutexUnlock(&game->mutex);
  return socket;
}

int32_t net_add_local_player(NetGame* game, const char* name, uint8_t hidden) {
  NetPlayer* player = net_new_player(kNetWaitingToJoin, hidden, name, kNetNameSize);
  if (player == nullptr) return -1;
  htMutexLock(&game->mutex);
  net_player_append(&game->local_players, player);
  htMutexUnlock(&game->mutex);
  for (int32_t poll = 0; poll < kNetPollCount; ++poll) {
    htMutexLock(&game->mutex);
    const int32_t id = game->local_players.tail != nullptr ? game->local_players.tail->id : -1;
    htMutexUnlock(&game->mutex);
    if (id >= 0) return id;
    htThreadSleep(kNetPollSleepMs);
  }
  htMutexLock(&game->mutex);
  if (game->local_players.tail != nullptr) game->local_players.tail->id = kNetToDelete;
  htMutexUnlock(&game->mutex);
  return -1;
}
