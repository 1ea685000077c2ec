// Helpers shared by the files of the input module; not for use outside it.
#pragma once

#include "runtime/input/input_device.h"

// Clamps the stored mouse position in place to 0 ... screen width - 1 and
// 0 ... screen height - 1 of the renderer.
void clamp_mouse_position(InputDevice& device);

// The joystick index a command's number stands for: its integer value's low 8 bits.
int32_t joystick_index(double joystick);

// An axis value as a fraction of full scale, clamped to -1 ... 1.
double axis_fraction(int32_t axis);
