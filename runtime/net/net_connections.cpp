// The host's accepted connections as both halves of a pass use them: whether a failed read or
// write means the peer is gone, and dropping a connection with the players that joined through
// it (see net_pass.h).
#include <arpa/inet.h>
#include <errno.h>
#include <sys/socket.h>

#include "runtime/net/hawknl_sockets.h"
#include "runtime/net/net_lists.h"
#include "runtime/net/net_pass.h"

uint16_t net_port_of(NLsocket socket, bool peer) {
  NlSocketRecord* record = nl_acquire(socket);
  if (record == nullptr) return 0;
  sockaddr_in address = {};
  socklen_t size = sizeof address;
  sockaddr* where = reinterpret_cast<sockaddr*>(&address);
  const int done =
      peer ? getpeername(record->fd, where, &size) : getsockname(record->fd, where, &size);
  nl_release(record);
  return done == 0 && address.sin_family == AF_INET ? ntohs(address.sin_port) : 0;
}

uint16_t net_own_connection_port(const NetGame* game) { return net_port_of(game->socket, true); }

bool net_peer_gone() {
  const NLenum error = nlGetError();
  return error == NL_SOCK_DISCONNECT || error == NL_MESSAGE_END ||
         (error == NL_SYSTEM_ERROR && nlGetSystemError() == ECONNREFUSED);
}

void net_drop_connection(NetGame* game, NetConnections* connections, NLsocket socket) {
  nlGroupDeleteSocket(connections->group, socket);
  nlClose(socket);
  for (int32_t i = 0; i < connections->count; ++i) {
    if (connections->list[i].socket != socket) continue;
    for (int32_t j = i + 1; j < connections->count; ++j) {
      connections->list[j - 1] = connections->list[j];
    }
    --connections->count;
    break;
  }
  htMutexLock(&game->mutex);
  NetPlayer* player = game->registered_players.head;
  while (player != nullptr) {
    NetPlayer* next = player->next;
    if (player->socket == socket) net_player_delete(&game->registered_players, player);
    player = next;
  }
  htMutexUnlock(&game->mutex);
}
