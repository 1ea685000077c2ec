// The network-game commands and net_request, on the main thread. The network thread is stopped
// before a game is hosted, joined or ended, so the sockets and ids written here never change
// under a running thread.
#include "runtime/net/net_commands.h"

#include <arpa/inet.h>

#include <cstring>

#include "runtime/core/byte_order.h"
#include "runtime/core/number.h"
#include "runtime/core/string_commands.h"
#include "runtime/net/net_game.h"
#include "runtime/net/net_lists.h"

namespace {

constexpr NLushort kDefaultPort = 26000;
// The address list's buffer and the room it keeps free.
constexpr int32_t kAddressListSize = 4096;
// The address list stops growing once its length plus this margin passes kAddressListSize.
constexpr int32_t kAddressListMargin = 32;

int32_t id_of(const RtString& text) { return to_int32(text.ToNumber()); }

// Setting the socket back to NL_INVALID makes a second call do nothing.
void close_socket(NLsocket* socket) {
  if (*socket == NL_INVALID) return;
  nlClose(*socket);
  *socket = NL_INVALID;
}

// Sends the request (type, and one int32 argument when has_argument) and waits for the answer.
bool request(uint8_t type, bool has_argument, int32_t argument, uint8_t* answer) {
  if (net_game == nullptr) return false;
  // The packet is zeroed so that payload bytes past the argument are 0. net_request later fills in
  // the destination and sender fields left at 0 here.
  std::memset(answer, 0, kNetPacketBufferSize);
  net_build_header(answer, type, has_argument ? 4 : 0, 0, 0);
  if (has_argument) write_i32_le(answer + kNetPayload, argument);
  return net_request(net_game, answer) != 0;
}

}  // namespace

// Without an own id, a nameless local player is added first, passing 1 where cmd_net_add_player
// passes 0. Its id becomes the sender of every request, and if no id comes back the request is
// never sent.
int32_t net_request(NetGame* game, uint8_t* buffer) {
  if (game->own_id < 0) {
    const int32_t id = net_add_local_player(game, "", 1);
    game->own_id = id >= 0 ? id : -1;
    if (game->own_id < 0) return 0;
  }
  const uint8_t type = net_type(buffer);
  // Destination 0 addresses the host, and the host answers queries only when they carry that
  // destination.
  write_i32_le(buffer + kNetDestination, 0);
  write_i32_le(buffer + kNetSender, game->own_id);
  htMutexLock(&game->mutex);
  // Replies left over from an earlier request are cleared before sending, so they cannot be taken
  // as this request's answer.
  net_queue_clear(&game->replies);
  htMutexUnlock(&game->mutex);
  net_write_packet(net_game_socket(game), buffer);
  // The wait is bounded at kNetPollCount checks of the reply queue, with a sleep of
  // kNetPollSleepMs between them. The mutex is released during each sleep so the network thread
  // can queue the answer.
  for (int32_t poll = 0; poll < kNetPollCount; ++poll) {
    htMutexLock(&game->mutex);
    // Answers of another type (late answers of an earlier request) are dropped.
    while (game->replies.head != nullptr && net_type(game->replies.head->packet) != type) {
      net_queue_delete(&game->replies, game->replies.head);
    }
    NetQueueNode* reply = game->replies.head;
    if (reply != nullptr) {
      std::memcpy(buffer, reply->packet, kNetPacketBufferSize);
      net_queue_delete(&game->replies, reply);
      htMutexUnlock(&game->mutex);
      return 1;
    }
    htMutexUnlock(&game->mutex);
    htThreadSleep(kNetPollSleepMs);
  }
  return 0;
}

double cmd_net_host_game(const RtString& port_text) {
  NetGame* game = net_game;
  if (game == nullptr) return 0.0;
  const double value = port_text.ToNumber();
  // A value above 0 is cut to its low 16 bits: 70000 gives 4464 and 65536 gives 0. Zero, a
  // negative value or text that is no number gives 26000.
  const NLushort port =
      value > 0.0 ? static_cast<NLushort>(to_uint32(value) & 0xFFFFu) : kDefaultPort;
  // The thread is stopped before the reset, so the sockets never change under it.
  net_stop_thread();
  net_reset_game();
  game->listen_socket = nlOpen(port, NL_UNRELIABLE);
  if (game->listen_socket == NL_INVALID) return 0.0;
  NLaddress address;
  if (!nlListen(game->listen_socket) || !nlGetLocalAddr(game->listen_socket, &address)) {
    close_socket(&game->listen_socket);
    return 0.0;
  }
  // The port the listening socket really has (the same unless the text cut to port 0).
  sockaddr_in bound;
  // The listening socket's address is read as a sockaddr_in only to take its bound port.
  std::memcpy(&bound, address.addr, sizeof bound);
  game->socket = nlOpen(0, NL_UNRELIABLE);
  if (game->socket == NL_INVALID) return 0.0;
  // The host's own socket connects to its own listening port at the local address. Its players
  // then reach the host by the same path as remote ones.
  if (!nlGetLocalAddr(game->socket, &address) || !nlSetAddrPort(&address, ntohs(bound.sin_port)) ||
      !nlConnect(game->socket, &address)) {
    close_socket(&game->socket);
    return 0.0;
  }
  game->is_host = 1;
  return net_start_thread(game) ? 1.0 : 0.0;
}

