// The network thread: its body and the first three steps of a pass (joins sent, the own
// socket read, the host's connections accepted and read). Steps 4 to 7 are in
// net_delivery.cpp, the dropping of a connection that both use in net_connections.cpp.
#include <poll.h>

#include <cstdio>
#include <cstring>

#include "runtime/core/byte_order.h"
#include "runtime/core/monotonic_clock.h"
#include "runtime/net/hawknl_sockets.h"
#include "runtime/net/net_lists.h"
#include "runtime/net/net_pass.h"

namespace {

// A join request for the player: its record from `socket` on.
void build_join_request(const NetPlayer& player, uint8_t* buffer) {
  net_build_header(buffer, kNetJoinRequest, kNetJoinPayloadSize, 0, 0);
  uint8_t* payload = buffer + kNetPayload;
  write_i32_le(payload + kNetJoinSocket, player.socket);
  write_i32_le(payload + kNetJoinId, player.id);
  payload[kNetJoinHidden] = player.hidden;
  std::memcpy(payload + kNetJoinName, player.name, kNetNameSize);
  payload[kNetJoinReserved] = player.reserved;
}

// Result of one read for the pass: a packet queued, a tagged datagram with a bad length, a
// short or untagged datagram, nothing (or a zero-length datagram), the peer gone, or another
// failure.
enum class Read { kQueued, kBadLength, kForeign, kNothing, kGone, kFailed };

// Reads one datagram from the socket into *spare (a node allocated when null) and queues it.
Read read_one(NetGame* game, NLsocket socket, NetQueueNode** spare) {
  if (*spare == nullptr) *spare = net_new_node();
  NetQueueNode* node = *spare;
  if (node == nullptr) return Read::kFailed;
  std::memset(node->packet, 0, sizeof node->packet);
  const NLint got = nlRead(socket, node->packet, kNetReadSize);
  if (got < 0) return net_peer_gone() ? Read::kGone : Read::kFailed;
  if (got == 0) return Read::kNothing;
  const NetDatagram kind = net_queue_datagram(game, node, got, socket);
  if (kind == NetDatagram::kPacket) {
    *spare = nullptr;
    return Read::kQueued;
  }
  return kind == NetDatagram::kForeign ? Read::kForeign : Read::kBadLength;
}

// Whether the connection may be taken for a stray: no registered player joined through it and
// it is not the host's own.
bool stray(NetGame* game, NLsocket connection, uint16_t own_port) {
  htMutexLock(&game->mutex);
  bool players = false;
  for (const NetPlayer* p = game->registered_players.head; p != nullptr && !players; p = p->next) {
    players = p->socket == connection;
  }
  htMutexUnlock(&game->mutex);
  return !players && (own_port == 0 || net_port_of(connection, false) != own_port);
}

// Drops the oldest stray connection; false when there is none.
bool make_room(NetGame* game, NetConnections* connections) {
  const uint16_t own_port = net_own_connection_port(game);
  for (int32_t i = 0; i < connections->count; ++i) {
    if (!stray(game, connections->list[i].socket, own_port)) continue;
    net_drop_connection(game, connections, connections->list[i].socket);
    return true;
  }
  return false;
}

// Drops the stray connections that have been silent for the limit. A connection that is no
// stray starts a new silence, so that it is looked at again only after another limit.
void reclaim_silent(NetGame* game, NetConnections* connections, int64_t now) {
  bool own_known = false;
  uint16_t own_port = 0;
  int32_t i = 0;
  while (i < connections->count) {
    if (now - connections->list[i].quiet_since_ms < kNetSilenceLimitMs) {
      ++i;
      continue;
    }
    if (!own_known) {
      own_port = net_own_connection_port(game);
      own_known = true;
    }
    if (stray(game, connections->list[i].socket, own_port)) {
      net_drop_connection(game, connections, connections->list[i].socket);
    } else {
      connections->list[i++].quiet_since_ms = now;
    }
  }
}

// Notes a datagram from the connection.
void heard_from(NetConnections* connections, NLsocket socket, int64_t now) {
  for (int32_t i = 0; i < connections->count; ++i) {
    if (connections->list[i].socket == socket) connections->list[i].quiet_since_ms = now;
  }
}

// Whether a datagram or a connection waits on the socket.
bool readable(NLsocket socket) {
  NlSocketRecord* record = nl_acquire(socket);
  if (record == nullptr) return false;
  pollfd waiting = {record->fd, POLLIN, 0};
  const bool ready = poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN) != 0;
  nl_release(record);
  return ready;
}

void close_game_sockets(NetGame* game) {
  net_queue_clear(&game->incoming);
  htMutexLock(&game->mutex);
  if (game->listen_socket != NL_INVALID) nlClose(game->listen_socket);
  if (game->socket != NL_INVALID) nlClose(game->socket);
  game->listen_socket = NL_INVALID;
  game->socket = NL_INVALID;
  htMutexUnlock(&game->mutex);
}

}  // namespace

