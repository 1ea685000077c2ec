// The report of a call into a back end that the handheld build does not have.
#include "platform/device/unavailable/unavailable.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

void unavailable_backend_called(const char* backend, const char* function) {
  const char* parts[] = {function, ": the ", backend, " back end is not in the handheld build\n"};
  for (const char* part : parts) {
    if (write(2, part, std::strlen(part)) < 0) break;
  }
  std::abort();
}
