// Direct changes of the display's state, for tests only (never for engine code): each sets what
// only an open would set, without the open's side effects (mapping the hardware, building the GL
// context, clearing the back buffer). Built as a library of its own (zt_display_test_access)
// that only tests link.
#pragma once

#include <cstdint>

// Sets the screen size that the primitives clip to and rotate_screen_90 turns; the frame buffers
// stay as they are.
void display_patch_size(int32_t width, int32_t height);

// Sets the rotated flag that GetSize reads.
void display_patch_rotated(uint8_t rotated);
