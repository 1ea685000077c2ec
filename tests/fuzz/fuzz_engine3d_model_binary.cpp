// Fuzzes the binary model reader over arbitrary file bytes (the seeds begin with its magic and
// version): it must never crash or read out of bounds, and what it accepts must build.

#include <cstdint>

#include "tests/fuzz/fuzz_mesh_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::silence_stdout();
  fuzz_support::set_input_file("/tmp/zt_fuzz_model_", ".qmd");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_support::write_input_file(data, size)) return 0;
  fuzz_support::load_and_check_mesh(fuzz_support::input_path().c_str(),
                                    size > 0 && (data[size - 1] & 1));
  return 0;
}
