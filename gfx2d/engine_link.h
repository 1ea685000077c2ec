// The engine lifecycle as the 2D commands need it: the frame step and the frame timers.
//
// The engine lifecycle (engine/) defines these; the 2D commands only declare them, so that
// gfx2d/ does not depend on the engine. engine/engine.h includes this header for the engine's
// own callers.
#pragma once

// The frame step: updates the frame timers, polls the input, presents the frame and resets the
// per-frame drawing state; ends the program on the quit combination.
void show_frame();

// Renderer-clock milliseconds at the start of this frame.
extern double frame_time;
// frame_time of the frame before.
extern double previous_frame_time;
// Renderer-clock milliseconds at engine start.
extern double start_time;
