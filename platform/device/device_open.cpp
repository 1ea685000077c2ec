// The device back end's one way to open a device: always close-on-exec.
#include "platform/device/device_open.h"

#include <fcntl.h>

int device_open(const char* path, int flags) { return open(path, flags | O_CLOEXEC); }
