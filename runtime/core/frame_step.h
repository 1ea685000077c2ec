// The frame step, as engine code outside the lifecycle calls it (the 2D commands, text entry).
// The engine lifecycle defines it.
#pragma once

// Updates the frame timers, polls the input, presents the frame and resets the per-frame
// drawing state; ends the program on the quit combination.
void show_frame();
