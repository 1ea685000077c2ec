// Our HawkNL layer's mutex, close, write and shutdown, and the packet writer of the game.
#include <errno.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "runtime/net/hawknl.h"
#include "runtime/net/net_game.h"
#include "tests/runtime/net/udp_pair.h"

namespace {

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

TEST(NlSockets, WriteCloseAndIdsNeverReused) {
  nlInit();
  UdpPair pair;
  ASSERT_NE(pair.sender, NL_INVALID);
  EXPECT_EQ(nlWrite(pair.sender, "abc", 3), 3);
  EXPECT_EQ(pair.Receive(), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(nlWrite(pair.sender, "x", NL_MAX_PACKET_LENGTH + 1), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_PACKET_SIZE);
  EXPECT_EQ(nlWrite(pair.sender, nullptr, 1), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_NULL_POINTER);

  EXPECT_EQ(nlClose(pair.sender), NL_TRUE);
  EXPECT_EQ(nlClose(pair.sender), NL_FALSE);
  EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
  EXPECT_EQ(nlWrite(pair.sender, "abc", 3), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);

  UdpPair next;
  EXPECT_GT(next.sender, pair.sender);
  nlShutdown();
}

TEST(NlSockets, LastShutdownClosesEverySocket) {
  nlInit();
  nlInit();
  UdpPair pair;
  nlShutdown();
  EXPECT_EQ(nlWrite(pair.sender, "a", 1), 1);
  nlShutdown();
  EXPECT_EQ(nlWrite(pair.sender, "a", 1), NL_INVALID);
  EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
  // Not started: nothing happens.
  nlShutdown();
}

TEST(NetWritePacket, WritesTheHeaderPayloadAndThreeZeroBytes) {
  nlInit();
  UdpPair pair;
  uint8_t buffer[kNetPacketBufferSize] = {};
  net_build_header(buffer, NET_TEXT, 5, -1, 101);
  std::memcpy(buffer + NET_PAYLOAD, "hello", 5);
  std::memset(buffer, 0, 4);  // the writer stores the tag itself
  EXPECT_EQ(net_write_packet(pair.sender, buffer), 1);
  const std::vector<uint8_t> got = pair.Receive();
  const std::vector<uint8_t> expected = {'Z', 'T', 'R', 'N', 3,   5,   0,   0,   0,   0xFF, 0xFF,
                                         0xFF, 0xFF, 101, 0,   0,   0,   'h', 'e', 'l', 'l',  'o',
                                         0,   0,   0};
  EXPECT_EQ(got, expected);

  // A length that does not fit the buffer is refused before any byte is sent.
  net_build_header(buffer, NET_TEXT, kNetMaxPayload + 1, 0, 1);
  EXPECT_EQ(net_write_packet(pair.sender, buffer), 0);
  net_build_header(buffer, NET_TEXT, -1, 0, 1);
  EXPECT_EQ(net_write_packet(pair.sender, buffer), 0);
  EXPECT_FALSE(pair.Pending());
  // A write that fails ends the packet.
  net_build_header(buffer, NET_LEAVE, 0, 0, 1);
  EXPECT_EQ(net_write_packet(NL_INVALID, buffer), 0);
  nlShutdown();
}

TEST(NetGameObject, CreatedWithItsStartValues) {
  NetGame* game = create_net_game();
  ASSERT_NE(game, nullptr);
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
  EXPECT_EQ(htMutexLock(&game->mutex), 0);
  EXPECT_EQ(htMutexUnlock(&game->mutex), 0);
  htMutexDestroy(&game->mutex);
  free_net_game(game);
}

}  // namespace
