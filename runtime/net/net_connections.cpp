// The host's accepted connections as both halves of a pass use them: whether a failed read or
// write means the peer is gone, and dropping a connection with the players that joined through
// it (see net_pass.h).
#include <errno.h>

#include "runtime/net/net_lists.h"
#include "runtime/net/net_pass.h"

bool net_peer_gone() {
  const NLenum error = nlGetError();
  return error == NL_SOCK_DISCONNECT || error == NL_MESSAGE_END ||
         (error == NL_SYSTEM_ERROR && nlGetSystemError() == ECONNREFUSED);
}

void net_drop_connection(NetGame* game, NetConnections* connections, NLsocket socket) {
  nlGroupDeleteSocket(connections->group, socket);
  nlClose(socket);
  for (int32_t i = 0; i < connections->count; ++i) {
    if (connections->sockets[i] != socket) continue;
    for (int32_t j = i + 1; j < connections->count; ++j) {
      connections->sockets[j - 1] = connections->sockets[j];
      connections->quiet_since_ms[j - 1] = connections->quiet_since_ms[j];
      connections->stalled_since_ms[j - 1] = connections->stalled_since_ms[j];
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
