// Network games between real processes on 127.0.0.1: netpeer hosts in one and joins in others.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/runtime/net/net_test_game.h"
#include "tests/runtime/net/peer_process.h"

namespace {

// Asks again every 10 ms until the answer is the expected one or the time runs out; returns
// the last answer.
std::string ask_until(PeerProcess& peer, const std::string& command, const std::string& wanted,
                      int timeout_ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string answer;
  do {
    answer = peer.Ask(command);
    if (answer == wanted) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return answer;
}

// Lets the network threads run a few passes, so that a packet that should not arrive would.
void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

class NetTwoProcess : public ::testing::Test {
 protected:
  // Every peer that was not made to vanish ends cleanly (under ThreadSanitizer a reported race
  // ends it with another status).
  void TearDown() override {
    for (auto& peer : peers) {
      if (!peer->Finish()) ADD_FAILURE() << "a peer did not end with status 0";
    }
  }

  // A started peer; the engine start is over once it says "ready".
  PeerProcess* Start() {
    peers.push_back(std::make_unique<PeerProcess>(NETPEER_BINARY));
    EXPECT_EQ(peers.back()->Line(60000), "ready");
    return peers.back().get();
  }
  std::string Port() const { return std::to_string(port); }
  std::string Join() const { return "join 127.0.0.1 " + Port(); }

  uint16_t port = net_test::free_udp_port();
  std::vector<std::unique_ptr<PeerProcess>> peers;
};

TEST_F(NetTwoProcess, IdsCountsNamesAndMessages) {
  auto host = Start();
  auto guest = Start();
  ASSERT_EQ(host->Ask("host " + Port()), "1");
  EXPECT_EQ(host->Ask("add alice"), "101");
  EXPECT_EQ(host->Ask("add bob"), "102");
  // The join registers the guest's hidden player (103) first.
  ASSERT_EQ(guest->Ask(Join()), "1");
  EXPECT_EQ(guest->Ask("add carol"), "104");

  for (PeerProcess* peer : {host, guest}) {
    EXPECT_EQ(peer->Ask("count"), "3");
    EXPECT_EQ(peer->Ask("id 0"), "101");
    EXPECT_EQ(peer->Ask("id 1"), "102");
    EXPECT_EQ(peer->Ask("id 2"), "104");
    EXPECT_EQ(peer->Ask("id 3"), "0");
    EXPECT_EQ(peer->Ask("name 104"), "carol");
    EXPECT_EQ(peer->Ask("name 101"), "alice");
    EXPECT_EQ(peer->Ask("name 999"), "");
  }

  // One player to another, both ways: delivered once, naming the sender.
  EXPECT_EQ(guest->Ask("send 104 101 hello there"), "1");
  EXPECT_EQ(ask_until(*host, "next 101", "104 hello there"), "104 hello there");
  EXPECT_EQ(host->Ask("send 101 104 hi"), "1");
  EXPECT_EQ(ask_until(*guest, "next 104", "101 hi"), "101 hi");
  // Between two players of the host.
  EXPECT_EQ(host->Ask("send 102 101 psst"), "1");
  EXPECT_EQ(ask_until(*host, "next 101", "102 psst"), "102 psst");
  settle();
  EXPECT_EQ(host->Ask("next 101"), "none");
  EXPECT_EQ(guest->Ask("next 104"), "none");

  // To everyone, from each machine: every visible player but the sender, exactly once.
  EXPECT_EQ(host->Ask("send 101 0 all of you"), "1");
  EXPECT_EQ(ask_until(*host, "next 102", "101 all of you"), "101 all of you");
  EXPECT_EQ(ask_until(*guest, "next 104", "101 all of you"), "101 all of you");
  EXPECT_EQ(guest->Ask("send 104 0 yo"), "1");
  EXPECT_EQ(ask_until(*host, "next 101", "104 yo"), "104 yo");
  EXPECT_EQ(ask_until(*host, "next 102", "104 yo"), "104 yo");
  settle();
  for (const char* id : {"101", "102"}) EXPECT_EQ(host->Ask(std::string("next ") + id), "none");
  EXPECT_EQ(guest->Ask("next 104"), "none");

  EXPECT_EQ(guest->Ask("end"), "bye");
  EXPECT_EQ(host->Ask("end"), "bye");
}

TEST_F(NetTwoProcess, LeavesRemoveOnlyTheLeaversOwnPlayers) {
  auto host = Start();
  auto first = Start();
  auto second = Start();
  ASSERT_EQ(host->Ask("host " + Port()), "1");
  EXPECT_EQ(host->Ask("add alice"), "101");
  ASSERT_EQ(first->Ask(Join()), "1");
  EXPECT_EQ(first->Ask("add one"), "103");
  ASSERT_EQ(second->Ask(Join()), "1");
  EXPECT_EQ(second->Ask("add two"), "105");
  EXPECT_EQ(second->Ask("add three"), "106");
  EXPECT_EQ(host->Ask("count"), "4");

  // A leave for another machine's player changes nothing.
  EXPECT_EQ(first->Ask("remove 101"), "1");
  EXPECT_EQ(first->Ask("remove 105"), "1");
  settle();
  EXPECT_EQ(host->Ask("count"), "4");
  // Its own player goes, and nothing else.
  EXPECT_EQ(first->Ask("remove 103"), "1");
  EXPECT_EQ(ask_until(*host, "count", "3"), "3");
  EXPECT_EQ(host->Ask("id 0"), "101");
  EXPECT_EQ(host->Ask("id 1"), "105");
  EXPECT_EQ(host->Ask("id 2"), "106");
  // A machine that ends sends the leaves of all its players.
  EXPECT_EQ(second->Ask("end"), "bye");
  ASSERT_TRUE(second->WaitExit(10000));
  EXPECT_EQ(second->status(), 0);
  EXPECT_EQ(ask_until(*host, "count", "1"), "1");
  EXPECT_EQ(host->Ask("id 0"), "101");
  EXPECT_EQ(first->Ask("id 1"), "0");
}

TEST_F(NetTwoProcess, MachineThatVanishesIsDroppedOnceItsPortIsGone) {
  auto host = Start();
  auto guest = Start();
  ASSERT_EQ(host->Ask("host " + Port()), "1");
  EXPECT_EQ(host->Ask("add alice"), "101");
  ASSERT_EQ(guest->Ask(Join()), "1");
  EXPECT_EQ(guest->Ask("add ghost"), "103");
  EXPECT_EQ(host->Ask("count"), "2");
  guest->Kill();
  // The first packet for the gone machine comes back as unreachable; its players go.
  EXPECT_EQ(host->Ask("send 101 103 still there?"), "1");
  EXPECT_EQ(ask_until(*host, "count", "1"), "1");
  EXPECT_EQ(host->Ask("add bob"), "105");
  EXPECT_EQ(host->Ask("count"), "2");
}

}  // namespace
