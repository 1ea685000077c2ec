// A small program on the real button device (the host model in the host build), run by the
// host-model tests as a child process. It opens the device, then for each argument:
//   poll      reads the button word once;
//   key=N     prints "key N V" with V = cmd_key_state(N);
// and closes the device.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/input/input_commands.h"
#include "runtime/input/input_device.h"

int main(int argc, char** argv) {
  InputDevice device;
  input_device = &device;
  device.Open(0, 0, false);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "poll") == 0) {
      device.Poll();
    } else if (std::strncmp(argv[i], "key=", 4) == 0) {
      const double code = std::atof(argv[i] + 4);
      std::printf("key %g %g\n", code, cmd_key_state(code));
    } else {
      std::fprintf(stderr, "input_probe: unknown step %s\n", argv[i]);
      return 2;
    }
  }
  device.Close();
  input_device = nullptr;
  return 0;
}
