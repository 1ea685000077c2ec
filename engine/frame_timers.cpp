// The frame timers declared in gfx2d/engine_link.h. Engine start and the frame step write them;
// the frame commands read them.
#include "gfx2d/engine_link.h"

double frame_time = 0.0;
double previous_frame_time = 0.0;
double start_time = 0.0;
