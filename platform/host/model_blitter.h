// The blitter unit of the host model (model_blitter.cpp) and the one write path of its
// registers. For the files of platform/host/ only.
#pragma once

#include <cstdint>

#include "platform/host/host_model.h"
#include "platform/host/model_state.h"

// Performs the operation the blitter registers describe: the effect of writing 1 to the run
// register.
void host_blitter_run(HostModel& model);

// The one write path of the blitter registers (offset 4-aligned, inside the block). Inline, as
// the display writes a dozen registers for every operation.
inline void host_blitter_write(uint32_t offset, uint32_t value) {
  HostModel& model = host_model();
  if (offset == kBlitRun) {
    // The run register keeps no state: it reads as idle once the operation is done.
    if (value & 1u) {
      host_blitter_run(model);
    }
    return;
  }
  model.blitter[offset / 4] = value;
}

// A read of a blitter register as the processor sees it: the run register reads idle.
inline uint32_t host_blitter_read(uint32_t offset) {
  return offset == kBlitRun ? 0 : host_model().blitter[offset / 4];
}
