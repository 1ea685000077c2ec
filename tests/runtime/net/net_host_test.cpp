// The host side of a network game in the test process: its own players through the commands,
// and raw peers on 127.0.0.1 that check the wire byte for byte and send it what a hostile peer
// would.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/string_commands.h"
#include "runtime/net/net_commands.h"
#include "runtime/net/net_pass.h"
#include "tests/runtime/net/net_test_game.h"
#include "tests/runtime/net/raw_peer.h"
#include "tests/support/captured_output.h"

namespace {

using net_test::eventually;
using net_test::locked;
using net_test::queued_for;
using net_test::registered_count;
using net_test::text;

// The text of the newest message waiting for the local player with the id.
std::string newest_for(int32_t id) {
  return locked([id](NetGame& g) {
    for (NetPlayer* p = g.local_players.head; p != nullptr; p = p->next) {
      if (p->id == id && p->messages.tail != nullptr) {
        return std::string(reinterpret_cast<const char*>(p->messages.tail->packet + kNetPayload));
      }
    }
    return std::string();
  });
}

std::string next_message(int32_t id) {
  return cmd_net_get_message(text(std::to_string(id))).CStr();
}

// Sends in small bursts, so that the host's socket buffer never overflows.
void send_paced(raw::Socket& socket, const std::vector<raw::Bytes>& datagrams) {
  for (size_t i = 0; i < datagrams.size(); ++i) {
    socket.Send(datagrams[i]);
    if (i % 32 == 31) std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

class NetHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_test::start_game_object();
    ASSERT_EQ(cmd_net_host_game(text(std::to_string(net_test::free_udp_port()))), 1.0);
    port = net_test::port_of(net_game->listen_socket);
  }
  void TearDown() override { net_test::end_game_object(); }

  // A raw client that has joined with one visible player; its id.
  int32_t JoinRaw(raw::Client& client, const std::string& name, uint8_t hidden = 0) {
    EXPECT_TRUE(client.Connect(port));
    return client.Join(name, hidden);
  }

  uint16_t port = 0;
};

TEST_F(NetHostTest, IdsCountsAndNamesSkipHiddenPlayers) {
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  EXPECT_STREQ(cmd_net_add_player(text("bob")).CStr(), "102");
  // The first request registers the host's hidden player (103), which is not counted.
  EXPECT_EQ(cmd_net_player_count(), 2.0);
  raw::Client client;
  EXPECT_EQ(JoinRaw(client, "", 1), 104);
  EXPECT_EQ(client.Join("dave", 0), 105);
  EXPECT_STREQ(cmd_net_add_player(text("erin")).CStr(), "106");
  EXPECT_EQ(cmd_net_player_count(), 4.0);
  const char* ids[] = {"101", "102", "105", "106", "0"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(cmd_net_player_id_at(i).CStr(), ids[i]) << i;
  EXPECT_STREQ(cmd_net_player_id_at(-1).CStr(), "0");
  EXPECT_STREQ(cmd_net_player_name(text("105")).CStr(), "dave");
  EXPECT_STREQ(cmd_net_player_name(text("101")).CStr(), "alice");
  EXPECT_STREQ(cmd_net_player_name(text("999")).CStr(), "");
  // Names of more than 127 bytes, or without a terminator in the packet, are cut.
  const std::string long_name(200, 'n');
  EXPECT_STREQ(cmd_net_add_player(text(long_name)).CStr(), "107");
  EXPECT_EQ(std::string(cmd_net_player_name(text("107")).CStr()), long_name.substr(0, 127));
  raw::Bytes join = raw::join_payload("", 0);
  std::fill(join.begin() + 9, join.begin() + 137, 'N');
  client.socket.Send(raw::packet(1, 0, 0, join));
  raw::Bytes answer;
  ASSERT_TRUE(client.socket.ReceiveType(2, &answer, 3000));
  EXPECT_EQ(std::string(cmd_net_player_name(text("108")).CStr()), std::string(127, 'N'));
}

TEST_F(NetHostTest, AnswersOnTheWire) {
  raw::Client client;
  ASSERT_TRUE(client.Connect(port));
  client.socket.Send(raw::packet(1, 0, 0, raw::join_payload("rex", 0)));
  raw::Bytes answer;
  ASSERT_TRUE(client.socket.ReceiveType(2, &answer, 3000));
  // The join answer: 20 bytes, the new id as destination, sender 0.
  EXPECT_EQ(answer, raw::packet(2, 101, 0));
  EXPECT_EQ(answer.size(), 20u);

  struct Query {
    uint8_t type;
    raw::Bytes payload;
    raw::Bytes expected;
  };
  const Query queries[] = {
      {101, {}, raw::packet(101, 101, 0, raw::int_payload(1))},
      {102, raw::int_payload(0), raw::packet(102, 101, 0, raw::int_payload(101))},
      {102, raw::int_payload(1), raw::packet(102, 101, 0, raw::int_payload(0))},
      {103, raw::int_payload(101), raw::packet(103, 101, 0, raw::text("rex"))},
      {103, raw::int_payload(7), raw::packet(103, 101, 0)},
      {104, {}, raw::packet(104, 101, 0, raw::int_payload(1))},
  };
  for (const Query& q : queries) {
    EXPECT_EQ(client.Ask(q.type, 101, q.payload), q.expected) << int(q.type);
  }
  // Requests of a sender that did not join here, or not addressed to the host, get nothing.
  EXPECT_TRUE(client.Ask(101, 555, {}, 300).empty());
  client.socket.Send(raw::packet(101, 7, 101));
  EXPECT_FALSE(client.socket.ReceiveType(101, &answer, 300));
  // The leave takes the player away.
  client.socket.Send(raw::packet(4, 0, 101));
  EXPECT_TRUE(eventually([] { return registered_count() == 0; }));
}

TEST_F(NetHostTest, TextsDeliveredRelayedAndSentToEveryoneOnce) {
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  EXPECT_STREQ(cmd_net_add_player(text("bob")).CStr(), "102");
  raw::Client client;
  ASSERT_EQ(JoinRaw(client, "rex"), 103);

  // Between the host's own players.
  EXPECT_EQ(cmd_net_send_message(text("101"), text("102"), text("hi")), 1.0);
  ASSERT_TRUE(eventually([] { return queued_for(102) == 1; }));
  EXPECT_EQ(next_message(102), "hi");
  EXPECT_STREQ(cmd_net_last_sender_id().CStr(), "101");
  EXPECT_EQ(next_message(102), "");
  // From the raw machine to a host player.
  client.socket.Send(raw::packet(3, 101, 103, raw::text("yo")));
  ASSERT_TRUE(eventually([] { return queued_for(101) == 1; }));
  EXPECT_EQ(next_message(101), "yo");
  EXPECT_STREQ(cmd_net_last_sender_id().CStr(), "103");
  // Relayed unchanged to the raw machine: 22 bytes for a two-character text.
  EXPECT_EQ(cmd_net_send_message(text("101"), text("103"), text("ab")), 1.0);
  raw::Bytes got;
  ASSERT_TRUE(client.socket.ReceiveType(3, &got, 3000));
  EXPECT_EQ(got, raw::packet(3, 103, 101, raw::text("ab")));
  EXPECT_EQ(got.size(), 22u);

  // To everyone from the host: its other player once, the raw machine's connection once.
  EXPECT_EQ(cmd_net_send_message(text("101"), text("0"), text("all")), 1.0);
  ASSERT_TRUE(client.socket.ReceiveType(3, &got, 3000));
  EXPECT_EQ(got, raw::packet(3, -1, 101, raw::text("all")));
  ASSERT_TRUE(eventually([] { return queued_for(102) == 1; }));
  // From the raw machine to everyone: each host player once, and one copy back to it.
  client.socket.Send(raw::packet(3, -1, 103, raw::text("hey")));
  ASSERT_TRUE(client.socket.ReceiveType(3, &got, 3000));
  EXPECT_EQ(raw::text_of(got), "hey");
  ASSERT_TRUE(eventually([] { return queued_for(101) == 1 && queued_for(102) == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(client.socket.ReceiveType(3, &got, 100));
  EXPECT_EQ(queued_for(101), 1);
  EXPECT_EQ(queued_for(102), 2);
  EXPECT_EQ(next_message(102), "all");
  EXPECT_EQ(next_message(102), "hey");
  EXPECT_EQ(next_message(101), "hey");
}

TEST_F(NetHostTest, QueuesAndRegistrationsStayWithinTheirBounds) {
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  raw::Client client;
  ASSERT_EQ(JoinRaw(client, "rex"), 102);
  std::vector<raw::Bytes> texts;
  for (int i = 0; i < 300; ++i)
    texts.push_back(raw::packet(3, 101, 102, raw::text(std::to_string(i))));
  send_paced(client.socket, texts);
  // The oldest messages make room: the last 256 stay.
  ASSERT_TRUE(eventually([] { return newest_for(101) == "299"; }));
  EXPECT_EQ(queued_for(101), kNetMaxQueuedMessages);
  EXPECT_EQ(next_message(101), "44");

  // One connection registers at most 10 players: of 1,100 join requests, 9 more are answered.
  const std::vector<raw::Bytes> joins(1100, raw::packet(1, 0, 0, raw::join_payload("many", 0)));
  send_paced(client.socket, joins);
  int answers = 0;
  for (raw::Bytes answer; client.socket.ReceiveType(2, &answer, 500);) ++answers;
  EXPECT_EQ(answers, kNetMaxPlayersPerConnection - 1);
  EXPECT_EQ(registered_count(), 1 + kNetMaxPlayersPerConnection);
  // Registered players still get their answers; an honest joiner and the host's own players
  // (its hidden one for the count among them) still find room.
  EXPECT_EQ(raw::int_of(client.Ask(104, 102)), 1);
  raw::Client honest;
  EXPECT_EQ(JoinRaw(honest, "honest"), 112);
  EXPECT_STREQ(cmd_net_add_player(text("bob")).CStr(), "113");
  EXPECT_EQ(cmd_net_player_count(), 13.0);
}

// A full queue drops the oldest message of the sender holding most of it: one sender's flood
// to a player evicts none of another sender's messages.
TEST_F(NetHostTest, AFloodingSenderEvictsOnlyItsOwnMessages) {
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  raw::Client flooder;
  ASSERT_EQ(JoinRaw(flooder, "rex"), 102);
  raw::Client other;
  ASSERT_EQ(JoinRaw(other, "sam"), 103);
  std::vector<raw::Bytes> flood;
  for (int i = 0; i < 2000; ++i) {
    flood.push_back(raw::packet(3, 101, 102, raw::text("rex " + std::to_string(i))));
    if (i % 20 == 0) {
      other.socket.Send(raw::packet(3, 101, 103, raw::text("sam " + std::to_string(i / 20))));
    }
    if (i % 32 == 31) {
      send_paced(flooder.socket, flood);
      flood.clear();
    }
  }
  send_paced(flooder.socket, flood);
  ASSERT_TRUE(eventually([] { return newest_for(101) == "rex 1999"; }));
  EXPECT_EQ(queued_for(101), kNetMaxQueuedMessages);
  int from_sam = 0;
  for (std::string m = next_message(101); !m.empty(); m = next_message(101)) {
    if (m.rfind("sam ", 0) == 0) {
      EXPECT_EQ(m, "sam " + std::to_string(from_sam++));
    }
  }
  EXPECT_EQ(from_sam, 100);
}

// Handshakes sent at about 1,000 a second, none of them going on to join, keep no honest joiner
// out: each pass takes every handshake waiting.
TEST_F(NetHostTest, HonestJoinsGetThroughAHandshakeFlood) {
  std::atomic<bool> flooding{true};
  std::thread flood([this, &flooding] {
    raw::Socket socket;
    const raw::Bytes request(raw::kRequest, raw::kRequest + sizeof raw::kRequest);
    while (flooding) {
      socket.SendTo(port, request);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int joined = 0;
  for (int i = 0; i < 5; ++i) {
    raw::Client client;
    if (client.Connect(port, 2000) && client.Join("honest", 0, 2000) > 0) ++joined;
  }
  flooding = false;
  flood.join();
  EXPECT_EQ(joined, 5);
}

TEST_F(NetHostTest, HostileDatagramsChangeNothing) {
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  EXPECT_STREQ(cmd_net_add_player(text("bob")).CStr(), "102");
  raw::Client client;
  ASSERT_EQ(JoinRaw(client, "rex"), 103);
  const int32_t before = registered_count();

  raw::Bytes short_packet = raw::packet(3, 102, 103, raw::text("x"));
  short_packet.resize(19);
  raw::Bytes wrong_tag = raw::packet(4, 0, 103);
  wrong_tag[3] = 'X';
  auto with_length = [](raw::Bytes b, int32_t length) {
    raw::put32(b, 5, length);
    return b;
  };
  raw::Bytes past_buffer = raw::packet(3, 102, 103, raw::Bytes(2051, 'p'));
  raw::Bytes short_join = raw::packet(1, 0, 0, raw::Bytes(100, 0));
  const std::vector<raw::Bytes> hostile = {
      short_packet,
      wrong_tag,
      with_length(raw::packet(3, 102, 103, raw::text("neg")), -1),
      past_buffer,
      // Length beyond what arrived.
      with_length(raw::packet(3, 102, 103), 5),
      short_join,
      raw::packet(102, 0, 103),
      raw::packet(103, 0, 103, raw::Bytes(3, 0)),
      // A request in the name of a player that joined elsewhere.
      raw::packet(104, 0, 101),
      // Texts and leaves for players that joined elsewhere.
      raw::packet(3, 102, 101, raw::text("spoof")),
      raw::packet(4, 0, 101),
      raw::packet(4, 0, 102),
      // Answers have no place on a host connection.
      raw::packet(2, 0, 0),
      raw::packet(101, 0, 0, raw::int_payload(9)),
      raw::packet(77, 0, 103),
      raw::Bytes(2068, 0xFF),
      raw::Bytes(),
  };
  for (const raw::Bytes& b : hostile) client.socket.Send(b);
  // The same sent to the listening port, and to the connection from another socket.
  raw::Socket stranger;
  for (const raw::Bytes& b : hostile) stranger.SendTo(port, b);
  stranger.SendTo(port, raw::packet(4, 0, 103));
  stranger.SendTo(client.connection_port, raw::packet(4, 0, 103));
  stranger.SendTo(client.connection_port, raw::packet(3, 101, 103, raw::text("sneak")));

  // Still answered, with no other answer before or after, and nothing changed.
  client.socket.Send(raw::packet(101, 0, 103));
  raw::Bytes answer;
  ASSERT_TRUE(client.socket.Receive(&answer, 3000));
  EXPECT_EQ(answer, raw::packet(101, 103, 0, raw::int_payload(3)));
  EXPECT_FALSE(client.socket.Receive(&answer, 200));
  EXPECT_EQ(registered_count(), before);
  EXPECT_EQ(queued_for(101), 0);
  EXPECT_EQ(queued_for(102), 0);
  EXPECT_EQ(locked([](NetGame& g) { return g.replies.count; }), 0);
  EXPECT_EQ(cmd_net_player_count(), 3.0);
}

// Open descriptors of the process.
int open_descriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

TEST_F(NetHostTest, FloodsOfJunkAndHandshakesAreBounded) {
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  raw::Client client;
  ASSERT_EQ(JoinRaw(client, "rex"), 102);
  raw::Socket flooder;
  const int descriptors = open_descriptors();

  std::vector<raw::Bytes> junk;
  for (int i = 0; i < 3000; ++i) {
    raw::Bytes b(static_cast<size_t>(i % 300), static_cast<uint8_t>(i));
    if (i % 3 == 0) b = raw::packet(3, 101, 102, raw::text("z"));
    junk.push_back(b);
  }
  std::thread flood([&] { send_paced(client.socket, junk); });
  // Handshakes from one socket: each is a connection, up to 100 in all (the host's own and
  // rex's among them); each later one takes the place of the oldest that has no player.
  const raw::Bytes request(raw::kRequest, raw::kRequest + sizeof raw::kRequest);
  int replies = 0;
  for (int i = 0; i < 120; ++i) {
    flooder.SendTo(port, request);
    if (i % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  flood.join();
  raw::Bytes b;
  while (replies < 99 && flooder.Receive(&b, 3000)) replies += b.size() == 24 ? 1 : 0;
  ASSERT_GE(replies, 99);
  EXPECT_LE(open_descriptors(), descriptors + kNetMaxConnections);
  // Every slot is taken, by strays mostly: a newcomer still gets in.
  raw::Client late;
  ASSERT_TRUE(late.Connect(port));
  EXPECT_EQ(late.Join("late", 0), 103);
  EXPECT_LE(open_descriptors(), descriptors + kNetMaxConnections);
  // The registered machine is still served, the queue stays bounded.
  EXPECT_EQ(raw::int_of(client.Ask(104, 102)), 1);
  EXPECT_EQ(cmd_net_player_count(), 3.0);
  EXPECT_GT(queued_for(101), 0);
  EXPECT_LE(queued_for(101), kNetMaxQueuedMessages);
}

// Handshakes that are never followed by a player: the host's own connection (no player of its
// own yet) and a registered machine keep their places, the strays make room for a newcomer and
// are reclaimed once silent for long enough.
TEST_F(NetHostTest, SilentHandshakesCannotLockTheGame) {
  raw::Client rex;
  ASSERT_EQ(JoinRaw(rex, "rex"), 101);
  const int descriptors = open_descriptors();
  raw::Socket stray;
  const raw::Bytes request(raw::kRequest, raw::kRequest + sizeof raw::kRequest);
  for (int i = 0; i < 110; ++i) {
    stray.SendTo(port, request);
    if (i % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  int replies = 0;
  raw::Bytes b;
  while (replies < 110 && stray.Receive(&b, 3000)) replies += b.size() == 24 ? 1 : 0;
  ASSERT_EQ(replies, 110);

  raw::Client late;
  ASSERT_TRUE(late.Connect(port));
  EXPECT_EQ(late.Join("late", 0), 102);
  // Strays go once silent for their time; the connections with players stay. Left above the
  // count before: the stray's own socket, the newcomer's and its connection.
  EXPECT_TRUE(eventually([&] { return open_descriptors() <= descriptors + 3; }, 9000))
      << open_descriptors() - descriptors;
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "103");
  EXPECT_EQ(raw::int_of(rex.Ask(104, 101)), 1);
  EXPECT_EQ(cmd_net_player_count(), 3.0);
}

// A game whose 100 connections all carry players turns a newcomer away.
TEST_F(NetHostTest, NewcomerIsClosedWhenEveryConnectionHasPlayers) {
  // The host's own connection and 99 machines with a player each, joining four at a time.
  std::vector<raw::Client> machines(kNetMaxConnections - 1);
  std::vector<int32_t> ids(machines.size(), -1);
  std::vector<std::thread> joiners;
  for (size_t first = 0; first < 4; ++first) {
    joiners.emplace_back([&, first] {
      for (size_t i = first; i < machines.size(); i += 4) {
        if (machines[i].Connect(port)) ids[i] = machines[i].Join("m", 0);
      }
    });
  }
  for (std::thread& joiner : joiners) joiner.join();
  const int32_t first_id = ids[0];
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], 101 + static_cast<int32_t>(i));
  raw::Client late;
  ASSERT_TRUE(late.Connect(port));
  EXPECT_EQ(late.Join("late", 0, 300), -1);
  EXPECT_EQ(raw::int_of(machines[0].Ask(104, first_id)), 1);
}

TEST_F(NetHostTest, VanishedMachineLosesItsPlayers) {
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  raw::Client quiet;
  ASSERT_EQ(JoinRaw(quiet, "stays"), 102);
  {
    raw::Client gone;
    ASSERT_EQ(JoinRaw(gone, "one"), 103);
    ASSERT_EQ(gone.Join("two", 0), 104);
  }
  EXPECT_EQ(cmd_net_player_count(), 4.0);
  // The first packet for it is reported unreachable; both its players go.
  EXPECT_EQ(cmd_net_send_message(text("101"), text("103"), text("there?")), 1.0);
  EXPECT_TRUE(eventually([] { return cmd_net_player_count() == 2.0; }));
  EXPECT_STREQ(cmd_net_player_id_at(1).CStr(), "102");
  EXPECT_EQ(raw::int_of(quiet.Ask(104, 102)), 1);
}

// Ten machines vanish; texts to everyone follow at once. The host learns that each is gone
// from the writes of the relay: the two copies for each machine go out in one pass, and the
// second one's failure is the only report, since it takes the pending error with it.
TEST_F(NetHostTest, VanishedMachinesAreDroppedWhenARelayWriteFails) {
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  raw::Client quiet;
  ASSERT_EQ(JoinRaw(quiet, "stays"), 102);
  {
    std::vector<std::unique_ptr<raw::Client>> gone;
    for (int i = 0; i < 10; ++i) {
      gone.push_back(std::make_unique<raw::Client>());
      ASSERT_EQ(JoinRaw(*gone.back(), "g" + std::to_string(i)), 103 + i);
    }
  }
  ASSERT_EQ(registered_count(), 12);
  const int descriptors = open_descriptors();
  quiet.socket.Send(raw::packet(3, -1, 102, raw::text("one")));
  quiet.socket.Send(raw::packet(3, -1, 102, raw::text("two")));
  EXPECT_TRUE(eventually([] { return registered_count() == 2; })) << registered_count();
  EXPECT_EQ(open_descriptors(), descriptors - 10);
  ASSERT_TRUE(eventually([] { return queued_for(101) == 2; }));
  EXPECT_EQ(next_message(101), "one");
  EXPECT_EQ(next_message(101), "two");
  EXPECT_EQ(cmd_net_player_count(), 2.0);
  EXPECT_EQ(raw::int_of(quiet.Ask(104, 102)), 1);
}

TEST_F(NetHostTest, HostingAgainEndsTheOldGame) {
  raw::Client client;
  ASSERT_EQ(JoinRaw(client, "rex"), 101);
  const uint16_t old_port = port;
  ASSERT_EQ(cmd_net_host_game(text(std::to_string(net_test::free_udp_port()))), 1.0);
  EXPECT_NE(net_test::port_of(net_game->listen_socket), old_port);
  EXPECT_EQ(registered_count(), 0);
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  // The old connection is gone with the old game.
  EXPECT_TRUE(client.Ask(104, 101, {}, 300).empty());
}

TEST_F(NetHostTest, LocalAddressesEndTheGame) {
  const RtString list = cmd_net_local_addresses();
  EXPECT_EQ(net_game->thread_running, 0);
  EXPECT_EQ(net_game->socket, NL_INVALID);
  EXPECT_EQ(net_game->listen_socket, NL_INVALID);
  // Empty only when the listing's port is taken by someone else.
  if (list.Length() == 0) GTEST_SKIP() << "port 26000 is in use";
  std::string rest = list.CStr();
  for (;;) {
    const size_t bar = rest.find('|');
    const std::string one = rest.substr(0, bar);
    unsigned a, b, c, d;
    char tail;
    EXPECT_EQ(std::sscanf(one.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail), 4) << one;
    if (bar == std::string::npos) break;
    rest.erase(0, bar + 1);
  }
}

TEST(NetHostPorts, DefaultPortAndPortsCutToSixteenBits) {
  net_test::start_game_object();
  for (const char* port : {"", "0", "-5"}) {
    if (cmd_net_host_game(text(port)) == 1.0) {
      EXPECT_EQ(net_test::port_of(net_game->listen_socket), 26000) << port;
    } else {
      EXPECT_EQ(net_game->listen_socket, NL_INVALID);
    }
  }
  // 65536 cuts to port 0: an ephemeral port, and the host still reaches itself.
  ASSERT_EQ(cmd_net_host_game(text("65536")), 1.0);
  EXPECT_NE(net_test::port_of(net_game->listen_socket), 0);
  EXPECT_STREQ(cmd_net_add_player(text("alice")).CStr(), "101");
  net_test::end_game_object();
}

TEST(NetHostThread, FatalAcceptErrorClosesTheSocketsAndEndsTheThread) {
  net_test::start_game_object();
  nlInit();
  nlSelectNetwork(NL_IP);
  // A "listening" socket that never listened: the accept fails with NL_NOT_LISTEN.
  net_game->listen_socket = nlOpen(0, NL_UNRELIABLE);
  net_game->socket = nlOpen(0, NL_UNRELIABLE);
  const NLsocket listen_socket = net_game->listen_socket;
  net_game->is_host = 1;
  capture_stdout();
  ASSERT_TRUE(net_start_thread(net_game));
  EXPECT_TRUE(eventually([] { return locked([](NetGame& g) { return g.thread_running; }) == 0; }));
  const std::string out = captured_stdout();
  EXPECT_EQ(out, "{ server thread - UP\nCannot Accept connection\n");
  EXPECT_EQ(net_game_socket(net_game), NL_INVALID);
  EXPECT_EQ(net_game->listen_socket, NL_INVALID);
  EXPECT_EQ(nlClose(listen_socket), NL_FALSE);
  EXPECT_EQ(net_game->stop_requested, 1);
  // A stop asked at once after a start never waits for a thread that has not begun.
  ASSERT_TRUE(net_start_thread(net_game));
  net_stop_thread();
  EXPECT_EQ(net_game->thread_running, 0);
  net_test::end_game_object();
}

TEST(NetCommandsWithoutAGame, GiveTheirFailureValues) {
  // No game object at all: at once.
  EXPECT_EQ(cmd_net_host_game(text("5000")), 0.0);
  EXPECT_EQ(cmd_net_join_game(text("127.0.0.1"), text("5000")), 0.0);
  EXPECT_STREQ(cmd_net_add_player(text("a")).CStr(), "-1");
  EXPECT_EQ(cmd_net_send_message(text("1"), text("2"), text("x")), 0.0);
  EXPECT_STREQ(cmd_net_get_message(text("1")).CStr(), "");
  EXPECT_EQ(cmd_net_remove_player(text("1")), 1.0);
  EXPECT_EQ(cmd_net_player_count(), 0.0);
  EXPECT_STREQ(cmd_net_player_id_at(0).CStr(), "0");
  EXPECT_STREQ(cmd_net_player_name(text("1")).CStr(), "NO_DATA");
  // A game object but no game: the request times out.
  net_test::start_game_object();
  EXPECT_STREQ(cmd_net_player_name(text("101")).CStr(), "NO_DATA");
  EXPECT_EQ(cmd_net_send_message(text("1"), text("2"), text("x")), 0.0);
  EXPECT_EQ(cmd_net_remove_player(text("-1")), 1.0);
  net_test::end_game_object();
}

}  // namespace
