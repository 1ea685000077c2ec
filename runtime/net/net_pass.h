// The steps of one pass of the network thread (runtime/net/, its tests and the fuzzer only).
//
// A pass: (1) local players waiting to join send their join request; (2) the machine's own
// socket is read; (3) on the host, the connections waiting are accepted and the ready ones are
// read; (4) text messages for local players are delivered; (5) on the host, texts are relayed
// and requests, joins and leaves handled; (6) answers of the host reach the waiting players and
// net_request; (7) whatever is left is dropped.
//
// Trust follows the arrival socket: the host takes requests, joins and leaves only from its
// accepted connections, texts and leaves only for players registered on that connection, and
// a machine takes answers only from its own socket.
#pragma once

#include <cstdint>

#include "runtime/net/net_game.h"

// A connection that has no registered player is reclaimed after this long without a datagram.
constexpr int64_t kNetSilenceLimitMs = 5000;
// A connection other than the host's own registers at most this many players; its further join
// requests get no answer. 100 such connections hold fewer than kNetMaxRegisteredPlayers, so the
// host's own players always find room.
constexpr int32_t kNetMaxPlayersPerConnection = 10;
static_assert(kNetMaxConnections * kNetMaxPlayersPerConnection < kNetMaxRegisteredPlayers,
              "room for the host's own players");
// A connection whose writes have made no progress for this long is dropped as a gone peer is.
constexpr int64_t kNetStallLimitMs = 5000;

// One of the host's accepted connections.
struct NetConnection {
  NLsocket socket;
  // When its silence began (ms of the monotonic clock): its accept, its latest datagram, or the
  // latest time it was found to carry a player.
  int64_t quiet_since_ms;
  // When its writes stopped making progress (ms of the monotonic clock); 0 while they make
  // progress. A stalled connection gets one try per packet, without waiting.
  int64_t stalled_since_ms;
};

// The host's accepted connections: the poll group and the connections in accepting order.
struct NetConnections {
  NLint group;
  NetConnection list[kNetMaxConnections];
  int32_t count;
  // Connections whose peer a write of this pass found gone (or stalled for kNetStallLimitMs);
  // dropped once the pass's packets are handled.
  NLsocket gone[kNetMaxConnections];
  int32_t gone_count;
};

// One whole pass (steps 1 to 7). False when a fatal accept error ended the game's sockets.
bool net_pass(NetGame* game, NetConnections* connections);

// Step 1: deletes local players marked for deletion and sends the join request of each player
// waiting to join; a player counts as having sent it only when the write succeeded.
void net_send_join_requests(NetGame* game);
// Step 2: reads the own socket (at most kNetReadsPerPass datagrams), stopping at the first
// datagram that is short or untagged.
void net_read_own_socket(NetGame* game);
// Step 3: accepts every connection waiting (at most kNetMaxConnections, in at most
// kNetReadsPerPass calls) and reads the ready ones, in turn, at most kNetReadsPerPass datagrams
// in all. A connection whose peer is gone is dropped with all its players. When all
// kNetMaxConnections are taken, the oldest connection without a registered player makes room
// for the new one, and without such a connection the new one is closed at once. Connections
// without a registered player that have been silent for kNetSilenceLimitMs are dropped; the
// host's own connection (from `socket`) is never taken for a stray. False after a fatal accept
// error: both sockets are then closed and cleared and "Cannot Accept connection" is printed.
bool net_serve_connections(NetGame* game, NetConnections* connections);
// Checks the datagram of size bytes read into the node and queues it on incoming with its
// arrival socket; the node is kept by the caller unless the result is kPacket.
NetDatagram net_queue_datagram(NetGame* game, NetQueueNode* node, int32_t size, NLsocket arrival);
// Steps 4 to 7 over incoming; then the connections that a write found gone are dropped.
void net_handle_incoming(NetGame* game, NetConnections* connections);
// Takes the connection out of the group and the list, closes it and deletes every registered
// player that joined through it.
void net_drop_connection(NetGame* game, NetConnections* connections, NLsocket socket);
// The port of the socket's own address, or of its peer's; 0 when it has none.
uint16_t net_port_of(NLsocket socket, bool peer);
// Which connection the host's own socket talks to, as the port that socket is connected to
// (the connection's own port, which no other socket here has); 0 while it is not connected.
uint16_t net_own_connection_port(const NetGame* game);
// Whether the error of a failed read or write says that the connection's peer is gone: a
// disconnect, the end of a stream, or (UDP on Linux) the peer's port reported unreachable.
bool net_peer_gone();
