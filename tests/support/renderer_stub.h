// The renderer's side of the input waits as the input tests set it: the event-poll answer and
// the screen size.
#pragma once

#include <cstdint>

// What renderer_poll_events answers (1: keep running).
extern int32_t stub_poll_events_answer;
// Calls of renderer_poll_events so far.
extern int stub_poll_events_calls;
// The screen size the renderer reports.
extern int32_t stub_screen_width;
extern int32_t stub_screen_height;
