// NetGame: the one network game object with its players, queues and mutex, the ZTRN packet
// layout, and the calls engine start and shutdown make on it.
//
// Packets (little-endian, no alignment): "ZTRN", type byte, int32 payload length L, int32
// destination, int32 sender, then L payload bytes. A sender writes L + 20 bytes.
#pragma once

#include <cstdint>

#include "runtime/net/hawknl.h"

// Bytes of every packet buffer (zeroed before use).
constexpr int32_t kNetPacketBufferSize = 2072;
// Bytes of the packet header.
constexpr int32_t kNetHeaderSize = 17;
// Bytes written beyond the payload: the header and three more.
constexpr int32_t kNetPacketOverhead = 20;
// Largest payload a buffer holds with its overhead.
constexpr int32_t kNetMaxPayload = kNetPacketBufferSize - kNetPacketOverhead;

// Offsets of the header fields.
enum NetPacketOffset : int32_t {
  NET_TAG = 0,
  NET_TYPE = 4,
  NET_LENGTH = 5,
  NET_DESTINATION = 9,
  NET_SENDER = 13,
  NET_PAYLOAD = 17,
};

// The type byte.
enum NetMessageType : uint8_t {
  NET_JOIN_REQUEST = 1,
  NET_JOIN_ANSWER = 2,
  NET_TEXT = 3,
  NET_LEAVE = 4,
  NET_COUNT_PLAYERS = 101,
  NET_PLAYER_ID_AT = 102,
  NET_PLAYER_NAME = 103,
  NET_REGISTRATION_CHECK = 104,
};

// One queued packet.
struct NetQueueNode {
  NetQueueNode* previous;
  NetQueueNode* next;
  uint8_t packet[kNetPacketBufferSize];
};

// A queue of packets, oldest at head.
struct NetQueue {
  NetQueueNode* head;
  NetQueueNode* tail;
  int32_t count;
};

// One player, local or registered.
struct NetPlayer {
  NetPlayer* previous;
  NetPlayer* next;
  // Host side: the connection the player registered through; -1 for a local player.
  int32_t socket;
  // 101 and up, or -1 waiting to send its join, -3 join sent, -2 to be deleted.
  int32_t id;
  // 1 for the player a request registers by itself.
  uint8_t hidden;
  // Up to 127 characters, always terminated.
  char name[128];
  uint8_t reserved;
  // Text messages delivered to this player.
  NetQueue messages;
};

// A doubly linked list of players.
struct NetPlayerList {
  NetPlayer* head;
  NetPlayer* tail;
  int32_t count;
};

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

// Sets stop_requested under the mutex, then polls thread_running under the mutex (a 50 ns
// sleep between reads) until the network thread has left its loop. Nothing without a game.
void net_stop_thread();

// Stores the tag and writes L + 20 bytes of the buffer (kNetPacketBufferSize bytes) with nlWrite,
// again after partial writes, until all are written or a write fails. 1 when all were written,
// 0 when a write failed or L does not fit the buffer.
int32_t net_write_packet(NLsocket socket, uint8_t* buffer);

// Fills a zeroed buffer with a header of the type, payload length, destination and sender.
void net_build_header(uint8_t* buffer, uint8_t type, int32_t length, int32_t destination,
                      int32_t sender);

// Frees the nodes of replies and incoming, then of registered_players and local_players (each
// player's message queue first), then the game itself. The mutex and sockets are not touched.
void free_net_game(NetGame* game);
