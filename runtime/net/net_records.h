// The records of the network game's packet queues and player lists (the lists' operations are
// in net_lists.h).
#pragma once

#include <cstdint>

#include "runtime/net/hawknl.h"
#include "runtime/net/net_packet.h"

// One queued packet.
struct NetQueueNode {
  NetQueueNode* previous;
  NetQueueNode* next;
  uint8_t packet[kNetPacketBufferSize];
  // The socket the packet arrived on; NL_INVALID for packets made here.
  NLsocket arrival;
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
  // 101 and up, or kNetWaitingToJoin, kNetJoinSent, kNetToDelete.
  int32_t id;
  // 1 for the player a request registers by itself; hidden players are not counted.
  uint8_t hidden;
  // Up to 127 characters, always terminated.
  char name[kNetNameSize];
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