double cmd_net_join_game(const RtString& address_text, const RtString& port_text) {
  NetGame* game = net_game;
  if (game == nullptr) return 0.0;
  const double value = port_text.ToNumber();
  // The conversion goes through to_int32 and is then cut to 16 bits, with 26000 for values of 0 or
  // below, just as for hosting.
  const NLushort port =
      value > 0.0 ? static_cast<NLushort>(static_cast<uint32_t>(to_int32(value)) & 0xFFFFu)
                  : kDefaultPort;
  net_stop_thread();
  net_reset_game();
  game->socket = nlOpen(0, NL_UNRELIABLE);
  if (game->socket == NL_INVALID) return 0.0;
  NLaddress address;
  // An empty address means this machine's own local address.
  const bool found = address_text.Length() == 0
                         ? nlGetLocalAddr(game->socket, &address) != NL_FALSE
                         : nlGetAddrFromName(address_text.CStr(), &address) != NL_FALSE;
  if (!found || !nlSetAddrPort(&address, port) || !nlConnect(game->socket, &address)) {
    close_socket(&game->socket);
    return 0.0;
  }
  game->is_host = 0;
  // The thread must be running before the request, because it is what moves the host's answer into
  // the reply queue.
  if (!net_start_thread(game)) return 0.0;
  uint8_t packet[kNetPacketBufferSize];
  // The host answers the registration check only when the requester joined through this
  // connection, so an answer confirms the registration.
  if (request(kNetRegistrationCheck, false, 0, packet)) return 1.0;
  net_stop_thread();
  close_socket(&game->listen_socket);
  // With no answer, the joined game is taken down and both sockets are released.
  close_socket(&game->socket);
  return 0.0;
}

RtString cmd_net_add_player(const RtString& name) {
  if (net_game == nullptr) return RtString("-1");
  return RtString::FromInt(net_add_local_player(net_game, name.CStr(), 0));
}

double cmd_net_remove_player(const RtString& id_text) {
  const int32_t id = id_of(id_text);
  if (id >= 0 && net_game != nullptr) {
    uint8_t packet[kNetPacketBufferSize] = {};
    // A leave has length 0, destination 0 and the id as sender. The host then removes the
    // registered player with that id on this connection.
    net_build_header(packet, kNetLeave, 0, 0, id);
    net_write_packet(net_game_socket(net_game), packet);
  }
  return 1.0;
}

double cmd_net_send_message(const RtString& sender, const RtString& destination,
                            const RtString& message) {
  if (net_game == nullptr || message.Length() > kNetMaxPayload) return 0.0;
  int32_t to = id_of(destination);
  // Destination 0 is sent as -1, which delivery treats as everyone.
  if (to == 0) to = -1;
  uint8_t packet[kNetPacketBufferSize] = {};
  net_build_header(packet, kNetText, message.Length(), to, id_of(sender));
  if (message.Length() > 0) {
    std::memcpy(packet + kNetPayload, message.CStr(), static_cast<size_t>(message.Length()));
  }
  return net_write_packet(net_game_socket(net_game), packet) != 0 ? 1.0 : 0.0;
}

RtString cmd_net_get_message(const RtString& id_text) {
  NetGame* game = net_game;
  if (game == nullptr) return RtString();
  const int32_t id = id_of(id_text);
  NetQueueNode* node = nullptr;
  htMutexLock(&game->mutex);
  // The network thread appends to the message queues, so the search and the unlink happen under
  // the mutex.
  for (NetPlayer* player = game->local_players.head; player != nullptr; player = player->next) {
    if (player->id != id) continue;
    if (player->messages.head != nullptr) {
      // The node is unlinked rather than deleted because it is read after the mutex is released.
      node = net_queue_unlink(&player->messages, player->messages.head);
    }
    break;
  }
  htMutexUnlock(&game->mutex);
  if (node == nullptr) return RtString();
  net_last_sender_id = net_sender(node->packet);
  // The text runs from the payload's start to its first zero byte.
  RtString text(reinterpret_cast<const char*>(node->packet + kNetPayload));
  delete node;
  return text;
}

double cmd_net_player_count() {
  uint8_t packet[kNetPacketBufferSize];
  if (!request(kNetCountPlayers, false, 0, packet)) return 0.0;
  return read_i32_le(packet + kNetPayload);
}

RtString cmd_net_player_id_at(double index) {
  uint8_t packet[kNetPacketBufferSize];
  // "0" comes back both when there is no answer and when the host has no visible player at the
  // index.
  if (!request(kNetPlayerIdAt, true, to_int32(index), packet)) return RtString("0");
  return RtString::FromInt(read_i32_le(packet + kNetPayload));
}

RtString cmd_net_player_name(const RtString& id) {
  uint8_t packet[kNetPacketBufferSize];
  if (!request(kNetPlayerName, true, id_of(id), packet)) return RtString("NO_DATA");
  return RtString(reinterpret_cast<const char*>(packet + kNetPayload));
}

RtString cmd_net_local_addresses() {
  net_stop_thread();
  net_reset_game();
  // The listing needs an open socket on port 26000. If that port is taken, the result is empty,
  // and the socket is closed right after the listing.
  const NLsocket socket = nlOpen(kDefaultPort, NL_UNRELIABLE);
  if (socket == NL_INVALID) return RtString();
  NLint count = 0;
  const NLaddress* addresses = nlGetAllLocalAddr(&count);
  nlClose(socket);
  RtString text;
  for (NLint i = 0; addresses != nullptr && i < count; ++i) {
    char one[NL_MAX_STRING_LENGTH];
    text.AppendCString(nlAddrToString(&addresses[i], one));
    if (i + 1 < count) text.AppendCString("|");
    // The length is checked only after an entry is appended, so the last entry may push the text
    // past 4064 bytes before the loop stops.
    if (text.Length() + kAddressListMargin > kAddressListSize) break;
  }
  return text;
}
