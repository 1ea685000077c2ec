// How the device back end opens the handheld's devices.
#pragma once

// open(2) of the device at `path` with the flags given and close-on-exec, so that no program the
// launcher starts inherits the descriptor (least of all a read-write one of physical memory).
// Returns the descriptor, or -1 on failure (errno set).
int device_open(const char* path, int flags);
