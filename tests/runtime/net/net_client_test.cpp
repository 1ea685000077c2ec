// The joining side of a network game in the test process, against a raw host written from
// the wire format: the handshake and every packet it sends, checked byte for byte, and what it
// takes (or refuses) of the host's answers and messages.
#include <gtest/gtest.h>
#include <poll.h>

#include <future>
#include <string>
#include <thread>

#include "runtime/core/string_commands.h"
#include "runtime/net/net_commands.h"
#include "tests/runtime/net/net_test_game.h"
#include "tests/runtime/net/raw_peer.h"

namespace {

using net_test::eventually;
using net_test::locked;
using net_test::text;

// A host on two raw sockets: the listening one, and the one standing for the connection.
struct RawHost {
  raw::Socket listener;
  raw::Socket connection;
  uint16_t client_port = 0;

  // Takes the 27-byte request, answers it as the library does and waits for the client's
  // zero-length datagram on the connection.
  void Accept() {
    raw::Bytes request;
    ASSERT_TRUE(listener.Receive(&request, 3000, &client_port));
    ASSERT_EQ(request, raw::Bytes(raw::kRequest, raw::kRequest + 27));
    const uint16_t port = connection.port();
    raw::Bytes reply = {static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port)};
    reply.insert(reply.end(), raw::kReply, raw::kReply + sizeof raw::kReply);
    listener.SendTo(client_port, reply);
    connection.SendTo(client_port, raw::Bytes());
    connection.Connect(client_port);
    raw::Bytes empty = {1};
    ASSERT_TRUE(connection.Receive(&empty, 3000));
    ASSERT_TRUE(empty.empty());
  }
  raw::Bytes Next(int timeout_ms = 3000) {
    raw::Bytes b;
    if (!connection.Receive(&b, timeout_ms)) b.clear();
    return b;
  }
  void Send(const raw::Bytes& b) { connection.Send(b); }
};

// The join request a client sends for a player.
raw::Bytes join_request(const std::string& name, uint8_t hidden) {
  return raw::packet(1, 0, 0, raw::join_payload(name, hidden));
}

class NetClientTest : public ::testing::Test {
 protected:
  void SetUp() override { net_test::start_game_object(); }
  void TearDown() override { net_test::end_game_object(); }

  // Joins the raw host: the hidden player gets 150, the registration check is answered (after
  // an answer of another type, which must be passed over).
  void Join() {
    std::future<double> joined = std::async(std::launch::async, [this] {
      return cmd_net_join_game(text("127.0.0.1"), text(std::to_string(host.listener.port())));
    });
    host.Accept();
    EXPECT_EQ(host.Next(), join_request("", 1));
    host.Send(raw::packet(2, 150, 0));
    const raw::Bytes check = host.Next();
    EXPECT_EQ(check, raw::packet(104, 0, 150));
    host.Send(raw::packet(101, 150, 0, raw::int_payload(5)));
    host.Send(raw::packet(104, 150, 0, raw::int_payload(1)));
    EXPECT_EQ(joined.get(), 1.0);
  }

  // Adds a local player, answering its join request with the id.
  std::string Add(const std::string& name, int32_t id) {
    std::future<RtString> added =
        std::async(std::launch::async, [&] { return cmd_net_add_player(text(name)); });
    const raw::Bytes request = host.Next();
    EXPECT_EQ(request, join_request(name.substr(0, 127), 0));
    host.Send(raw::packet(2, id, 0));
    return added.get().CStr();
  }

  RawHost host;
};

TEST_F(NetClientTest, JoinAddSendAndRemoveOnTheWire) {
  Join();
  EXPECT_EQ(Add("bob", 151), "151");
  EXPECT_EQ(Add(std::string(200, 'b'), 152), "152");

  // A two-character text: 22 bytes; destination 0 goes out as everyone.
  EXPECT_EQ(cmd_net_send_message(text("151"), text("150"), text("ab")), 1.0);
  EXPECT_EQ(host.Next(), raw::packet(3, 150, 151, raw::text("ab")));
  EXPECT_EQ(cmd_net_send_message(text("151"), text("0"), text("cd")), 1.0);
  EXPECT_EQ(host.Next(), raw::packet(3, -1, 151, raw::text("cd")));
  // The longest text fits, a longer one is refused before anything is sent.
  const std::string longest(kNetMaxPayload, 'x');
  EXPECT_EQ(cmd_net_send_message(text("151"), text("150"), text(longest)), 1.0);
  EXPECT_EQ(host.Next().size(), static_cast<size_t>(kNetMaxPayload + 20));
  EXPECT_EQ(cmd_net_send_message(text("151"), text("150"), text(longest + "y")), 0.0);
  // A negative id sends nothing; another sends its 20-byte leave.
  EXPECT_EQ(cmd_net_remove_player(text("-5")), 1.0);
  EXPECT_EQ(cmd_net_remove_player(text("151")), 1.0);
  EXPECT_EQ(host.Next(), raw::packet(4, 0, 151));
  // Requests carry the hidden player's id and their argument.
  std::future<RtString> name =
      std::async(std::launch::async, [] { return cmd_net_player_name(text("152")); });
  EXPECT_EQ(host.Next(), raw::packet(103, 0, 150, raw::int_payload(152)));
  host.Send(raw::packet(103, 150, 0, raw::text("zed")));
  EXPECT_STREQ(name.get().CStr(), "zed");
  std::future<RtString> id =
      std::async(std::launch::async, [] { return cmd_net_player_id_at(2.9); });
  EXPECT_EQ(host.Next(), raw::packet(102, 0, 150, raw::int_payload(2)));
  host.Send(raw::packet(102, 150, 0, raw::int_payload(152)));
  EXPECT_STREQ(id.get().CStr(), "152");
  EXPECT_TRUE(host.Next(100).empty());
}

