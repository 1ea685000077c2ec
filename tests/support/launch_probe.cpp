// A program for the launcher to start: appends one line with its argument 0, its working
// directory and its argument count to the file named by PROBE_OUT, and the monotonic clock in
// nanoseconds at its start to PROBE_TIME when set; then ends with status 7.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* time_file = std::getenv("PROBE_TIME");
  if (time_file != nullptr) {
    if (std::FILE* stream = std::fopen(time_file, "w")) {
      std::fprintf(stream, "%lld\n",
                   static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fclose(stream);
    }
  }
  char cwd[4096] = "";
  if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
  const char* out = std::getenv("PROBE_OUT");
  if (out != nullptr) {
    if (std::FILE* stream = std::fopen(out, "a")) {
      std::fprintf(stream, "argv0=%s|cwd=%s|argc=%d\n", argc > 0 ? argv[0] : "", cwd, argc);
      std::fclose(stream);
    }
  }
  std::printf("probe started\n");
  return 7;
}
