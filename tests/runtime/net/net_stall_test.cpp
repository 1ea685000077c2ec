// Peers whose sockets stop taking writes: the send calls of this test binary are wrapped
// (linked with --wrap=send), and a send on a socket connected to the stalled port answers
// EAGAIN, as a full send buffer does. The packet writer gives up after a bounded wait; the host
// drops what it cannot send to a stalled peer, serves everybody else meanwhile without
// spinning, and removes a peer that has taken nothing for 5 s.
#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "runtime/net/net_commands.h"
#include "runtime/net/net_game.h"
#include "tests/runtime/net/net_test_game.h"
#include "tests/runtime/net/raw_peer.h"
#include "tests/runtime/net/udp_pair.h"

namespace {

// The port whose sockets take no writes; 0 for none.
std::atomic<int> stalled_port{0};
// Sends that answered EAGAIN.
std::atomic<int> stalled_sends{0};

int peer_port(int fd) {
  sockaddr_in peer = {};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
      peer.sin_family != AF_INET) {
    return 0;
  }
  return ntohs(peer.sin_port);
}

}  // namespace

extern "C" ssize_t __real_send(int fd, const void* buffer, size_t size, int flags);

extern "C" ssize_t __wrap_send(int fd, const void* buffer, size_t size, int flags) {
  const int port = stalled_port.load();
  if (port != 0 && peer_port(fd) == port) {
    ++stalled_sends;
    errno = EAGAIN;
    return -1;
  }
  return __real_send(fd, buffer, size, flags);
}

namespace {

using net_test::eventually;
using net_test::queued_for;
using net_test::registered_count;
using net_test::text;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds the process has used, all threads.
double cpu_seconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

uint16_t local_port(int fd) {
  sockaddr_in own = {};
  socklen_t size = sizeof own;
  getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size);
  return ntohs(own.sin_port);
}

// The stall ends with the test, whatever it found: a writer that waits for ever gets going.
class Stall : public ::testing::Test {
 protected:
  void TearDown() override { stalled_port = 0; }
};

using NetStalledWrite = Stall;

TEST_F(NetStalledWrite, GivesUpAfterABoundedWait) {
  nlInit();
  nlSelectNetwork(NL_IP);
  {
    UdpPair pair;
    ASSERT_NE(pair.sender, NL_INVALID);
    uint8_t packet[kNetPacketBufferSize] = {};
    net_build_header(packet, kNetText, 2, 102, 101);
    std::memcpy(packet + kNetPayload, "hi", 2);
    stalled_port = local_port(pair.receiver);
    const Clock::time_point start = Clock::now();
    std::future<int32_t> write =
        std::async(std::launch::async, [&] { return net_write_packet(pair.sender, packet); });
    const bool ended = write.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    const double took = seconds_since(start);
    stalled_port = 0;
    EXPECT_TRUE(ended) << "still writing after 3 s";
    EXPECT_EQ(write.get(), 0);
    EXPECT_LT(took, 1.0);
    EXPECT_GT(stalled_sends.load(), 0);
    EXPECT_FALSE(pair.Pending());
    // Once the socket takes writes again, so does the writer.
    EXPECT_EQ(net_write_packet(pair.sender, packet), 1);
    EXPECT_EQ(pair.Receive().size(), 22u);
  }
  nlShutdown();
}

class NetHostStall : public Stall {
 protected:
  void SetUp() override {
    net_test::start_game_object();
    ASSERT_EQ(cmd_net_host_game(text(std::to_string(net_test::free_udp_port()))), 1.0);
    port = net_test::port_of(net_game->listen_socket);
  }
  void TearDown() override {
    Stall::TearDown();
    net_test::end_game_object();
  }

  int32_t Join(raw::Client& client, const std::string& name) {
    EXPECT_TRUE(client.Connect(port));
    return client.Join(name, 0);
  }

  uint16_t port = 0;
};

TEST_F(NetHostStall, OnePeerCannotStallTheHostOrTheOthers) {
  ASSERT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  raw::Client rex, stuck;
  ASSERT_EQ(Join(rex, "rex"), 102);
  ASSERT_EQ(Join(stuck, "stuck"), 103);
  stalled_port = stuck.socket.port();

  // Twenty texts to everyone: the stalled peer's copies are dropped, the others get all.
  constexpr int kTexts = 20;
  for (int i = 0; i < kTexts; ++i) {
    rex.socket.Send(raw::packet(3, -1, 102, raw::text("all " + std::to_string(i))));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  int copies = 0;
  raw::Bytes got;
  while (copies < kTexts && rex.socket.ReceiveType(3, &got, 2000)) ++copies;
  EXPECT_EQ(copies, kTexts);
  EXPECT_TRUE(eventually([] { return queued_for(101) == kTexts; })) << queued_for(101);
  EXPECT_GT(stalled_sends.load(), 0);
  // Requests are still answered (the first registers the host's hidden player), and the
  // stalled peer's player still counts.
  EXPECT_EQ(cmd_net_player_count(), 3.0);
  EXPECT_EQ(registered_count(), 4);

  // Idle with a stalled peer, the host thread sleeps between its passes.
  const double cpu_before = cpu_seconds();
  const Clock::time_point idle = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double cpu_share = (cpu_seconds() - cpu_before) / seconds_since(idle);
  EXPECT_LT(cpu_share, 0.3);

  // A peer that takes writes again gets what is sent from then on and stays in the game.
  stalled_port = 0;
  rex.socket.Send(raw::packet(3, 103, 102, raw::text("back")));
  ASSERT_TRUE(stuck.socket.ReceiveType(3, &got, 3000));
  EXPECT_EQ(raw::text_of(got), "back");
  EXPECT_EQ(registered_count(), 4);

  // A peer that takes nothing for 5 s is gone with its players, as a vanished one is.
  stalled_port = stuck.socket.port();
  const Clock::time_point stalled = Clock::now();
  bool removed = false;
  while (!removed && seconds_since(stalled) < 10) {
    rex.socket.Send(raw::packet(3, 103, 102, raw::text("there?")));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    removed = registered_count() == 3;
  }
  const double took = seconds_since(stalled);
  EXPECT_TRUE(removed);
  EXPECT_GE(took, 4.5);
  EXPECT_LT(took, 8.0);
  EXPECT_EQ(cmd_net_player_count(), 2.0);
  EXPECT_STREQ(cmd_net_player_id_at(1).CStr(), "102");
  EXPECT_EQ(raw::int_of(rex.Ask(104, 102)), 1);
}

}  // namespace
