// A shared library for the tests of the external-library lookup: one C function to find, and a
// line on standard output when the library is unloaded, so that a test can see it closed.
#include <cstdio>

extern "C" int zt_external_answer() { return 42; }

namespace {

__attribute__((destructor)) void report_unload() {
  std::puts("library closed");
  std::fflush(stdout);
}

}  // namespace
