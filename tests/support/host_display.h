// The hardware most display and 2D tests start from: the host model reset to fresh hardware
// with vertical sync always there, so that a flip never waits for the modelled 60 Hz display.
#pragma once

#include "platform/host/host_model_test_access.h"

inline void reset_host_model_instant_vsync() {
  HostModelConfig config;
  config.vsync = HostVsyncMode::kInstant;
  host_model_reset(config);
}
