// Connections of our HawkNL layer: the UDP handshake between its own sockets and against raw
// peers speaking the wire bytes, its time limit, UDP reads and writes, and TCP.
#include <errno.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "runtime/net/hawknl.h"
#include "tests/runtime/net/net_test_game.h"
#include "tests/runtime/net/raw_peer.h"

namespace {

using net_test::eventually;
using net_test::port_of;

struct Started {
  explicit Started(bool blocking = false) {
    nlInit();
    nlSelectNetwork(NL_IP);
    if (blocking) nlEnable(NL_BLOCKING_IO);
  }
  ~Started() { nlShutdown(); }
};

NLaddress loopback(uint16_t port) {
  NLaddress address;
  nlGetAddrFromName("127.0.0.1", &address);
  nlSetAddrPort(&address, port);
  return address;
}

// nlRead until it gives something other than 0 (or the time runs out).
NLint read_some(NLsocket socket, void* buffer, NLint size) {
  NLint got = 0;
  eventually([&] { return (got = nlRead(socket, buffer, size)) != 0; });
  return got;
}

TEST(NlUdp, HandshakeBetweenSocketsOfTheLayer) {
  Started started;
  const NLsocket listener = nlOpen(0, NL_UNRELIABLE);
  EXPECT_EQ(nlAcceptConnection(listener), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NOT_LISTEN);
  ASSERT_EQ(nlListen(listener), NL_TRUE);
  EXPECT_EQ(nlAcceptConnection(listener), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NO_PENDING);

  const NLsocket client = nlOpen(0, NL_UNRELIABLE);
  const NLaddress target = loopback(port_of(listener));
  ASSERT_EQ(nlConnect(client, &target), NL_TRUE);
  // Until the listener answers, the connection is pending.
  uint8_t buffer[64];
  EXPECT_EQ(nlRead(client, buffer, sizeof buffer), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_CON_PENDING);
  EXPECT_EQ(nlConnect(client, &target), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_CON_PENDING);

  NLsocket accepted = NL_INVALID;
  ASSERT_TRUE(eventually([&] { return (accepted = nlAcceptConnection(listener)) != NL_INVALID; }));
  EXPECT_NE(port_of(accepted), port_of(listener));
  ASSERT_TRUE(eventually([&] { return nlWrite(client, "ping", 4) == 4; }));
  EXPECT_EQ(nlConnect(client, &target), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_CONNECTED);
  // The client's zero-length datagram reads as 0, then the data; one datagram per read, cut
  // to the buffer.
  EXPECT_EQ(read_some(accepted, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);
  ASSERT_EQ(nlWrite(accepted, "a longer answer", 15), 15);
  ASSERT_EQ(nlWrite(accepted, "next", 4), 4);
  EXPECT_EQ(read_some(client, buffer, 6), 6);
  EXPECT_EQ(std::memcmp(buffer, "a long", 6), 0);
  EXPECT_EQ(read_some(client, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::memcmp(buffer, "next", 4), 0);
  // Nothing pending: 0, and the error code stays as it was.
  EXPECT_EQ(nlRead(client, buffer, sizeof buffer), 0);
  EXPECT_EQ(nlGetError(), NL_CONNECTED);
  EXPECT_EQ(nlWrite(client, buffer, NL_MAX_PACKET_LENGTH + 1), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_PACKET_SIZE);
  EXPECT_EQ(nlAcceptConnection(listener), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NO_PENDING);

  // A peer whose port has gone: the next read after a write reports the system error.
  nlClose(client);
  nlWrite(accepted, "x", 1);
  EXPECT_EQ(read_some(accepted, buffer, sizeof buffer), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_SYSTEM_ERROR);
  EXPECT_EQ(nlGetSystemError(), ECONNREFUSED);
}

TEST(NlUdp, ListenerSpeaksTheHandshakeBytes) {
  Started started;
  const NLsocket listener = nlOpen(0, NL_UNRELIABLE);
  ASSERT_EQ(nlListen(listener), NL_TRUE);
  const uint16_t port = port_of(listener);
  raw::Socket stray;
  // Stray datagrams are consumed one per call; a request needs all 27 bytes.
  stray.SendTo(port, raw::Bytes{'H', 'i'});
  stray.SendTo(port, raw::Bytes(raw::kRequest, raw::kRequest + 26));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(eventually([&] {
      return nlAcceptConnection(listener) == NL_INVALID && nlGetError() == NL_NO_PENDING;
    }));
  }
  // raw::Client checks the 24-byte reply from the listening port, the big-endian port and
  // the zero-length datagram from that port.
  raw::Client client;
  NLsocket accepted = NL_INVALID;
  std::thread accepter(
      [&] { eventually([&] { return (accepted = nlAcceptConnection(listener)) != NL_INVALID; }); });
  ASSERT_TRUE(client.Connect(port));
  accepter.join();
  ASSERT_NE(accepted, NL_INVALID);
  EXPECT_EQ(client.connection_port, port_of(accepted));
  uint8_t buffer[16];
  client.socket.Send(raw::Bytes{7, 8, 9});
  EXPECT_EQ(read_some(accepted, buffer, sizeof buffer), 3);
  // The connection only hears its peer.
  stray.SendTo(client.connection_port, raw::Bytes{1});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(nlRead(accepted, buffer, sizeof buffer), 0);

  // No duplicate detection: a second request of the same requester is a second connection.
  const raw::Bytes request(raw::kRequest, raw::kRequest + sizeof raw::kRequest);
  stray.SendTo(port, request);
  stray.SendTo(port, request);
  NLsocket first = NL_INVALID, second = NL_INVALID;
  ASSERT_TRUE(eventually([&] { return (first = nlAcceptConnection(listener)) != NL_INVALID; }));
  ASSERT_TRUE(eventually([&] { return (second = nlAcceptConnection(listener)) != NL_INVALID; }));
  EXPECT_NE(port_of(first), port_of(second));
}

TEST(NlUdp, ClientSpeaksTheHandshakeBytes) {
  Started started;
  raw::Socket server;
  raw::Socket connection;
  const NLsocket client = nlOpen(0, NL_UNRELIABLE);
  const NLaddress target = loopback(server.port());
  ASSERT_EQ(nlConnect(client, &target), NL_TRUE);
  raw::Bytes request;
  uint16_t client_port = 0;
  ASSERT_TRUE(server.Receive(&request, 3000, &client_port));
  EXPECT_EQ(request, raw::Bytes(raw::kRequest, raw::kRequest + 27));
  EXPECT_EQ(client_port, port_of(client));

  // Replies that are too short or say something else are passed over.
  raw::Bytes reply = {static_cast<uint8_t>(connection.port() >> 8),
                      static_cast<uint8_t>(connection.port())};
  reply.insert(reply.end(), raw::kReply, raw::kReply + sizeof raw::kReply);
  ASSERT_EQ(reply.size(), 24u);
  server.SendTo(client_port, raw::Bytes(reply.begin(), reply.begin() + 23));
  raw::Bytes wrong = reply;
  wrong[5] = 'X';
  server.SendTo(client_port, wrong);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  uint8_t buffer[16];
  EXPECT_EQ(nlRead(client, buffer, sizeof buffer), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_CON_PENDING);

  server.SendTo(client_port, reply);
  connection.SendTo(client_port, raw::Bytes());
  raw::Bytes empty = {1};
  uint16_t from = 0;
  ASSERT_TRUE(connection.Receive(&empty, 3000, &from));
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(from, client_port);
  ASSERT_TRUE(eventually([&] { return nlWrite(client, "data", 4) == 4; }));
  raw::Bytes data;
  ASSERT_TRUE(connection.Receive(&data, 3000));
  EXPECT_EQ(data, (raw::Bytes{'d', 'a', 't', 'a'}));
  // The server's zero-length datagram reads as 0 like an empty socket.
  EXPECT_EQ(nlRead(client, buffer, sizeof buffer), 0);
}

TEST(NlUdp, HandshakeWithoutReplyIsRefusedAfterTheTimeLimit) {
  Started started;
  raw::Socket silent;
  const NLaddress target = loopback(silent.port());
  const NLsocket waiting = nlOpen(0, NL_UNRELIABLE);
  ASSERT_EQ(nlConnect(waiting, &target), NL_TRUE);
  // A blocking socket waits inside the call, in a thread of its own meanwhile.
  NLboolean blocking_result = NL_TRUE;
  NLenum blocking_error = NL_NO_ERROR;
  std::chrono::steady_clock::duration blocking_time{};
  std::thread blocking([&] {
    nlEnable(NL_BLOCKING_IO);
    const NLsocket socket = nlOpen(0, NL_UNRELIABLE);
    const auto start = std::chrono::steady_clock::now();
    blocking_result = nlConnect(socket, &target);
    blocking_time = std::chrono::steady_clock::now() - start;
    blocking_error = nlGetError();
  });
  uint8_t buffer[4];
  EXPECT_EQ(nlWrite(waiting, buffer, 1), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_CON_PENDING);
  EXPECT_TRUE(eventually(
      [&] { return nlRead(waiting, buffer, 4) == NL_INVALID && nlGetError() == NL_CON_REFUSED; },
      8000));
  blocking.join();
  EXPECT_EQ(blocking_result, NL_FALSE);
  EXPECT_EQ(blocking_error, NL_CON_REFUSED);
  EXPECT_GE(blocking_time, std::chrono::milliseconds(4500));
  EXPECT_LT(blocking_time, std::chrono::milliseconds(7000));
}

TEST(NlTcp, ConnectAcceptReadWriteAndOrderlyClose) {
  Started started(true);
  const NLsocket listener = nlOpen(0, NL_RELIABLE);
  ASSERT_EQ(nlListen(listener), NL_TRUE);
  const uint16_t port = port_of(listener);
  ASSERT_NE(port, 0);
  const NLsocket client = nlOpen(0, NL_RELIABLE);
  const NLaddress target = loopback(port);
  ASSERT_EQ(nlConnect(client, &target), NL_TRUE);
  const NLsocket served = nlAcceptConnection(listener);
  ASSERT_NE(served, NL_INVALID);

  // More than a UDP datagram may carry goes in one write; partial writes continue.
  const std::vector<uint8_t> big(100000, 0x42);
  std::thread writer([&] {
    NLint sent = 0;
    while (sent < static_cast<NLint>(big.size())) {
      const NLint n = nlWrite(client, big.data() + sent, static_cast<NLint>(big.size()) - sent);
      if (n <= 0) break;
      sent += n;
    }
  });
  std::vector<uint8_t> got(big.size());
  NLint received = 0;
  while (received < static_cast<NLint>(got.size())) {
    const NLint n =
        nlRead(served, got.data() + received, static_cast<NLint>(got.size()) - received);
    ASSERT_GT(n, 0);
    received += n;
  }
  writer.join();
  EXPECT_EQ(got, big);

  // The peer's orderly close ends the stream at every read; a read of 0 bytes says so too.
  EXPECT_EQ(nlWrite(served, "bye", 3), 3);
  EXPECT_EQ(nlClose(served), NL_TRUE);
  uint8_t buffer[8];
  EXPECT_EQ(nlRead(client, buffer, sizeof buffer), 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(nlRead(client, buffer, sizeof buffer), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_MESSAGE_END);
  }
  nlClose(client);
  const NLsocket other = nlOpen(0, NL_RELIABLE);
  ASSERT_EQ(nlConnect(other, &target), NL_TRUE);
  nlGetError();
  EXPECT_EQ(nlRead(other, buffer, 0), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_MESSAGE_END);

  // A refused blocking connect is a system error.
  nlClose(listener);
  const NLsocket refused = nlOpen(0, NL_RELIABLE);
  EXPECT_EQ(nlConnect(refused, &target), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_SYSTEM_ERROR);
  EXPECT_EQ(nlGetSystemError(), ECONNREFUSED);
}

TEST(NlTcp, NonBlockingConnectPendingThenConnectedOrRefused) {
  Started started;
  const NLsocket listener = nlOpen(0, NL_RELIABLE);
  ASSERT_EQ(nlListen(listener), NL_TRUE);
  EXPECT_EQ(nlAcceptConnection(listener), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NO_PENDING);
  const NLaddress target = loopback(port_of(listener));
  const NLsocket client = nlOpen(0, NL_RELIABLE);
  ASSERT_EQ(nlConnect(client, &target), NL_TRUE);
  NLsocket served = NL_INVALID;
  ASSERT_TRUE(eventually([&] { return (served = nlAcceptConnection(listener)) != NL_INVALID; }));
  ASSERT_TRUE(eventually([&] { return nlWrite(client, "abc", 3) == 3; }));
  uint8_t buffer[8];
  EXPECT_EQ(read_some(served, buffer, sizeof buffer), 3);
  // Nothing to read: 0.
  EXPECT_EQ(nlRead(client, buffer, sizeof buffer), 0);

  // A closed port: refused, reported by the next read or write (or at once).
  const uint16_t closed_port = port_of(listener);
  nlClose(listener);
  const NLaddress nobody = loopback(closed_port);
  const NLsocket refused = nlOpen(0, NL_RELIABLE);
  if (nlConnect(refused, &nobody)) {
    EXPECT_TRUE(eventually([&] {
      return nlRead(refused, buffer, sizeof buffer) == NL_INVALID && nlGetError() == NL_CON_REFUSED;
    }));
  } else {
    EXPECT_EQ(nlGetError(), NL_SYSTEM_ERROR);
  }
}

}  // namespace
