// Test support: a connected pair of UDP sockets on 127.0.0.1, the sending end registered with
// our HawkNL layer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "runtime/net/hawknl_sockets.h"

struct UdpPair {
  // Receiving end (a plain descriptor, with a 2 s receive time-out).
  int receiver = -1;
  // Sending end, as a layer socket id.
  NLsocket sender = NL_INVALID;

  UdpPair() {
    receiver = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &size);
    timeval timeout = {2, 0};
    setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    sender = nl_register_socket(fd, NL_UNRELIABLE, nl_blocking_default());
  }
  ~UdpPair() { close(receiver); }

  // One datagram, empty after the time-out.
  std::vector<uint8_t> Receive() const {
    std::vector<uint8_t> bytes(4096);
    const ssize_t n = recv(receiver, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
  }
  // Whether a datagram is waiting right now.
  bool Pending() const {
    uint8_t byte;
    return recv(receiver, &byte, 1, MSG_DONTWAIT | MSG_PEEK) >= 0;
  }
};
