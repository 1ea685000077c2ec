// The host model's one instance and its lifetime (model_state.cpp): the storage, the first use
// that configures it, the model descriptors, the clock and the report of a model error. For the
// files of platform/host/ only.
#pragma once

#include <cstdint>

#include "platform/host/host_model.h"

// Storage of the one model. The model stands for hardware, which outlives every exit handler of
// the engine (the display clean-up, registered before main, restores the registers last of
// all), so it is never destroyed.
union HostModelSlot {
  HostModel object;
  HostModelSlot() : object() {}
  ~HostModelSlot() {}
};
extern HostModelSlot host_model_slot;

// The model, configured from the environment at its first use. Inline: every register access
// goes through it.
inline HostModel& host_model() {
  if (!host_model_slot.object.initialised) {
    host_model_reset_from_environment();
  }
  return host_model_slot.object;
}

// Reports misuse of the model (a model error) on standard error and counts it.
void host_model_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens a model descriptor for `device`.
int host_open_descriptor(HostDevice device);

// Whether `fd` is an open model descriptor of `device`.
bool host_descriptor_is(int fd, HostDevice device);

// Closes a model descriptor of `device`; reports a model error when it is not open.
void host_close_descriptor(int fd, HostDevice device, const char* what);

// Monotonic host clock in nanoseconds.
int64_t host_clock_ns();
