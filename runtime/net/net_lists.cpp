// The packet queues and player lists of the network game: both are doubly linked lists with
// head, tail and count, handled by the same two templates.
#include "runtime/net/net_lists.h"

#include <cstring>
#include <new>

namespace {

// Appends at the tail; an empty list (tail null) gets the item as both head and tail. It serves
// queues and player lists alike, since both keep head, tail and count and their items keep next
// and previous.
template <typename List, typename Item>
void link_last(List* list, Item* item) {
  item->next = nullptr;
  item->previous = list->tail;
  if (list->tail != nullptr) {
    list->tail->next = item;
  } else {
    list->head = item;
  }
  list->tail = item;
  ++list->count;
}

// The item must be in this list, or the neighbour and count updates corrupt it. An item with no
// previous is the head and one with no next is the tail. Its links are cleared before it is
// returned, so the caller may delete it or append it elsewhere.
template <typename List, typename Item>
Item* unlink(List* list, Item* item) {
  if (item->previous != nullptr) {
    item->previous->next = item->next;
  } else {
    list->head = item->next;
  }
  if (item->next != nullptr) {
    item->next->previous = item->previous;
  } else {
    list->tail = item->previous;
  }
  item->previous = item->next = nullptr;
  --list->count;
  return item;
}

}  // namespace

NetQueueNode* net_new_node() {
  NetQueueNode* node = new (std::nothrow) NetQueueNode();
  if (node != nullptr) node->arrival = NL_INVALID;
  return node;
}

void net_queue_append(NetQueue* queue, NetQueueNode* node) { link_last(queue, node); }

// The queue drops from the head once it is over the limit: with limit 2 and two nodes queued, the
// new third node pushes out the head.
void net_queue_append_bounded(NetQueue* queue, NetQueueNode* node, int32_t limit) {
  net_queue_append(queue, node);
  while (queue->count > limit) net_queue_delete(queue, queue->head);
}

void net_queue_append_by_sender(NetQueue* queue, NetQueueNode* node, int32_t limit) {
  net_queue_append(queue, node);
  // The senders' counts in an open-addressed table twice the size of the queue it can hold.
  constexpr int32_t kSlots = 1024;
  while (queue->count > limit) {
    // Past 512 nodes the queue falls back to dropping the oldest. The 1024-slot table is then
    // never more than half full, so the probe loop below always finds a free slot.
    if (queue->count > kSlots / 2) {
      net_queue_delete(queue, queue->head);
      continue;
    }
    int32_t senders[kSlots];
    int32_t counts[kSlots] = {};
    auto slot_of = [&senders, &counts](int32_t sender) {
      // The sender is hashed to a slot. Linear probing then moves on until it reaches that
      // sender's slot or a slot whose count is still zero.
      uint32_t slot = (static_cast<uint32_t>(sender) * 2654435761u) % kSlots;
      while (counts[slot] != 0 && senders[slot] != sender) slot = (slot + 1) % kSlots;
      senders[slot] = sender;
      return slot;
    };
    // The loop counts each sender's nodes and keeps the highest count. For a queue A, B, A, C with
    // limit 3, A counts 2, so the first A node is deleted. For A, B, C, where every sender counts
    // 1, the head goes.
    int32_t most = 0;
    for (const NetQueueNode* n = queue->head; n != nullptr; n = n->next) {
      const uint32_t slot = slot_of(net_sender(n->packet));
      if (++counts[slot] > most) most = counts[slot];
    }
    NetQueueNode* oldest = queue->head;
    while (counts[slot_of(net_sender(oldest->packet))] != most) oldest = oldest->next;
    net_queue_delete(queue, oldest);
  }
}

NetQueueNode* net_queue_unlink(NetQueue* queue, NetQueueNode* node) { return unlink(queue, node); }

void net_queue_delete(NetQueue* queue, NetQueueNode* node) { delete unlink(queue, node); }

void net_queue_clear(NetQueue* queue) {
  while (queue->head != nullptr) net_queue_delete(queue, queue->head);
}

NetPlayer* net_new_player(int32_t id, uint8_t hidden, const char* name, int32_t name_bytes) {
  NetPlayer* player = new (std::nothrow) NetPlayer();
  if (player == nullptr) return nullptr;
  player->socket = -1;
  player->id = id;
  player->hidden = hidden;
  int32_t length = 0;
  while (length < name_bytes && length < kNetNameSize - 1 && name[length] != '\0') ++length;
  if (length > 0) std::memcpy(player->name, name, static_cast<size_t>(length));
  player->name[length] = '\0';
  player->reserved = 0;
  return player;
}

void net_player_append(NetPlayerList* list, NetPlayer* player) { link_last(list, player); }

// The player's message queue is freed before the player itself.
void net_player_delete(NetPlayerList* list, NetPlayer* player) {
  unlink(list, player);
  net_queue_clear(&player->messages);
  delete player;
}

void net_players_clear(NetPlayerList* list) {
  while (list->head != nullptr) net_player_delete(list, list->head);
}
