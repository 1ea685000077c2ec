// Network games on loopback, each figure beside its reference measured in the same run:
//   - the request round trip (cmd_net_player_count on a host, through its own connection),
//     median and 99th percentile, against the floor of one pass of the network thread (its
//     10 ms sleep); beside it the same request of a raw machine, which waits for the host's
//     pass alone;
//   - the text messages per second a host relays from one raw machine to another before any
//     is lost, against what one read per connection and pass would carry (1 / pass floor).
// Each benchmark runs once; the figures are counters, the ratios are printed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "runtime/net/net_commands.h"
#include "tests/runtime/net/net_test_game.h"
#include "tests/runtime/net/raw_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// The median time of the sleep that paces the network thread's passes.
double pass_floor_ms() {
  std::vector<double> sleeps;
  for (int i = 0; i < 50; ++i) {
    const auto start = Clock::now();
    htThreadSleep(kNetPassSleepMs);
    sleeps.push_back(ms_since(start));
  }
  return percentile(sleeps, 0.5);
}

// A host game in this process; false when it cannot be hosted.
bool host_game() {
  net_test::start_game_object();
  return cmd_net_host_game(net_test::text(std::to_string(net_test::free_udp_port()))) == 1.0;
}

void BM_RequestRoundTrip(benchmark::State& state) {
  const double floor = pass_floor_ms();
  if (!host_game()) {
    state.SkipWithError("cannot host");
    return;
  }
  cmd_net_add_player(net_test::text("alice"));
  cmd_net_player_count();  // registers the hidden player
  raw::Client client;
  if (!client.Connect(net_test::port_of(net_game->listen_socket))) {
    state.SkipWithError("no connection");
    return;
  }
  const int32_t raw_id = client.Join("raw", 0);
  std::vector<double> trips, raw_trips;
  for (auto _ : state) {
    for (int i = 0; i < 300; ++i) {
      auto start = Clock::now();
      const double count = cmd_net_player_count();
      trips.push_back(ms_since(start));
      if (count != 2.0) state.SkipWithError("no answer");
      // At a moment of its own, not locked to the host's passes by the request before.
      std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 10000));
      start = Clock::now();
      if (client.Ask(101, raw_id).empty()) state.SkipWithError("no raw answer");
      raw_trips.push_back(ms_since(start));
    }
  }
  net_test::end_game_object();
  const double median = percentile(trips, 0.5);
  const double p99 = percentile(trips, 0.99);
  const double raw_median = percentile(raw_trips, 0.5);
  const double raw_p99 = percentile(raw_trips, 0.99);
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = p99;
  state.counters["raw_median_ms"] = raw_median;
  state.counters["raw_p99_ms"] = raw_p99;
  state.counters["pass_floor_ms"] = floor;
  state.counters["median_per_pass"] = median / floor;
  state.counters["p99_per_pass"] = p99 / floor;
  std::printf(
      "request round trip: median %.2f ms (%.2f passes), p99 %.2f ms (%.2f passes); "
      "raw machine's: median %.2f ms (%.2f passes), p99 %.2f ms (%.2f passes); "
      "pass floor %.2f ms\n",
      median, median / floor, p99, p99 / floor, raw_median, raw_median / floor, raw_p99,
      raw_p99 / floor, floor);
}
BENCHMARK(BM_RequestRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

// Sends count texts from the sender's player to the receiver's, evenly over about half a
// second; the number the receiver got.
int relay_burst(raw::Client& from, int32_t from_id, raw::Client& to, int32_t to_id, int rate) {
  std::atomic<bool> sending{true};
  std::atomic<int> received{0};
  std::thread receiver([&] {
    raw::Bytes b;
    for (;;) {
      if (to.socket.Receive(&b, 300)) {
        if (raw::type_of(b) == 3) ++received;
      } else if (!sending) {
        break;
      }
    }
  });
  const int count = rate / 2;
  const raw::Bytes message = raw::packet(3, to_id, from_id, raw::text("relay me"));
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    // Paced to the rate, a millisecond's worth at a time.
    const auto due = start + std::chrono::microseconds(static_cast<int64_t>(i) * 1000000 / rate);
    if (Clock::now() < due) std::this_thread::sleep_until(due);
    from.socket.Send(message);
  }
  sending = false;
  receiver.join();
  return received;
}

void BM_RelayedTextsPerSecond(benchmark::State& state) {
  const double floor = pass_floor_ms();
  if (!host_game()) {
    state.SkipWithError("cannot host");
    return;
  }
  const uint16_t port = net_test::port_of(net_game->listen_socket);
  raw::Client sender, receiver;
  if (!sender.Connect(port) || !receiver.Connect(port)) {
    state.SkipWithError("no connection");
    return;
  }
  const int32_t from_id = sender.Join("sender", 0);
  const int32_t to_id = receiver.Join("receiver", 0);
  int lossless = 0;
  int first_lossy = 0;
  const auto lossless_at = [&](int rate) {
    return relay_burst(sender, from_id, receiver, to_id, rate) >= rate / 2;
  };
  for (auto _ : state) {
    // Doubling until a burst loses texts, then halving the gap four times.
    for (int rate = 250; rate <= 256000; rate *= 2) {
      if (!lossless_at(rate)) {
        first_lossy = rate;
        break;
      }
      lossless = rate;
    }
    for (int step = 0; step < 4 && first_lossy > lossless + 1; ++step) {
      const int middle = (lossless + first_lossy) / 2;
      if (lossless_at(middle)) {
        lossless = middle;
      } else {
        first_lossy = middle;
      }
    }
  }
  net_test::end_game_object();
  const double one_read_per_pass = 1000.0 / floor;
  state.counters["lossless_per_s"] = lossless;
  state.counters["first_lossy_per_s"] = first_lossy;
  state.counters["per_one_read_per_pass"] = lossless / one_read_per_pass;
  std::printf(
      "relayed texts: %d/s without loss (losses from %d/s), %.1fx one read per pass "
      "(%.0f/s)\n",
      lossless, first_lossy, lossless / one_read_per_pass, one_read_per_pass);
}
BENCHMARK(BM_RelayedTextsPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
