// The network game object: creation, the thread stop, the packet writer and the release.
#include "runtime/net/net_game.h"

#include <time.h>

#include <cstring>
#include <new>

NetGame* net_game = nullptr;

namespace {

void write_int32(uint8_t* at, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t read_int32(const uint8_t* at) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

void free_queue(NetQueue& queue) {
  NetQueueNode* node = queue.head;
  while (node != nullptr) {
    NetQueueNode* next = node->next;
    delete node;
    node = next;
  }
  queue = NetQueue{nullptr, nullptr, 0};
}

void free_players(NetPlayerList& list) {
  NetPlayer* player = list.head;
  while (player != nullptr) {
    NetPlayer* next = player->next;
    free_queue(player->messages);
    delete player;
    player = next;
  }
  list = NetPlayerList{nullptr, nullptr, 0};
}

}  // namespace

NetGame* create_net_game() {
  NetGame* game = new (std::nothrow) NetGame();
  if (game == nullptr) return nullptr;
  game->next_id = 101;
  game->own_id = -1;
  game->listen_socket = NL_INVALID;
  game->socket = NL_INVALID;
  game->stop_requested = 1;
  game->thread_running = 0;
  htMutexInit(&game->mutex);
  return game;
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

void net_build_header(uint8_t* buffer, uint8_t type, int32_t length, int32_t destination,
                      int32_t sender) {
  std::memcpy(buffer + NET_TAG, "ZTRN", 4);
  buffer[NET_TYPE] = type;
  write_int32(buffer + NET_LENGTH, length);
  write_int32(buffer + NET_DESTINATION, destination);
  write_int32(buffer + NET_SENDER, sender);
}

int32_t net_write_packet(NLsocket socket, uint8_t* buffer) {
  std::memcpy(buffer + NET_TAG, "ZTRN", 4);
  const int32_t length = read_int32(buffer + NET_LENGTH);
  if (length < 0 || length > kNetMaxPayload) return 0;
  const int32_t total = length + kNetPacketOverhead;
  int32_t written = 0;
  while (written < total) {
    const NLint sent = nlWrite(socket, buffer + written, total - written);
    if (sent == NL_INVALID) return 0;
    written += sent;
  }
  return 1;
}

void free_net_game(NetGame* game) {
  if (game == nullptr) return;
  free_queue(game->replies);
  free_queue(game->incoming);
  free_players(game->registered_players);
  free_players(game->local_players);
  delete game;
}
