// NetGame: the one network game object with its players, queues and mutex, and the engine
// functions around it: creation and release, the network thread's start and stop, the reset,
// the request to the host and the packet writer. The packet layout is in net_packet.h, the
// script commands in net_commands.h.
//
// The host hands out player ids from 101, keeps the registered players, relays text messages
// and answers queries; every machine (the host too, through a second socket connected to its
// own listening socket) sends its packets on `socket`. The mutex guards both player lists,
// every player's message queue, `replies`, `stop_requested` and `thread_running`; it is never
// held during a socket write or a sleep. `incoming` belongs to the network thread alone.
#pragma once

#include <cstdint>

#include "runtime/net/hawknl.h"
#include "runtime/net/net_packet.h"
#include "runtime/net/net_records.h"

// Player id states (ids of registered players are 101 and up).
constexpr int32_t kNetWaitingToJoin = -1;
constexpr int32_t kNetToDelete = -2;
constexpr int32_t kNetJoinSent = -3;
constexpr int32_t kNetFirstPlayerId = 101;

// Bounds of what a game holds.
constexpr int32_t kNetMaxConnections = 100;
constexpr int32_t kNetMaxQueuedMessages = 256;
constexpr int32_t kNetMaxReplies = 64;
constexpr int32_t kNetMaxRegisteredPlayers = 1024;
// Datagrams the thread reads in one pass from its own socket, and from the host connections.
constexpr int32_t kNetReadsPerPass = 256;

// Pacing: the main thread's waits poll up to kNetPollCount times, kNetPollSleepMs apart; the
// network thread sleeps kNetPassSleepMs after each pass.
constexpr int32_t kNetPollCount = 250;
constexpr int32_t kNetPollSleepMs = 4;
constexpr int32_t kNetPassSleepMs = 10;
// A packet whose write makes no progress (the socket takes nothing) is tried again, a
// millisecond apart, for at most this long; then it is dropped: datagrams may be lost anyway.
constexpr int32_t kNetWriteWaitMs = 20;

// The game object.
struct NetGame {
  int32_t next_id;
  int32_t own_id;
  uint8_t is_host;
  NLsocket listen_socket;
  NLsocket socket;
  NetPlayerList local_players;
  NetPlayerList registered_players;
  int32_t network_type;
  // Only stored: 17, as the game object has always recorded it (the sockets are opened with
  // NL_UNRELIABLE).
  int32_t connection_type;
  uint8_t stop_requested;
  uint8_t thread_running;
  HTmutex mutex;
  NetQueue incoming;
  NetQueue replies;
};

// The game of the running engine; created by engine start, freed by engine shutdown.
extern NetGame* net_game;

// A new game: next_id 101, own_id -1, both sockets -1, lists and queues empty, stop_requested
// 1, thread_running 0, its mutex initialised. Null when it cannot be allocated.
NetGame* create_net_game();

// Frees the nodes of replies and incoming, then of registered_players and local_players (each
// player's message queue first), then the game itself. The mutex and sockets are not touched.
void free_net_game(NetGame* game);

// Sets stop_requested under the mutex, then polls thread_running under the mutex (a 50 ns
// sleep between reads) until the network thread has left its loop. Nothing without a game.
void net_stop_thread();

// With the thread stopped: closes both sockets, deletes every local and registered player with
// its queue, sets network_type 3, connection_type 17, next_id 101 and own_id -1, and restarts
// the network library (nlShutdown, nlInit, nlSelectNetwork(NL_IP)). The incoming and replies
// queues stay as they are.
void net_reset_game();

// Sets the thread's flags (running, no stop) and starts net_thread_main detached. False, with
// the flags back at stopped, when the thread cannot be created.
bool net_start_thread(NetGame* game);

// The network thread's body (argument: the NetGame): passes of local players' joins, reads,
// host work and delivery, 10 ms apart, until stop_requested is set.
void* net_thread_main(void* game);

// Sends the request in buffer (type, length and payload filled in) to the host and waits for
// the answer of the same type, which is copied over the buffer. Registers the machine's hidden
// player first when own_id is not known. 1 with an answer, 0 without.
int32_t net_request(NetGame* game, uint8_t* buffer);

// How the write of a packet ended.
enum class NetWrite {
  kWritten,
  // The socket took nothing for the wait given: the packet is dropped.
  kStalled,
  // A write failed (the error is set), or L is outside 0 to kNetMaxPayload.
  kFailed,
};

// Stores the tag and writes L + 20 bytes of the buffer (kNetPacketBufferSize bytes) with nlWrite,
// again after partial writes, until all are written or a write fails. After a write that makes
// no progress it waits (poll) for the socket to take a write and tries again, until wait_ms have
// passed since the first such write (a wait of 0: one try).
NetWrite net_send_packet(NLsocket socket, uint8_t* buffer, int32_t wait_ms);

// net_send_packet with the wait kNetWriteWaitMs: 1 when all was written, 0 otherwise.
int32_t net_write_packet(NLsocket socket, uint8_t* buffer);

// `socket` read under the mutex (the thread clears it after a fatal accept error).
NLsocket net_game_socket(NetGame* game);

// Appends a new local player (socket -1, id -1, the hidden flag, the name cut to 127 bytes)
// under the mutex and polls the id of the list's last player until it is 0 or more, at most
// kNetPollCount times. The id, or -1 after the time-out (the last player is then marked for
// deletion). -1 at once when the player cannot be allocated.
int32_t net_add_local_player(NetGame* game, const char* name, uint8_t hidden);
