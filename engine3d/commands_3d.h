// The 3D commands: the compiled program's way to the 3D scene. Main thread only.
#pragma once

#include <cstdint>

// Passed along by the texture-binding command; the frame step sets it to 0 every frame.
extern int32_t second_texture_mode;

// second_texture_mode := m (int).
void cmd_set_second_texture_mode(double m);
