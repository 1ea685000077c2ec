// The language's input commands: emulated keys, typed characters, the joystick, the mouse,
// the quit combination and the blocking waits.
//
// The button device is read afresh (input_device->Poll) only by cmd_key_state, cmd_inkey, the
// waits and the text entry (gfx2d/text_entry.h), besides the frame step. The joystick commands
// decode the button word of the last of those reads, so they see the buttons as they were at
// the last frame step unless the program polls in between. The mouse commands read no device.
#pragma once

#include "runtime/core/rt_string.h"

// 1.0 when the scan code (its low 8 bits; negative gives 0) counts as down after a fresh poll.
double cmd_key_state(double scan_code);
// After a fresh poll, the next typed character as a one-character string, or the empty string.
RtString cmd_inkey();

// Joystick 0 of the last poll: x and y divided by 30000 (truncated), buttons 0 and 1.
void cmd_joystick_state(double& x, double& y, double& button0, double& button1);
// An axis of the last poll divided by 32767, clamped to -1 ... 1.
double cmd_joy_axis_x(double joystick);
double cmd_joy_axis_y(double joystick);
double cmd_joy_axis_z(double joystick);
double cmd_joy_axis_rx(double joystick);
double cmd_joy_axis_ry(double joystick);
double cmd_joy_axis_rz(double joystick);
// A button (0 ... 31) of the last poll as 0 or 1; other numbers give 0.
double cmd_joy_button(double joystick, double button);
// Hat 0: 1.0 right, -1.0 left, else 0 (always 0 here: the button word has no hat).
double cmd_joy_hat_x(double joystick);
// Hat 0: -1.0 up, 1.0 down, else 0 (always 0 here).
double cmd_joy_hat_y(double joystick);
// "GP2X" for an existing joystick, else the empty string.
RtString cmd_joy_name(double joystick);
double cmd_joy_count();
// Force feedback request; no effect on this device.
void cmd_joy_force_feedback(double joystick, double strength1, double strength2, double strength3);

// The stored mouse position, clamped in place to the screen, and buttons 0 and 1.
void cmd_mouse_state(double& x, double& y, double& button0, double& button1);
// 0 ... 2: axes x, y, wheel; 3 ... 5: buttons left, right, middle; else 0.
double cmd_mouse_axis(double index);
void cmd_show_mouse_pointer(double flag);
// Stores the mouse position, not clamped.
void cmd_set_mouse(double x, double y);

// Turns the quit combination (both volume buttons) on or off.
void cmd_set_quit_combo(double flag);

// Waits for a typed character, polling every 5 ms. A held button types its character once, so
// the wait returns while that button is still held.
void cmd_wait_key();
// Waits for a mouse-button release and a press; on this device it returns only by ending
// the program (quit combination, or the renderer asking to end).
void cmd_wait_mouse();
