// Stands in for the engine's renderer link in the input tests.
#include "tests/support/renderer_stub.h"

#include "runtime/input/renderer_link.h"

int32_t stub_poll_events_answer = 1;
int stub_poll_events_calls = 0;
int32_t stub_screen_width = 320;
int32_t stub_screen_height = 240;

int32_t renderer_poll_events() {
  ++stub_poll_events_calls;
  return stub_poll_events_answer;
}

int32_t renderer_screen_width() { return stub_screen_width; }
int32_t renderer_screen_height() { return stub_screen_height; }
