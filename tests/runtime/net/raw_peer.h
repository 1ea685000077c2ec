// Test support: a peer written from the wire format alone, on plain sockets of 127.0.0.1, to
// check what the game sends byte for byte and to send it what a real (or hostile) peer would.
// ZTRN packets are built and read here independently of the game's own code.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace raw {

using Bytes = std::vector<uint8_t>;

inline const char kRequest[] = "HawkNL request connection.";
inline const char kReply[] = "HawkNL connection OK.";

inline sockaddr_in loopback(uint16_t port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

inline void put32(Bytes& b, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

inline int32_t get32(const Bytes& b, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return static_cast<int32_t>(u);
}

// A packet as a sender writes it: header, payload, three zero bytes (L + 20 bytes).
inline Bytes packet(uint8_t type, int32_t destination, int32_t sender, const Bytes& payload = {}) {
  Bytes b(17 + payload.size() + 3, 0);
  std::memcpy(b.data(), "ZTRN", 4);
  b[4] = type;
  put32(b, 5, static_cast<int32_t>(payload.size()));
  put32(b, 9, destination);
  put32(b, 13, sender);
  std::copy(payload.begin(), payload.end(), b.begin() + 17);
  return b;
}

inline Bytes int_payload(int32_t v) {
  Bytes b(4);
  put32(b, 0, v);
  return b;
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The 152-byte player record of a join request.
inline Bytes join_payload(const std::string& name, uint8_t hidden) {
  Bytes b(152, 0);
  put32(b, 0, -1);
  put32(b, 4, -1);
  b[8] = hidden;
  std::memcpy(b.data() + 9, name.data(), name.size() < 128 ? name.size() : 128);
  return b;
}

inline uint8_t type_of(const Bytes& b) { return b.size() > 4 ? b[4] : 0; }
inline int32_t length_of(const Bytes& b) { return b.size() >= 9 ? get32(b, 5) : -1; }
inline int32_t destination_of(const Bytes& b) { return b.size() >= 13 ? get32(b, 9) : 0; }
inline int32_t sender_of(const Bytes& b) { return b.size() >= 17 ? get32(b, 13) : 0; }
inline int32_t int_of(const Bytes& b) { return b.size() >= 21 ? get32(b, 17) : 0; }
inline std::string text_of(const Bytes& b) {
  const int32_t length = length_of(b);
  if (length < 0 || b.size() < 17 + static_cast<size_t>(length)) return {};
  return std::string(b.begin() + 17, b.begin() + 17 + length);
}

// One UDP socket on 127.0.0.1 with an ephemeral port.
class Socket {
 public:
  Socket() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in own = loopback(0);
    bind(fd_, reinterpret_cast<const sockaddr*>(&own), sizeof own);
    int size = 1 << 21;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  ~Socket() { Close(); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd() const { return fd_; }
  uint16_t port() const {
    sockaddr_in own = {};
    socklen_t size = sizeof own;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&own), &size);
    return ntohs(own.sin_port);
  }
  void SendTo(uint16_t port, const Bytes& b) const {
    const sockaddr_in to = loopback(port);
    sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // Sends on a connected socket.
  void Send(const Bytes& b) const { send(fd_, b.data(), b.size(), 0); }
  void Connect(uint16_t port) const {
    const sockaddr_in to = loopback(port);
    connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // One datagram and where it came from; false after the time-out.
  bool Receive(Bytes* b, int timeout_ms, uint16_t* from_port = nullptr) const {
    pollfd entry = {fd_, POLLIN, 0};
    if (poll(&entry, 1, timeout_ms) <= 0) return false;
    b->assign(4096, 0);
    sockaddr_in from = {};
    socklen_t size = sizeof from;
    const ssize_t n =
        recvfrom(fd_, b->data(), b->size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n < 0) return false;
    b->resize(static_cast<size_t>(n));
    if (from_port != nullptr) *from_port = ntohs(from.sin_port);
    return true;
  }
  // The next datagram that is a ZTRN packet of the type (others are skipped).
  bool ReceiveType(uint8_t type, Bytes* b, int timeout_ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0 || !Receive(b, static_cast<int>(left))) return false;
      if (b->size() >= 20 && std::memcmp(b->data(), "ZTRN", 4) == 0 && type_of(*b) == type) {
        return true;
      }
    }
  }

 private:
  int fd_ = -1;
};

// A client of a game host that speaks the connection handshake and the join itself.
class Client {
 public:
  Socket socket;
  // The host's port for this connection, once connected.
  uint16_t connection_port = 0;

  // Sends the handshake request to the listening port, takes the reply and the zero-length
  // datagram, connects and sends the zero-length datagram back. False when anything differs.
  bool Connect(uint16_t listen_port, int timeout_ms = 3000) {
    const Bytes request(kRequest, kRequest + sizeof kRequest);
    socket.SendTo(listen_port, request);
    Bytes reply;
    uint16_t from = 0;
    bool got_reply = false;
    bool got_empty = false;
    uint16_t empty_from = 0;
    while (!(got_reply && got_empty)) {
      Bytes b;
      uint16_t source = 0;
      if (!socket.Receive(&b, timeout_ms, &source)) return false;
      if (b.empty()) {
        got_empty = true;
        empty_from = source;
      } else {
        reply = b;
        from = source;
        got_reply = true;
      }
    }
    if (reply.size() != 24 || from != listen_port ||
        std::memcmp(reply.data() + 2, kReply, sizeof kReply) != 0) {
      return false;
    }
    connection_port = static_cast<uint16_t>((reply[0] << 8) | reply[1]);
    if (empty_from != connection_port) return false;
    socket.Connect(connection_port);
    socket.Send(Bytes());
    return true;
  }

  // Registers a player; its id, or -1 without an answer.
  int32_t Join(const std::string& name, uint8_t hidden, int timeout_ms = 3000) {
    socket.Send(packet(1, 0, 0, join_payload(name, hidden)));
    Bytes answer;
    if (!socket.ReceiveType(2, &answer, timeout_ms)) return -1;
    return destination_of(answer);
  }

  // Sends a request as the sender and returns the answer of the same type (empty without).
  Bytes Ask(uint8_t type, int32_t sender, const Bytes& payload = {}, int timeout_ms = 3000) {
    socket.Send(packet(type, 0, sender, payload));
    Bytes answer;
    if (!socket.ReceiveType(type, &answer, timeout_ms)) return {};
    return answer;
  }
};

}  // namespace raw
