// The 2D renderer as the input commands need it: its event poll and its screen size.
//
// The engine lifecycle, which holds renderer_2d, defines these; the input module only
// declares them, so that it does not depend on the renderer.
#pragma once

#include <cstdint>

// OpenGLRainbows::PollEvents of the renderer: 0 asks the program to end, 1 keeps it running.
int32_t renderer_poll_events();
// screen_width and screen_height of the renderer.
int32_t renderer_screen_width();
int32_t renderer_screen_height();
