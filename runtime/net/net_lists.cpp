// The packet queues and player lists of the network game.
#include "runtime/net/net_lists.h"

#include <cstring>
#include <new>

NetQueueNode* net_new_node() {
  NetQueueNode* node = new (std::nothrow) NetQueueNode();
  if (node != nullptr) node->arrival = NL_INVALID;
  return node;
}

void net_queue_append(NetQueue* queue, NetQueueNode* node) {
  node->next = nullptr;
  node->previous = queue->tail;
  if (queue->tail != nullptr) {
    queue->tail->next = node;
  } else {
    queue->head = node;
  }
  queue->tail = node;
  ++queue->count;
}

void net_queue_append_bounded(NetQueue* queue, NetQueueNode* node, int32_t limit) {
  net_queue_append(queue, node);
  while (queue->count > limit) net_queue_delete(queue, queue->head);
}

NetQueueNode* net_queue_unlink(NetQueue* queue, NetQueueNode* node) {
  if (node->previous != nullptr) {
    node->previous->next = node->next;
  } else {
    queue->head = node->next;
  }
  if (node->next != nullptr) {
    node->next->previous = node->previous;
  } else {
    queue->tail = node->previous;
  }
  node->previous = node->next = nullptr;
  --queue->count;
  return node;
}

void net_queue_delete(NetQueue* queue, NetQueueNode* node) {
  delete net_queue_unlink(queue, node);
}

void net_queue_clear(NetQueue* queue) {
  NetQueueNode* node = queue->head;
  while (node != nullptr) {
    NetQueueNode* next = node->next;
    delete node;
    node = next;
  }
  *queue = NetQueue{nullptr, nullptr, 0};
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

void net_player_append(NetPlayerList* list, NetPlayer* player) {
  player->next = nullptr;
  player->previous = list->tail;
  if (list->tail != nullptr) {
    list->tail->next = player;
  } else {
    list->head = player;
  }
  list->tail = player;
  ++list->count;
}

void net_player_delete(NetPlayerList* list, NetPlayer* player) {
  if (player->previous != nullptr) {
    player->previous->next = player->next;
  } else {
    list->head = player->next;
  }
  if (player->next != nullptr) {
    player->next->previous = player->previous;
  } else {
    list->tail = player->previous;
  }
  --list->count;
  net_queue_clear(&player->messages);
  delete player;
}

void net_players_clear(NetPlayerList* list) {
  while (list->head != nullptr) net_player_delete(list, list->head);
}
