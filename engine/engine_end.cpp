// Engine shutdown, the end handler and its hand-over to the menu program, and the program's
// own directory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/engine_end_handler.h"
#include "gfx2d/opengl_rainbows.h"
#include "runtime/core/runtime_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/ini_file.h"
#include "runtime/files/line_file.h"
#include "runtime/files/media_pack.h"
#include "runtime/input/input_device.h"
#include "runtime/net/net_game.h"
#include "runtime/sound/sample_slot.h"
#include "runtime/sound/sound_commands.h"
#include "runtime/sound/sound_device.h"

namespace {

bool end_handler_registered = false;
// Set when exit processing runs the end handler; exit must not be called again from then on.
bool exit_processing = false;

// The network game's part of shutdown: thread stopped, leave packets, sockets, mutex, library.
void shut_down_net_game() {
  NetGame* game = net_game;
  if (game == nullptr) return;
  net_stop_thread();
  for (NetPlayer* player = game->local_players.head; player != nullptr; player = player->next) {
    if (player->id < 0) continue;
    uint8_t packet[kNetPacketBufferSize] = {};
    net_build_header(packet, kNetLeave, 0, 0, player->id);
    net_write_packet(game->socket, packet);
  }
  if (game->listen_socket != NL_INVALID) {
    nlClose(game->listen_socket);
    game->listen_socket = NL_INVALID;
  }
  if (game->socket != NL_INVALID) {
    nlClose(game->socket);
    game->socket = NL_INVALID;
  }
  htMutexDestroy(&game->mutex);
  nlShutdown();
  free_net_game(game);
  net_game = nullptr;
}

// The debug report of the end handler.
void print_end_report() {
  std::puts("-End On Line");
  std::printf("%.2g\n", error_code);
  std::printf("%.2g\n", error_line - 1.0);
  std::printf("%.2g\n", current_line);
  std::printf("%.2g\n", trace_value);
}

// Steps 1 to 4 of the end handler: shutdown, report, own directory, the menu tries. Returns
// only when every try failed.
void end_steps() {
  engine_shutdown();
  if (debug_output != 0) print_end_report();
  change_directory(program_directory());
  save_before_handover();
  execl("gp2xmenu.pge", "gp2xmenu.gpe", static_cast<char*>(nullptr));
  execl("gp2xmenu.pgu", "gp2xmenu.gpu", static_cast<char*>(nullptr));
  execl("gp2xmenu", "gp2xmenu", static_cast<char*>(nullptr));
  change_directory(RtString("/usr/gp2x"));
  execl("gp2xmenu", "gp2xmenu", static_cast<char*>(nullptr));
  std::puts("exit");
  std::fflush(stdout);
}

// The end handler as exit processing runs it: the same steps, then back to exit processing,
// so that the status of the exit call that started it stands.
void end_program_at_exit() {
  exit_processing = true;
  end_steps();
}

}  // namespace

void register_end_handler() {
  if (end_handler_registered) return;
  end_handler_registered = true;
  std::atexit(end_program_at_exit);
}

void change_directory(const RtString& path) {
  if (path.Length() == 0) return;
  if (chdir(path.CStr()) != 0) {
    // Ignored: the hand-over then runs relative to the current directory.
  }
}

RtString program_directory() {
  RtString directory;
  const char* own_path = std::getenv("_");
  if (own_path == nullptr) return directory;
  char* real = realpath(own_path, nullptr);
  if (real == nullptr) return directory;
  directory.AssignCString(real);
  std::free(real);
  // The first character is never a cut point, so "/x" keeps its "/".
  for (int32_t i = directory.Length() - 1; i >= 1; --i) {
    const unsigned char c = directory.CharAt(static_cast<uint32_t>(i));
    if (c == '/' || c == '\\') {
      directory.Truncate(static_cast<uint32_t>(i));
      break;
    }
  }
  return directory;
}

void save_before_handover() {
  settings_file.Save();
  write_back_line_file();
  flush_file_channels();
  std::fflush(stdout);
}

void engine_shutdown() {
  std::puts("shutdown");
  std::fflush(stdout);

  cmd_stop_music();
  if (renderer_2d != nullptr) {
    delete renderer_2d;
    renderer_2d = nullptr;
  }
  if (input_device != nullptr) {
    input_device->Close();
    delete input_device;
    input_device = nullptr;
  }
  if (sample_slots != nullptr) {
    // delete[] destroys the slots from the last to the first.
    delete[] sample_slots;
    sample_slots = nullptr;
  }
  if (sound_device != nullptr) {
    delete sound_device;
    sound_device = nullptr;
  }
  shut_down_net_game();
  delete_media_packs();
}

void end_program() {
  end_steps();
  if (exit_processing) {
    // Already inside exit processing (an exit handler ended the program): a second exit call
    // is not allowed there.
    std::_Exit(0);
  }
  std::exit(0);
}
