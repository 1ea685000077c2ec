// Our HawkNL layer apart from connections: start, network selection and options, per-thread
// errors, the socket table, addresses and names, groups and polling, threads and mutexes, and
// the game's packet writer.
#include "runtime/net/hawknl.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <pthread.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

#include "runtime/net/net_game.h"
#include "tests/runtime/net/raw_peer.h"
#include "tests/runtime/net/udp_pair.h"

namespace {

// nlInit and the IP network for the test's duration.
struct Started {
  // Each Started pairs one nlInit with the one nlShutdown in its destructor, so a test leaves the
  // nesting count where it found it.
  Started() {
    nlInit();
    nlSelectNetwork(NL_IP);
  }
  ~Started() { nlShutdown(); }
};

// Reads the first sizeof(sockaddr_in) bytes of addr as an IPv4 socket address, the layout the
// checks below rely on.
sockaddr_in inet_of(const NLaddress& address) {
  sockaddr_in inet;
  std::memcpy(&inet, address.addr, sizeof inet);
  return inet;
}

// The mutex behaves as error-checking. A second lock by its owner gives EDEADLK, and an unlock by
// another thread or of an unlocked mutex gives EPERM. Destroy sets the handle to nullptr, so a
// second destroy and null arguments give EINVAL.
TEST(HtMutex, ErrorCheckingLockAndUnlock) {
  HTmutex mutex = nullptr;
  ASSERT_EQ(htMutexInit(&mutex), 0);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(htMutexLock(&mutex), 0);
  EXPECT_EQ(htMutexLock(&mutex), EDEADLK);
  int other_unlock = 0;
  std::thread([&] { other_unlock = htMutexUnlock(&mutex); }).join();
  EXPECT_EQ(other_unlock, EPERM);
  EXPECT_EQ(htMutexUnlock(&mutex), 0);
  EXPECT_EQ(htMutexUnlock(&mutex), EPERM);
  EXPECT_EQ(htMutexDestroy(&mutex), 0);
  EXPECT_EQ(mutex, nullptr);
  EXPECT_EQ(htMutexDestroy(&mutex), EINVAL);
  EXPECT_EQ(htMutexLock(nullptr), EINVAL);
  EXPECT_EQ(htMutexInit(nullptr), EINVAL);
}

// Counts one run per call through the pointer it is given, so both threads below can be counted.
void* mark(void* flag) {
  static_cast<std::atomic<int>*>(flag)->fetch_add(1);
  return nullptr;
}

// A detached thread hands back nullptr, while a joinable one hands back its pthread_t, cast back
// here for pthread_join. The loop gives the detached run up to 200 naps of 5 ms to finish.
TEST(HtThread, DetachedJoinableAndTheRealMillisecondSleep) {
  std::atomic<int> runs{0};
  EXPECT_EQ(htThreadCreate(mark, &runs, NL_FALSE), nullptr);
  HThreadID joinable = htThreadCreate(mark, &runs, NL_TRUE);
  ASSERT_NE(joinable, nullptr);
  ASSERT_NE(joinable, reinterpret_cast<HThreadID>(-1));
  EXPECT_EQ(pthread_join(reinterpret_cast<pthread_t>(joinable), nullptr), 0);
  const auto start = std::chrono::steady_clock::now();
  htThreadSleep(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  for (int i = 0; i < 200 && runs < 2; ++i) htThreadSleep(5);
  EXPECT_EQ(runs, 2);
}

// Before nlInit, selecting a network fails with NL_NO_NETWORK. After nlInit, open and name lookup
// fail until NL_IP is chosen. An unknown enum gives NL_INVALID_ENUM, and choosing NL_IP a second
// time gives NL_SELECT_NET_ERROR.
TEST(NlStart, SelectionOptionsAndErrorsKeptPerThread) {
  EXPECT_EQ(nlSelectNetwork(NL_IP), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_NO_NETWORK);
  ASSERT_EQ(nlInit(), NL_TRUE);
  EXPECT_EQ(nlGetError(), NL_NO_ERROR);
  // Nothing works before a network is selected.
  EXPECT_EQ(nlOpen(0, NL_UNRELIABLE), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NO_NETWORK);
  NLaddress address;
  EXPECT_EQ(nlGetAddrFromName("127.0.0.1", &address), NL_FALSE);
  EXPECT_EQ(nlSelectNetwork(0x99), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_INVALID_ENUM);
  EXPECT_EQ(nlSelectNetwork(NL_IP), NL_TRUE);
  EXPECT_EQ(nlSelectNetwork(NL_IP), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_SELECT_NET_ERROR);
  EXPECT_EQ(nlEnable(0x99), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_INVALID_ENUM);
  EXPECT_EQ(nlEnable(NL_SOCKET_STATS), NL_TRUE);
  // NL_BROADCAST is refused with NL_INVALID_TYPE. The successful open that follows keeps that
  // code, which is how the check after it shows that success does not reset the error.
  EXPECT_EQ(nlOpen(0, NL_BROADCAST), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_TYPE);

  // A successful call leaves the error code; each thread has its own.
  const NLsocket socket = nlOpen(0, NL_UNRELIABLE);
  ASSERT_NE(socket, NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_TYPE);
  NLenum other_before = 1, other_after = 1;
  // A new thread starts at NL_NO_ERROR, and its own failure on NL_INVALID does not change the main
  // thread's code.
  std::thread([&] {
    other_before = nlGetError();
    nlClose(NL_INVALID);
    other_after = nlGetError();
  }).join();
  EXPECT_EQ(other_before, NL_NO_ERROR);
  EXPECT_EQ(other_after, NL_INVALID_SOCKET);
  EXPECT_EQ(nlGetError(), NL_INVALID_TYPE);

  // A nested start and shutdown keeps the network and the sockets; the last one ends both.
  nlInit();
  // A nested nlInit resets the error code to NL_NO_ERROR.
  EXPECT_EQ(nlGetError(), NL_NO_ERROR);
  nlShutdown();
  // After the inner shutdown the socket still exists, so the write fails as a system error for an
  // unconnected socket rather than as NL_INVALID_SOCKET.
  EXPECT_EQ(nlWrite(socket, "x", 1), NL_INVALID);  // open, but not connected
  EXPECT_EQ(nlGetError(), NL_SYSTEM_ERROR);
  EXPECT_NE(nlOpen(0, NL_UNRELIABLE), NL_INVALID);
  nlShutdown();
  // The outer shutdown has removed the socket and the selected network, so closing fails and
  // opening reports NL_NO_NETWORK.
  EXPECT_EQ(nlClose(socket), NL_FALSE);
  EXPECT_EQ(nlOpen(0, NL_UNRELIABLE), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NO_NETWORK);
}

TEST(NlSockets, WriteCloseAndIdsNeverReused) {
  nlInit();
  UdpPair pair;
  ASSERT_NE(pair.sender, NL_INVALID);
  EXPECT_EQ(nlWrite(pair.sender, "abc", 3), 3);
  EXPECT_EQ(pair.Receive(), (std::vector<uint8_t>{'a', 'b', 'c'}));
  // The length is checked against NL_MAX_PACKET_LENGTH and refused with NL_PACKET_SIZE. A null
  // buffer gives NL_NULL_POINTER.
  EXPECT_EQ(nlWrite(pair.sender, "x", NL_MAX_PACKET_LENGTH + 1), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_PACKET_SIZE);
  EXPECT_EQ(nlWrite(pair.sender, nullptr, 1), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NULL_POINTER);

  EXPECT_EQ(nlClose(pair.sender), NL_TRUE);
  // A second close of the same id fails with NL_INVALID_SOCKET, and so does any later write on it.
  EXPECT_EQ(nlClose(pair.sender), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
  EXPECT_EQ(nlWrite(pair.sender, "abc", 3), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);

  UdpPair next;
  // Socket ids keep growing, so the closed id is not handed to the next socket.
  EXPECT_GT(next.sender, pair.sender);
  nlShutdown();
}

TEST(NlSockets, LastShutdownClosesEverySocket) {
  nlInit();
  nlInit();
  UdpPair pair;
  nlShutdown();
  // With one nlInit still outstanding, the socket still writes. Only the matching second shutdown
  // closes it.
  EXPECT_EQ(nlWrite(pair.sender, "a", 1), 1);
  nlShutdown();
  EXPECT_EQ(nlWrite(pair.sender, "a", 1), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
  // Not started: nothing happens.
  nlShutdown();
}

// The reader blocks in nlRead on a socket nobody sends to. Closing it from this thread after 50 ms
// ends that read with NL_INVALID and NL_INVALID_SOCKET.
TEST(NlSockets, CloseEndsAWaitingReadOfAnotherThread) {
  Started started;
  nlEnable(NL_BLOCKING_IO);
  const NLsocket socket = nlOpen(0, NL_UNRELIABLE);
  ASSERT_NE(socket, NL_INVALID);
  NLint result = 0;
  NLenum error = NL_NO_ERROR;
  std::thread reader([&] {
    uint8_t buffer[16];
    result = nlRead(socket, buffer, sizeof buffer);
    error = nlGetError();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(nlClose(socket), NL_TRUE);
  reader.join();
  EXPECT_EQ(result, NL_INVALID);
  EXPECT_EQ(error, NL_INVALID_SOCKET);
}

TEST(NlAddress, LayoutAndTextForm) {
  // Fixes the struct layout: driver at byte 32 and valid at byte 36.
  EXPECT_EQ(offsetof(NLaddress, driver), 32u);
  EXPECT_EQ(offsetof(NLaddress, valid), 36u);
  Started started;
  NLaddress address;
  ASSERT_EQ(nlGetAddrFromName("10.1.2.3", &address), NL_TRUE);
  const sockaddr_in inet = inet_of(address);
  EXPECT_EQ(inet.sin_family, AF_INET);
  EXPECT_EQ(inet.sin_addr.s_addr, htonl(0x0A010203u));
  EXPECT_EQ(inet.sin_port, 0);
  EXPECT_EQ(address.valid, NL_TRUE);
  char string[NL_MAX_STRING_LENGTH];
  EXPECT_STREQ(nlAddrToString(&address, string), "10.1.2.3");
  ASSERT_EQ(nlSetAddrPort(&address, 26000), NL_TRUE);
  // 26000 is 0x6590, stored big-endian as addr[2] = 0x65 and addr[3] = 0x90. The text form gains
  // ":26000" only once a port is set.
  EXPECT_EQ(address.addr[2], 26000 >> 8);
  EXPECT_EQ(address.addr[3], 26000 & 0xFF);
  EXPECT_STREQ(nlAddrToString(&address, string), "10.1.2.3:26000");
  // A null address gives nullptr with NL_NULL_POINTER, and a null output buffer also gives
  // nullptr.
  EXPECT_EQ(nlAddrToString(nullptr, string), nullptr);
  EXPECT_EQ(nlGetError(), NL_NULL_POINTER);
  EXPECT_EQ(nlAddrToString(&address, nullptr), nullptr);
}

TEST(NlAddress, NamesNumbersAndFailures) {
  Started started;
  struct Case {
    const char* name;
    bool ok;
    const char* text;  // the address as text afterwards
    NLenum error;      // for a failure
  };
  const Case cases[] = {
      {"127.0.0.1", true, "127.0.0.1", NL_NO_ERROR},
      {"192.168.1.20:80", true, "192.168.1.20:80", NL_NO_ERROR},
      {"localhost", true, "127.0.0.1", NL_NO_ERROR},
      {"localhost:26000", true, "127.0.0.1:26000", NL_NO_ERROR},
      {"no-such-host.invalid", false, "255.255.255.255", NL_SYSTEM_ERROR},
      {"localhost:port", false, "255.255.255.255", NL_BAD_ADDR},
      {"", false, "255.255.255.255", NL_SYSTEM_ERROR},
  };
  for (const Case& c : cases) {
    NLaddress address;
    // Filling the address with 0x5A first shows what each call writes. Every failure leaves valid
    // at NL_FALSE and the address reading as 255.255.255.255. A non-numeric port gives
    // NL_BAD_ADDR, and an unresolvable or empty name gives NL_SYSTEM_ERROR.
    std::memset(&address, 0x5A, sizeof address);
    EXPECT_EQ(nlGetAddrFromName(c.name, &address), c.ok ? NL_TRUE : NL_FALSE) << c.name;
    if (!c.ok) {
      EXPECT_EQ(nlGetError(), c.error) << c.name;
    }
    EXPECT_EQ(address.valid, c.ok ? NL_TRUE : NL_FALSE) << c.name;
    char string[NL_MAX_STRING_LENGTH];
    EXPECT_STREQ(nlAddrToString(&address, string), c.text) << c.name;
  }
  NLaddress address;
  const std::string long_name(300, 'a');
  // A 300-character name is refused with NL_STRING_OVER_RUN, and a null name with NL_NULL_POINTER.
  EXPECT_EQ(nlGetAddrFromName(long_name.c_str(), &address), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_STRING_OVER_RUN);
  EXPECT_EQ(nlGetAddrFromName(nullptr, &address), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_NULL_POINTER);
}

// This machine's address as the library finds it: the host name's first IPv4 address.
in_addr expected_host_address() {
  // Starting from loopback means a failed lookup yields 127.0.0.1. The zeroed buffer and the size
  // minus one keep the host name terminated, and only the first IPv4 result is used.
  in_addr found = {htonl(INADDR_LOOPBACK)};
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &list) == 0) {
    found = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr;
    freeaddrinfo(list);
  }
  return found;
}

TEST(NlAddress, OwnAddressesOfSocketsAndMachine) {
  Started started;
  const NLsocket socket = nlOpen(0, NL_UNRELIABLE);
  NLaddress address;
  ASSERT_EQ(nlGetLocalAddr(socket, &address), NL_TRUE);
  const sockaddr_in inet = inet_of(address);
  // Bound to any address: the machine's own address stands in.
  EXPECT_EQ(inet.sin_addr.s_addr, expected_host_address().s_addr);
  EXPECT_NE(inet.sin_port, 0);
  // An id 1000 past a real socket is unknown and gives NL_INVALID_SOCKET. A null output pointer
  // only makes the call fail.
  EXPECT_EQ(nlGetLocalAddr(socket + 1000, &address), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
  EXPECT_EQ(nlGetLocalAddr(socket, nullptr), NL_FALSE);

  NLint count = 0;
  // Every listed address carries port 0, one of them must be the host address, and a null count
  // pointer gives nullptr.
  const NLaddress* all = nlGetAllLocalAddr(&count);
  ASSERT_NE(all, nullptr);
  ASSERT_GE(count, 1);
  bool has_host_address = false;
  for (NLint i = 0; i < count; ++i) {
    EXPECT_EQ(inet_of(all[i]).sin_port, 0);
    has_host_address =
        has_host_address || inet_of(all[i]).sin_addr.s_addr == expected_host_address().s_addr;
  }
  EXPECT_TRUE(has_host_address);
  EXPECT_EQ(nlGetAllLocalAddr(nullptr), nullptr);
}

TEST(NlGroup, MembersPollingAndErrors) {
  Started started;
  // Group ids start at NL_FIRST_GROUP and grow with each creation.
  const NLint group = nlGroupCreate();
  EXPECT_GE(group, NL_FIRST_GROUP);
  EXPECT_GT(nlGroupCreate(), group);
  NLsocket ready[4];
  // An empty group answers at once, whatever the time-out.
  const auto start = std::chrono::steady_clock::now();
  // The empty group must answer within 500 ms even though 2000 ms is allowed.
  EXPECT_EQ(nlPollGroup(group, NL_READ_STATUS, ready, 4, 2000), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

  NLsocket sockets[3];
  raw::Socket sender;
  for (NLsocket& s : sockets) {
    s = nlOpen(0, NL_UNRELIABLE);
    ASSERT_EQ(nlGroupAddSocket(group, s), NL_TRUE);
  }
  NLaddress own;
  nlGetLocalAddr(sockets[2], &own);
  // Data goes to sockets[2] first and sockets[0] second, yet the poll lists them in the order they
  // were added to the group.
  sender.SendTo(ntohs(inet_of(own).sin_port), raw::Bytes{1});
  nlGetLocalAddr(sockets[0], &own);
  sender.SendTo(ntohs(inet_of(own).sin_port), raw::Bytes{2});
  // Ready sockets in group order.
  ASSERT_EQ(nlPollGroup(group, NL_READ_STATUS, ready, 4, 2000), 2);
  EXPECT_EQ(ready[0], sockets[0]);
  EXPECT_EQ(ready[1], sockets[2]);
  // Two ready sockets do not fit a buffer of 1, so the poll fails with NL_BUFFER_SIZE instead of
  // filling one slot.
  EXPECT_EQ(nlPollGroup(group, NL_READ_STATUS, ready, 1, 0), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_BUFFER_SIZE);
  EXPECT_EQ(nlPollGroup(group, NL_WRITE_STATUS, ready, 4, 0), 3);
  // A null buffer answers 0 rather than NL_INVALID, while still setting NL_NULL_POINTER.
  EXPECT_EQ(nlPollGroup(group, NL_READ_STATUS, nullptr, 4, 0), 0);
  EXPECT_EQ(nlGetError(), NL_NULL_POINTER);
  EXPECT_EQ(nlPollGroup(group + 1000, NL_READ_STATUS, ready, 4, 0), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_GROUP);
  EXPECT_EQ(nlPollGroup(group, 0x99, ready, 4, 0), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_ENUM);

  // Deleting keeps the order; a socket not in the group is reported.
  EXPECT_EQ(nlGroupDeleteSocket(group, sockets[0]), NL_TRUE);
  // A socket that is no longer a member gives NL_SOCKET_NOT_FOUND.
  EXPECT_EQ(nlGroupDeleteSocket(group, sockets[0]), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_SOCKET_NOT_FOUND);
  // The datagram for sockets[2] was never read, so it is still ready, and it is now the only
  // member that is.
  ASSERT_EQ(nlPollGroup(group, NL_READ_STATUS, ready, 4, 0), 1);
  EXPECT_EQ(ready[0], sockets[2]);
  EXPECT_EQ(nlGroupAddSocket(group, NL_INVALID), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
  // A socket closed while in the group fails the poll.
  nlClose(sockets[1]);
  // Polling a group that still holds a closed socket fails as a system error.
  EXPECT_EQ(nlPollGroup(group, NL_READ_STATUS, ready, 4, 0), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_SYSTEM_ERROR);
}

TEST(NlGroup, LimitsAndShutdown) {
  nlInit();
  nlSelectNetwork(NL_IP);
  NLint last = NL_INVALID;
  // Exactly NL_MAX_GROUPS creations succeed; one more fails with NL_OUT_OF_GROUPS.
  for (NLint i = 0; i < NL_MAX_GROUPS; ++i) {
    const NLint group = nlGroupCreate();
    ASSERT_NE(group, NL_INVALID) << i;
    last = group;
  }
  EXPECT_EQ(nlGroupCreate(), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_OUT_OF_GROUPS);
  const NLsocket socket = nlOpen(0, NL_UNRELIABLE);
  // The same socket is accepted NL_MAX_GROUP_SOCKETS times, since members are not checked for
  // duplicates. The next add fails with NL_OUT_OF_GROUP_SOCKETS.
  for (NLint i = 0; i < NL_MAX_GROUP_SOCKETS; ++i)
    ASSERT_EQ(nlGroupAddSocket(last, socket), NL_TRUE);
  EXPECT_EQ(nlGroupAddSocket(last, socket), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_OUT_OF_GROUP_SOCKETS);
  nlShutdown();
  // The last shutdown destroys every group; ids are not handed out again.
  NLsocket ready[1];
  EXPECT_EQ(nlPollGroup(last, NL_READ_STATUS, ready, 1, 0), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_GROUP);
  nlInit();
  // After a new nlInit, group ids carry on past the last one rather than starting over.
  EXPECT_GT(nlGroupCreate(), last);
  nlShutdown();
}

TEST(NetWritePacket, WritesTheHeaderPayloadAndThreeZeroBytes) {
  nlInit();
  UdpPair pair;
  uint8_t buffer[kNetPacketBufferSize] = {};
  net_build_header(buffer, kNetText, 5, -1, 101);
  std::memcpy(buffer + kNetPayload, "hello", 5);
  // The writer fills in the "ZTRN" tag itself, so zeroing the first four bytes must not change
  // what is sent.
  std::memset(buffer, 0, 4);  // the writer stores the tag itself
  EXPECT_EQ(net_write_packet(pair.sender, buffer), 1);
  const std::vector<uint8_t> got = pair.Receive();
  // The expected bytes are the tag, one byte, then 5, -1 and 101 as 4-byte little-endian values:
  // 17 header bytes. Then come the 5 payload bytes and 3 zero bytes, 25 in all, so each packet is
  // its payload plus 20 bytes.
  const std::vector<uint8_t> expected = {'Z',  'T',  'R',  'N',  3,   5, 0, 0, 0,
                                         0xFF, 0xFF, 0xFF, 0xFF, 101, 0, 0, 0, 'h',
                                         'e',  'l',  'l',  'o',  0,   0, 0};
  EXPECT_EQ(got, expected);

  // The longest payload fits; a length that does not is refused before any byte is sent.
  net_build_header(buffer, kNetText, kNetMaxPayload, 0, 1);
  EXPECT_EQ(net_write_packet(pair.sender, buffer), 1);
  EXPECT_EQ(pair.Receive().size(), static_cast<size_t>(kNetMaxPayload + 20));
  net_build_header(buffer, kNetText, kNetMaxPayload + 1, 0, 1);
  EXPECT_EQ(net_write_packet(pair.sender, buffer), 0);
  // A negative length is refused like an oversized one. Pending shows that neither refusal put a
  // datagram on the wire.
  net_build_header(buffer, kNetText, -1, 0, 1);
  EXPECT_EQ(net_write_packet(pair.sender, buffer), 0);
  EXPECT_FALSE(pair.Pending());
  // A write that fails ends the packet.
  net_build_header(buffer, kNetLeave, 0, 0, 1);
  // Writing to NL_INVALID fails, and net_write_packet answers 0.
  EXPECT_EQ(net_write_packet(NL_INVALID, buffer), 0);
  nlShutdown();
}

TEST(NetGameObject, CreatedWithItsStartValues) {
  NetGame* game = create_net_game();
  ASSERT_NE(game, nullptr);
  // A new game starts with next_id 101, no own id, both sockets NL_INVALID, stop_requested set, no
  // thread running and every list empty.
  EXPECT_EQ(game->next_id, 101);
  EXPECT_EQ(game->own_id, -1);
  EXPECT_EQ(game->listen_socket, NL_INVALID);
  EXPECT_EQ(game->socket, NL_INVALID);
  EXPECT_EQ(game->stop_requested, 1);
  EXPECT_EQ(game->thread_running, 0);
  EXPECT_EQ(game->local_players.head, nullptr);
  EXPECT_EQ(game->registered_players.count, 0);
  EXPECT_EQ(game->incoming.head, nullptr);
  EXPECT_EQ(game->replies.count, 0);
  ASSERT_NE(game->mutex, nullptr);
  // The mutex is created ready to use. This code destroys it itself before free_net_game.
  EXPECT_EQ(htMutexLock(&game->mutex), 0);
  EXPECT_EQ(htMutexUnlock(&game->mutex), 0);
  htMutexDestroy(&game->mutex);
  free_net_game(game);
}

}  // namespace
