// netpeer: one machine of a network game on the engine with the host model, driven line by
// line. It starts the engine and prints "ready", then reads one command a line on standard
// input and prints one result a line on standard output, flushed (the engine's own prints go
// to standard error):
//
//   host PORT              1 or 0                       join HOST PORT   1 or 0 (no HOST: own)
//   add NAME               the new player's id          count            visible players
//   id N                   id of the n-th player        name ID          the player's name
//   send FROM TO TEXT      1 or 0 (TO 0: everyone)      remove ID        1
//   next FROM              "SENDER TEXT" of the next message for the local player, or "none"
//   end                    "bye", then engine shutdown (leave packets sent) and exit
//
// The end of the input acts as "end". Unknown commands print "?".
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "runtime/core/string_commands.h"
#include "runtime/net/net_commands.h"

namespace {

__attribute__((constructor(101))) void init_static_objects() { init_engine_globals(); }

std::FILE* results = nullptr;

void say(const std::string& line) {
  std::fprintf(results, "%s\n", line.c_str());
  std::fflush(results);
}

std::string number(double value) { return RtString::FromDouble(value).CStr(); }

RtString text(const std::string& s) { return RtString(s.c_str()); }

// The rest of the line after the stream's position, without the one blank before it.
std::string rest(std::istringstream& words) {
  std::string tail;
  std::getline(words, tail);
  if (!tail.empty() && tail[0] == ' ') tail.erase(0, 1);
  return tail;
}

[[noreturn]] void finish() {
  say("bye");
  engine_shutdown();
  std::fflush(stdout);
  // Straight out: the end handler would hand the machine to the menu program.
  _exit(0);
}

void run(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "host") {
    std::string port;
    words >> port;
    say(number(cmd_net_host_game(text(port))));
  } else if (command == "join") {
    std::string first, second;
    words >> first >> second;
    const bool own = second.empty();
    say(number(cmd_net_join_game(text(own ? "" : first), text(own ? first : second))));
  } else if (command == "add") {
    say(cmd_net_add_player(text(rest(words))).CStr());
  } else if (command == "count") {
    say(number(cmd_net_player_count()));
  } else if (command == "id") {
    double index = 0;
    words >> index;
    say(cmd_net_player_id_at(index).CStr());
  } else if (command == "name") {
    std::string id;
    words >> id;
    say(cmd_net_player_name(text(id)).CStr());
  } else if (command == "send") {
    std::string from, to;
    words >> from >> to;
    say(number(cmd_net_send_message(text(from), text(to), text(rest(words)))));
  } else if (command == "next") {
    std::string id;
    words >> id;
    // The sender is stored only when a message was taken.
    net_last_sender_id = INT_MIN;
    const RtString message = cmd_net_get_message(text(id));
    if (net_last_sender_id == INT_MIN) {
      say("none");
    } else {
      say(std::string(cmd_net_last_sender_id().CStr()) + " " + message.CStr());
    }
  } else if (command == "remove") {
    std::string id;
    words >> id;
    say(number(cmd_net_remove_player(text(id))));
  } else if (command == "end") {
    finish();
  } else {
    say("?");
  }
}

}  // namespace

int main() {
  // Results keep the real standard output; everything the engine prints goes to standard error.
  results = fdopen(dup(STDOUT_FILENO), "w");
  dup2(STDERR_FILENO, STDOUT_FILENO);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("GP2X_VSYNC", "instant", 0);
  screen_width = 320;
  screen_height = 240;
  frames_per_second = 60;
  engine_init(0, "netpeer");
  std::fflush(stdout);
  say("ready");
  std::string line;
  while (std::getline(std::cin, line)) run(line);
  finish();
}
