// The 3D commands' module state and the second-texture mode.
#include "engine3d/commands_3d.h"
#include "runtime/core/number.h"

int32_t second_texture_mode = 0;
int32_t sprite_cull_mode = 0;

void cmd_set_second_texture_mode(double m) { second_texture_mode = to_int32(m); }