TEST_F(NetClientTest, TakesOnlyFittingAnswersAndDeliversMessagesOnce) {
  Join();
  EXPECT_EQ(Add("bob", 151), "151");
  EXPECT_EQ(Add("carl", 152), "152");

  // The count request passes over answers of other types and answers not from the host (sender
  // other than 0).
  std::future<double> count = std::async(std::launch::async, [] { return cmd_net_player_count(); });
  EXPECT_EQ(host.Next(), raw::packet(101, 0, 150));
  host.Send(raw::packet(103, 150, 0, raw::text("late")));
  host.Send(raw::packet(101, 150, 151, raw::int_payload(99)));
  host.Send(raw::packet(101, 150, 0, raw::int_payload(7)));
  EXPECT_EQ(count.get(), 7.0);

  // To everyone: every visible local player but the sender, once; hidden players never.
  host.Send(raw::packet(3, -1, 151, raw::text("all")));
  host.Send(raw::packet(3, 151, 152, raw::text("direct")));
  const auto queued = [](int32_t id) {
    return locked([id](NetGame& g) {
      for (NetPlayer* p = g.local_players.head; p != nullptr; p = p->next) {
        if (p->id == id) return p->messages.count;
      }
      return -1;
    });
  };
  ASSERT_TRUE(eventually([&] { return queued(152) == 1 && queued(151) == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(queued(150), 0);
  EXPECT_STREQ(cmd_net_get_message(text("152")).CStr(), "all");
  EXPECT_STREQ(cmd_net_last_sender_id().CStr(), "151");
  EXPECT_STREQ(cmd_net_get_message(text("152")).CStr(), "");
  EXPECT_STREQ(cmd_net_get_message(text("151")).CStr(), "direct");
  EXPECT_STREQ(cmd_net_last_sender_id().CStr(), "152");
  EXPECT_STREQ(cmd_net_get_message(text("999")).CStr(), "");

  // A join answer that nobody waits for is given back with a leave.
  host.Send(raw::packet(2, 170, 0));
  EXPECT_EQ(host.Next(), raw::packet(4, 0, 170));
  // Unasked answers pile up only to the bound.
  for (int i = 0; i < 100; ++i) host.Send(raw::packet(101, 150, 0, raw::int_payload(i)));
  EXPECT_TRUE(eventually(
      [] { return locked([](NetGame& g) { return g.replies.count; }) == kNetMaxReplies; }));
  // A stranger cannot answer in the host's place.
  raw::Socket stranger;
  std::future<double> again = std::async(std::launch::async, [] { return cmd_net_player_count(); });
  EXPECT_EQ(host.Next(), raw::packet(101, 0, 150));
  stranger.SendTo(host.client_port, raw::packet(101, 150, 0, raw::int_payload(42)));
  EXPECT_EQ(again.get(), 0.0);
}

TEST_F(NetClientTest, JoinWithoutAnswerFailsAndCloses) {
  raw::Socket silent;
  EXPECT_EQ(cmd_net_join_game(text("127.0.0.1"), text(std::to_string(silent.port()))), 0.0);
  EXPECT_EQ(net_game->socket, NL_INVALID);
  EXPECT_EQ(net_game->thread_running, 0);
  raw::Bytes request;
  ASSERT_TRUE(silent.Receive(&request, 100));
  EXPECT_EQ(request.size(), 27u);
  // An unknown host: no socket left behind.
  EXPECT_EQ(cmd_net_join_game(text("no-such-host.invalid"), text("5000")), 0.0);
  EXPECT_EQ(net_game->socket, NL_INVALID);
}

TEST_F(NetClientTest, EmptyAddressJoinsThisMachine) {
  // A host listening on every address of the machine, as a game host does.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in any = raw::loopback(0);
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
  socklen_t size = sizeof any;
  getsockname(fd, reinterpret_cast<sockaddr*>(&any), &size);
  std::future<double> joined = std::async(std::launch::async, [&] {
    return cmd_net_join_game(text(""), text(std::to_string(ntohs(any.sin_port))));
  });
  pollfd entry = {fd, POLLIN, 0};
  ASSERT_EQ(poll(&entry, 1, 3000), 1);
  uint8_t request[64];
  EXPECT_EQ(recv(fd, request, sizeof request, 0), 27);
  EXPECT_EQ(joined.get(), 0.0);
  close(fd);
}

}  // namespace
