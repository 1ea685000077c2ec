// Test support: the network game of the test process without the rest of the engine (the
// game object made and released as engine start and shutdown do), free ports of 127.0.0.1,
// and waits with a deadline.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "runtime/core/rt_string.h"
#include "runtime/net/hawknl.h"
#include "runtime/net/net_game.h"

namespace net_test {

// A UDP port of 127.0.0.1 that the system just handed out and that is free again.
inline uint16_t free_udp_port() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

inline RtString text(const std::string& s) { return RtString(s.c_str()); }

// The local port of a layer socket.
inline uint16_t port_of(NLsocket socket) {
  NLaddress address;
  if (!nlGetLocalAddr(socket, &address)) return 0;
  sockaddr_in inet;
  std::memcpy(&inet, address.addr, sizeof inet);
  return ntohs(inet.sin_port);
}

// Polls the condition every 5 ms until it holds or the time runs out.
inline bool eventually(const std::function<bool()>& condition, int timeout_ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// Reads a value of the game under its mutex.
template <typename F>
auto locked(F read) {
  htMutexLock(&net_game->mutex);
  auto value = read(*net_game);
  htMutexUnlock(&net_game->mutex);
  return value;
}

// Players registered at the host.
inline int32_t registered_count() {
  return locked([](NetGame& g) { return g.registered_players.count; });
}

// Messages waiting for the local player with the id; -1 when there is no such player.
inline int32_t queued_for(int32_t id) {
  return locked([id](NetGame& g) {
    for (NetPlayer* p = g.local_players.head; p != nullptr; p = p->next) {
      if (p->id == id) return p->messages.count;
    }
    return -1;
  });
}

inline void start_game_object() { net_game = create_net_game(); }

// Engine shutdown's part for the game, without the leave packets: thread stopped, sockets
// closed, the library shut down, the game freed.
inline void end_game_object() {
  if (net_game == nullptr) return;
  net_stop_thread();
  if (net_game->listen_socket != NL_INVALID) nlClose(net_game->listen_socket);
  if (net_game->socket != NL_INVALID) nlClose(net_game->socket);
  htMutexDestroy(&net_game->mutex);
  nlShutdown();
  free_net_game(net_game);
  net_game = nullptr;
}

}  // namespace net_test
