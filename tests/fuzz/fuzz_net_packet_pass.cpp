// Fuzzes one pass of the network thread's packet handling on a host: datagrams as they arrive
// (checked, queued), then delivery, relaying, requests, joins, leaves and answers. The game
// must never crash or touch memory out of bounds, and its lists and queues must stay
// consistent and within their bounds.
//
// Input: a sequence of datagrams, each as one byte choosing the arrival socket (own socket or
// one of three connections), two bytes of length (big-endian, cut to what a read can give)
// and the bytes. Writes go to socket ids that are not open, so they fail at once.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/net/net_lists.h"
#include "runtime/net/net_pass.h"

namespace {

// Ids that are never handed out by the layer (it counts up from 1).
constexpr NLsocket kOwnSocket = 2000000000;
constexpr NLsocket kSelfConnection = 2000000001;
constexpr NLsocket kConnections[] = {kSelfConnection, 2000000002, 2000000003};

NetGame* game = nullptr;
NetConnections connections;

void add(NetPlayerList* list, int32_t id, uint8_t hidden, const char* name, NLsocket socket) {
  NetPlayer* player = net_new_player(id, hidden, name, kNetNameSize);
  if (player == nullptr) std::abort();
  player->socket = socket;
  net_player_append(list, player);
}

// The host of the fuzzed pass: two own players (one hidden), one waiting for its join answer,
// and players registered on each connection.
void set_up_game() {
  game->next_id = 110;
  game->listen_socket = 1999999999;
  game->socket = kOwnSocket;
  game->is_host = 1;
  add(&game->local_players, 101, 0, "alice", -1);
  add(&game->local_players, 102, 1, "", -1);
  add(&game->local_players, kNetJoinSent, 0, "late", -1);
  add(&game->registered_players, 101, 0, "alice", kSelfConnection);
  add(&game->registered_players, 102, 1, "", kSelfConnection);
  add(&game->registered_players, 103, 0, "rex", kConnections[1]);
  add(&game->registered_players, 104, 0, "sam", kConnections[2]);
}

void check_queue(const NetQueue& queue, int32_t bound) {
  int32_t count = 0;
  const NetQueueNode* previous = nullptr;
  for (const NetQueueNode* node = queue.head; node != nullptr; node = node->next) {
    if (node->previous != previous) std::abort();
    previous = node;
    ++count;
  }
  if (previous != queue.tail || count != queue.count || count > bound) std::abort();
}

void check_players(const NetPlayerList& list) {
  int32_t count = 0;
  const NetPlayer* previous = nullptr;
  for (const NetPlayer* player = list.head; player != nullptr; player = player->next) {
    if (player->previous != previous) std::abort();
    if (std::memchr(player->name, 0, sizeof player->name) == nullptr) std::abort();
    check_queue(player->messages, kNetMaxQueuedMessages);
    previous = player;
    ++count;
  }
  if (previous != list.tail || count != list.count || count > kNetMaxRegisteredPlayers) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game = create_net_game();
  if (game == nullptr) std::abort();
  connections.group = NL_INVALID;
  connections.count = 3;
  for (int i = 0; i < 3; ++i) connections.list[i].socket = kConnections[i];
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_up_game();
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t choice = data[at] % 4;
    size_t length = (static_cast<size_t>(data[at + 1]) << 8) | data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    if (length > static_cast<size_t>(kNetReadSize)) length = kNetReadSize;
    NetQueueNode* node = net_new_node();
    if (node == nullptr) std::abort();
    std::memcpy(node->packet, data + at, length);
    at += length;
    const NLsocket arrival = choice == 0 ? kOwnSocket : kConnections[choice - 1];
    if (net_queue_datagram(game, node, static_cast<int32_t>(length), arrival) !=
        NetDatagram::kPacket) {
      delete node;
    }
  }
  net_handle_incoming(game, &connections);

  if (game->incoming.count != 0 || game->incoming.head != nullptr) std::abort();
  check_queue(game->replies, kNetMaxReplies);
  check_players(game->local_players);
  check_players(game->registered_players);
  for (const NetPlayer* p = game->registered_players.head; p != nullptr; p = p->next) {
    if (p->socket != kConnections[0] && p->socket != kConnections[1] &&
        p->socket != kConnections[2]) {
      std::abort();
    }
  }

  net_queue_clear(&game->replies);
  net_players_clear(&game->local_players);
  net_players_clear(&game->registered_players);
  return 0;
}
