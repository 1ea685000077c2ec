// Engine shutdown's network part in the test process: the network thread stopped first, one
// leave packet per local player with an id, sockets closed, the game freed; a second shutdown
// only prints.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "runtime/net/net_game.h"
#include "tests/runtime/net/udp_pair.h"
#include "tests/support/captured_output.h"

namespace {

NetPlayer* add_local_player(NetGame* game, int32_t id) {
  NetPlayer* player = new NetPlayer();
  player->socket = -1;
  player->id = id;
  player->previous = game->local_players.tail;
  if (game->local_players.tail != nullptr) {
    game->local_players.tail->next = player;
  } else {
    game->local_players.head = player;
  }
  game->local_players.tail = player;
  game->local_players.count++;
  // A queued message, so that freeing the queue is exercised.
  NetQueueNode* node = new NetQueueNode();
  player->messages.head = player->messages.tail = node;
  player->messages.count = 1;
  return player;
}

TEST(EngineShutdownNet, StopsTheThreadThenSendsLeavePacketsAndCloses) {
  nlInit();
  UdpPair pair;
  UdpPair listener;
  net_game = create_net_game();
  ASSERT_NE(net_game, nullptr);
  net_game->socket = pair.sender;
  net_game->listen_socket = listener.sender;
  add_local_player(net_game, 101);
  add_local_player(net_game, -3);
  add_local_player(net_game, 205);
  net_game->registered_players.head = nullptr;

  // A network thread that leaves its loop a little after it is told to stop.
  net_game->stop_requested = 0;
  net_game->thread_running = 1;
  std::atomic<bool> thread_done{false};
  std::atomic<bool> sent_before_stop{false};
  NetGame* const game = net_game;
  std::thread thread([&] {
    for (;;) {
      htMutexLock(&game->mutex);
      const bool stop = game->stop_requested != 0;
      htMutexUnlock(&game->mutex);
      if (stop) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sent_before_stop = pair.Pending();
    thread_done = true;
    htMutexLock(&game->mutex);
    game->thread_running = 0;
    htMutexUnlock(&game->mutex);
  });

  capture_stdout();
  engine_shutdown();
  const std::string out = captured_stdout();
  EXPECT_TRUE(thread_done);
  thread.join();
  EXPECT_FALSE(sent_before_stop);
  EXPECT_EQ(out, "shutdown\n");
  EXPECT_EQ(net_game, nullptr);

  for (int32_t id : {101, 205}) {
    const std::vector<uint8_t> expected = {
        'Z', 'T', 'R', 'N', 4, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(id), 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(pair.Receive(), expected) << id;
  }
  EXPECT_FALSE(pair.Pending());
  EXPECT_EQ(nlClose(pair.sender), NL_FALSE);
  EXPECT_EQ(nlClose(listener.sender), NL_FALSE);

  capture_stdout();
  engine_shutdown();
  EXPECT_EQ(captured_stdout(), "shutdown\n");
}

}  // namespace
