// Steps 4 to 7 of a pass of the network thread: texts delivered to local players, the host's
// relaying and answering, answers handed to waiting players and requests, the rest dropped.
#include <climits>
#include <cstring>

#include "runtime/core/byte_order.h"
#include "runtime/core/monotonic_clock.h"
#include "runtime/net/net_lists.h"
#include "runtime/net/net_pass.h"

namespace {

bool on_connection(const NetGame* game, const NetQueueNode* node) {
  return node->arrival != game->socket;
}

NetPlayer* find_player(const NetPlayerList& list, int32_t id) {
  for (NetPlayer* player = list.head; player != nullptr; player = player->next) {
    if (player->id == id) return player;
  }
  return nullptr;
}

// The registered player with the id who joined through the socket, or null.
NetPlayer* registered_on(const NetGame* game, int32_t id, NLsocket socket) {
  for (NetPlayer* player = game->registered_players.head; player != nullptr;
       player = player->next) {
    if (player->id == id && player->socket == socket) return player;
  }
  return nullptr;
}

// Writes the packet on the socket with the mutex released around the write.
NetWrite write_unlocked(NetGame* game, NLsocket socket, uint8_t* packet,
                        int32_t wait_ms = kNetWriteWaitMs) {
  htMutexUnlock(&game->mutex);
  const NetWrite write = net_send_packet(socket, packet, wait_ms);
  htMutexLock(&game->mutex);
  return write;
}

// The connection's index in the list, or -1.
int32_t connection_index(const NetConnections* connections, NLsocket socket) {
  for (int32_t i = 0; i < connections->count; ++i) {
    if (connections->list[i].socket == socket) return i;
  }
  return -1;
}

// Marks the connection to be dropped once the pass's packets are handled.
void mark_gone(NetConnections* connections, int32_t index) {
  const NLsocket socket = connections->list[index].socket;
  for (int32_t i = 0; i < connections->gone_count; ++i) {
    if (connections->gone[i] == socket) return;
  }
  connections->gone[connections->gone_count++] = socket;
}

// Writes the packet on one of the host's connections. A write that fails because the peer is
// gone (the error may surface here rather than on a read, and the write takes it), or that
// finds the connection's writes without progress for kNetStallLimitMs, marks the connection
// gone. A packet the connection does not take is dropped; once stalled, the connection gets no
// wait, so that it holds up nobody else.
void write_to_connection(NetGame* game, NetConnections* connections, NLsocket socket,
                         uint8_t* packet) {
  const int32_t i = connection_index(connections, socket);
  const bool stalled = i >= 0 && connections->list[i].stalled_since_ms != 0;
  const NetWrite write = write_unlocked(game, socket, packet, stalled ? 0 : kNetWriteWaitMs);
  if (i < 0) return;
  if (write == NetWrite::kWritten) {
    connections->list[i].stalled_since_ms = 0;
  } else if (write == NetWrite::kStalled) {
    const int64_t now = monotonic_ms();
    if (!stalled) {
      connections->list[i].stalled_since_ms = now;
    } else if (now - connections->list[i].stalled_since_ms >= kNetStallLimitMs) {
      mark_gone(connections, i);
    }
  } else if (net_peer_gone()) {
    mark_gone(connections, i);
  }
}

void deliver(NetPlayer* player, NetQueueNode* node) {
  net_queue_append_by_sender(&player->messages, node, kNetMaxQueuedMessages);
}

// A copy of the node for each local visible player with an id other than the sender.
void deliver_to_everyone(NetGame* game, const NetQueueNode* node) {
  const int32_t sender = net_sender(node->packet);
  for (NetPlayer* player = game->local_players.head; player != nullptr; player = player->next) {
    if (player->hidden != 0 || player->id < 0 || player->id == sender) continue;
    NetQueueNode* copy = net_new_node();
    if (copy == nullptr) return;
    std::memcpy(copy->packet, node->packet, sizeof copy->packet);
    copy->arrival = node->arrival;
    deliver(player, copy);
  }
}

// Step 4. Texts from a connection whose sender did not join through it are dropped; texts to
// everyone from a connection are left for the relay of step 5.
void deliver_texts(NetGame* game) {
  NetQueueNode* node = game->incoming.head;
  while (node != nullptr) {
    NetQueueNode* next = node->next;
    if (net_type(node->packet) == kNetText) {
      const int32_t destination = net_destination(node->packet);
      const bool connection = on_connection(game, node);
      if (connection && registered_on(game, net_sender(node->packet), node->arrival) == nullptr) {
        net_queue_delete(&game->incoming, node);
      } else if (destination == -1 && !connection) {
        deliver_to_everyone(game, node);
        net_queue_delete(&game->incoming, node);
      } else if (destination >= 0) {
        NetPlayer* player = find_player(game->local_players, destination);
        if (player != nullptr) deliver(player, net_queue_unlink(&game->incoming, node));
      }
    }
    node = next;
  }
}

// An answer of the host on the connection: the request's type, destination the requester,
// sender 0.
void answer(NetGame* game, NetConnections* connections, NLsocket socket, uint8_t type,
            int32_t requester, const void* payload, int32_t length) {
  uint8_t packet[kNetPacketBufferSize] = {};
  net_build_header(packet, type, length, requester, 0);
  if (length > 0) std::memcpy(packet + kNetPayload, payload, static_cast<size_t>(length));
  write_to_connection(game, connections, socket, packet);
}

void answer_int(NetGame* game, NetConnections* connections, NLsocket socket, uint8_t type,
                int32_t requester, int32_t value) {
  uint8_t payload[4];
  write_i32_le(payload, value);
  answer(game, connections, socket, type, requester, payload, 4);
}

int32_t visible_count(const NetGame* game) {
  int32_t count = 0;
  for (const NetPlayer* p = game->registered_players.head; p != nullptr; p = p->next) {
    if (p->hidden == 0) ++count;
  }
  return count;
}

int32_t visible_id_at(const NetGame* game, int32_t index) {
  if (index < 0) return 0;
  for (const NetPlayer* p = game->registered_players.head; p != nullptr; p = p->next) {
    if (p->hidden != 0) continue;
    if (index == 0) return p->id;
    --index;
  }
  return 0;
}

void relay_text(NetGame* game, NetConnections* connections, NetQueueNode* node) {
  const int32_t destination = net_destination(node->packet);
  if (destination == -1) {
    // One copy per connection; each machine hands it to its own players.
    NLsocket targets[kNetMaxConnections];
    const int32_t count = connections->count;
    for (int32_t i = 0; i < count; ++i) targets[i] = connections->list[i].socket;
    for (int32_t i = 0; i < count; ++i) {
      write_to_connection(game, connections, targets[i], node->packet);
    }
    return;
  }
  const NetPlayer* target = find_player(game->registered_players, destination);
  if (target != nullptr && target->socket != -1) {
    write_to_connection(game, connections, target->socket, node->packet);
  }
}

// Whether the connection already holds its share of registered players; the host's own
// connection has no share.
bool connection_full(const NetGame* game, NLsocket socket) {
  int32_t players = 0;
  for (const NetPlayer* p = game->registered_players.head; p != nullptr; p = p->next) {
    if (p->socket == socket) ++players;
  }
  if (players < kNetMaxPlayersPerConnection) return false;
  const uint16_t own_port = net_own_connection_port(game);
  return own_port == 0 || net_port_of(socket, false) != own_port;
}

void register_player(NetGame* game, NetConnections* connections, const NetQueueNode* node) {
  if (net_length(node->packet) < kNetJoinPayloadSize) return;
  if (game->registered_players.count >= kNetMaxRegisteredPlayers || game->next_id == INT32_MAX ||
      connection_full(game, node->arrival)) {
    return;
  }
  const uint8_t* payload = node->packet + kNetPayload;
  NetPlayer* player =
      net_new_player(game->next_id, payload[kNetJoinHidden],
                     reinterpret_cast<const char*>(payload + kNetJoinName), kNetNameSize);
  if (player == nullptr) return;
  player->socket = node->arrival;
  ++game->next_id;
  net_player_append(&game->registered_players, player);
  uint8_t packet[kNetPacketBufferSize] = {};
  net_build_header(packet, kNetJoinAnswer, 0, player->id, 0);
  write_to_connection(game, connections, node->arrival, packet);
}

void remove_registered(NetGame* game, int32_t id, NLsocket socket) {
  NetPlayer* player = game->registered_players.head;
  while (player != nullptr) {
    NetPlayer* next = player->next;
    if (player->id == id && player->socket == socket) {
      net_player_delete(&game->registered_players, player);
    }
    player = next;
  }
}

// Answers a query (types 101 to 104) when its sender joined through the connection it came on.
void answer_query(NetGame* game, NetConnections* connections, const NetQueueNode* node) {
  const uint8_t type = net_type(node->packet);
  const int32_t length = net_length(node->packet);
  const int32_t requester = net_sender(node->packet);
  if ((type == kNetPlayerIdAt || type == kNetPlayerName) && length < 4) return;
  if (registered_on(game, requester, node->arrival) == nullptr) return;
  const int32_t argument = read_i32_le(node->packet + kNetPayload);
  switch (type) {
    case kNetCountPlayers:
      answer_int(game, connections, node->arrival, type, requester, visible_count(game));
      break;
    case kNetPlayerIdAt:
      answer_int(game, connections, node->arrival, type, requester, visible_id_at(game, argument));
      break;
    case kNetPlayerName: {
      const NetPlayer* player = find_player(game->registered_players, argument);
      const char* name = player != nullptr ? player->name : "";
      answer(game, connections, node->arrival, type, requester, name,
             static_cast<int32_t>(std::strlen(name)));
      break;
    }
    case kNetRegistrationCheck:
      answer_int(game, connections, node->arrival, type, requester, 1);
      break;
    default: break;
  }
}

// Step 5: what arrived on the host's connections.
void serve_host(NetGame* game, NetConnections* connections) {
  NetQueueNode* node = game->incoming.head;
  while (node != nullptr) {
    NetQueueNode* next = node->next;
    if (!on_connection(game, node)) {
      node = next;
      continue;
    }
    const uint8_t type = net_type(node->packet);
    if (type == kNetText) {
      relay_text(game, connections, node);
    } else if (net_destination(node->packet) == 0) {
      if (type == kNetJoinRequest) {
        register_player(game, connections, node);
      } else if (type == kNetLeave) {
        remove_registered(game, net_sender(node->packet), node->arrival);
      } else {
        answer_query(game, connections, node);
      }
    }
    net_queue_delete(&game->incoming, node);
    node = next;
  }
}

// Step 6: answers of the host, taken only from the own socket.
void take_answers(NetGame* game) {
  NetQueueNode* node = game->incoming.head;
  while (node != nullptr) {
    NetQueueNode* next = node->next;
    const uint8_t type = net_type(node->packet);
    if (on_connection(game, node) || net_sender(node->packet) != 0) {
      node = next;
      continue;
    }
    if (type == kNetJoinAnswer) {
      const int32_t id = net_destination(node->packet);
      NetPlayer* waiting = find_player(game->local_players, kNetJoinSent);
      if (waiting != nullptr) {
        waiting->id = id;
      } else {
        // Nobody waits for this id any more: give it back to the host.
        uint8_t packet[kNetPacketBufferSize] = {};
        net_build_header(packet, kNetLeave, 0, 0, id);
        write_unlocked(game, game->socket, packet);
      }
      net_queue_delete(&game->incoming, node);
    } else if (type >= kNetFirstQueryType) {
      net_queue_append_bounded(&game->replies, net_queue_unlink(&game->incoming, node),
                               kNetMaxReplies);
    }
    node = next;
  }
}

}  // namespace

void net_handle_incoming(NetGame* game, NetConnections* connections) {
  htMutexLock(&game->mutex);
  deliver_texts(game);
  if (game->listen_socket != NL_INVALID) serve_host(game, connections);
  take_answers(game);
  htMutexUnlock(&game->mutex);
  net_queue_clear(&game->incoming);
  for (int32_t i = 0; i < connections->gone_count; ++i) {
    net_drop_connection(game, connections, connections->gone[i]);
  }
  connections->gone_count = 0;
}
