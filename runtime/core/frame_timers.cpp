// The frame timers of engine_globals.h. Engine start and the frame step write them.
#include "runtime/core/engine_globals.h"

double frame_time = 0.0;
double previous_frame_time = 0.0;
double start_time = 0.0;