NetDatagram net_queue_datagram(NetGame* game, NetQueueNode* node, int32_t size, NLsocket arrival) {
  const NetDatagram kind = net_check_datagram(node->packet, size);
  if (kind != NetDatagram::kPacket) return kind;
  node->arrival = arrival;
  net_queue_append(&game->incoming, node);
  return kind;
}

void net_send_join_requests(NetGame* game) {
  htMutexLock(&game->mutex);
  NetPlayer* player = game->local_players.head;
  while (player != nullptr) {
    NetPlayer* next = player->next;
    if (player->id == kNetToDelete) {
      net_player_delete(&game->local_players, player);
    } else if (player->id == kNetWaitingToJoin) {
      uint8_t packet[kNetPacketBufferSize] = {};
      build_join_request(*player, packet);
      // Only this thread deletes players, so the player outlives the unlocked write.
      htMutexUnlock(&game->mutex);
      const int32_t sent = net_write_packet(game->socket, packet);
      htMutexLock(&game->mutex);
      if (sent != 0 && player->id == kNetWaitingToJoin) player->id = kNetJoinSent;
      next = player->next;
    }
    player = next;
  }
  htMutexUnlock(&game->mutex);
}

void net_read_own_socket(NetGame* game) {
  NetQueueNode* spare = nullptr;
  for (int32_t reads = 0; reads < kNetReadsPerPass; ++reads) {
    const Read read = read_one(game, game->socket, &spare);
    if (read != Read::kQueued && read != Read::kBadLength) break;
  }
  delete spare;
}

bool net_serve_connections(NetGame* game, NetConnections* connections) {
  const int64_t now = monotonic_ms();
  // Every handshake waiting, so that a flood of them cannot keep an honest joiner queued behind
  // it; each call takes one datagram from the listener, which may also be a stray one.
  int32_t accepted_count = 0;
  for (int32_t calls = 0; calls < kNetReadsPerPass && accepted_count < kNetMaxConnections;
       ++calls) {
    const NLsocket accepted = nlAcceptConnection(game->listen_socket);
    if (accepted == NL_INVALID &&
        (nlGetError() == NL_SYSTEM_ERROR || nlGetError() == NL_NOT_LISTEN)) {
      close_game_sockets(game);
      std::puts("Cannot Accept connection");
      return false;
    }
    if (accepted != NL_INVALID) {
      ++accepted_count;
      if ((connections->count < kNetMaxConnections || make_room(game, connections)) &&
          nlGroupAddSocket(connections->group, accepted)) {
        connections->list[connections->count++] = NetConnection{accepted, now, 0};
      } else {
        nlClose(accepted);
      }
    }
    if (!readable(game->listen_socket)) break;
  }

  NLsocket ready[kNetMaxConnections];
  const NLint count = nlPollGroup(connections->group, NL_READ_STATUS, ready, kNetMaxConnections, 0);
  if (count <= 0) {
    reclaim_silent(game, connections, now);
    return true;
  }
  // Ready connections are read in turn, one datagram each round, so that a flooding peer
  // cannot starve the others of the pass's reads.
  bool active[kNetMaxConnections];
  for (NLint i = 0; i < count; ++i) active[i] = true;
  NetQueueNode* spare = nullptr;
  int32_t reads = 0;
  bool any = true;
  while (any && reads < kNetReadsPerPass) {
    any = false;
    for (NLint i = 0; i < count && reads < kNetReadsPerPass; ++i) {
      if (!active[i]) continue;
      ++reads;
      const Read read = read_one(game, ready[i], &spare);
      if (read == Read::kGone) net_drop_connection(game, connections, ready[i]);
      active[i] = read == Read::kQueued || read == Read::kBadLength || read == Read::kForeign;
      if (active[i]) heard_from(connections, ready[i], now);
      any = any || active[i];
    }
  }
  delete spare;
  reclaim_silent(game, connections, now);
  return true;
}

bool net_pass(NetGame* game, NetConnections* connections) {
  net_send_join_requests(game);
  net_read_own_socket(game);
  if (game->listen_socket != NL_INVALID && !net_serve_connections(game, connections)) {
    return false;
  }
  net_handle_incoming(game, connections);
  return true;
}

void* net_thread_main(void* argument) {
  NetGame* game = static_cast<NetGame*>(argument);
  std::printf("{ %s thread - UP\n", game->is_host != 0 ? "server" : "client");
  NetConnections connections;
  connections.group = nlGroupCreate();
  connections.count = 0;
  connections.gone_count = 0;
  for (;;) {
    htMutexLock(&game->mutex);
    const bool stop = game->stop_requested != 0;
    htMutexUnlock(&game->mutex);
    if (stop || !net_pass(game, &connections)) break;
    htThreadSleep(kNetPassSleepMs);
  }
  // The last touch of the game: once thread_running reads 0 the game may be freed.
  htMutexLock(&game->mutex);
  game->stop_requested = 1;
  game->thread_running = 0;
  htMutexUnlock(&game->mutex);
  return nullptr;
}
