// The engine's frame timers: renderer-clock milliseconds kept by the frame step and engine
// start, read by the frame commands.
#pragma once

// Renderer-clock milliseconds at the start of this frame.
extern double frame_time;
// frame_time of the frame before.
extern double previous_frame_time;
// Renderer-clock milliseconds at engine start.
extern double start_time;
