// The packet queues and player lists of the network game (runtime/net/ and its tests only).
// None of these take the game's mutex; the caller holds it where the list is shared.
#pragma once

#include <cstdint>

#include "runtime/net/net_records.h"

// A zeroed node with arrival NL_INVALID, or null when it cannot be allocated.
NetQueueNode* net_new_node();
void net_queue_append(NetQueue* queue, NetQueueNode* node);
// Appends; when the queue then holds more than limit nodes, the oldest are deleted.
void net_queue_append_bounded(NetQueue* queue, NetQueueNode* node, int32_t limit);
// Appends; when the queue then holds more than limit nodes, the oldest node of the sender that
// holds most of them (among equals, the sender of the oldest such node) is deleted, so that one
// sender's flood evicts its own messages and not the others'.
void net_queue_append_by_sender(NetQueue* queue, NetQueueNode* node, int32_t limit);
// Takes the node out of the queue and returns it.
NetQueueNode* net_queue_unlink(NetQueue* queue, NetQueueNode* node);
// Deletes the node after taking it out.
void net_queue_delete(NetQueue* queue, NetQueueNode* node);
// Deletes every node.
void net_queue_clear(NetQueue* queue);

// A player with socket -1, the id and hidden flag, the name's first 127 bytes (up to its
// terminator) terminated, reserved 0 and an empty queue; null when it cannot be allocated.
NetPlayer* net_new_player(int32_t id, uint8_t hidden, const char* name, int32_t name_bytes);
void net_player_append(NetPlayerList* list, NetPlayer* player);
// Takes the player out of the list and deletes it with its message queue.
void net_player_delete(NetPlayerList* list, NetPlayer* player);
// Deletes every player with its queue.
void net_players_clear(NetPlayerList* list);
