// Where a comparison's sides run: the benchmark process pinned to one CPU before the rounds, so
// that every process it starts afterwards (they inherit the mask) runs on that CPU too and both
// sides of a comparison meet the same clock and the same load. Unpinned, the sides of one run
// land on different CPUs of a shared machine, and a comparison of the same code on both sides
// came out far from 1.00x.
#pragma once

#include <dirent.h>
#include <sched.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench_ratio {

// The CPUs of the mask as a short text: "CPU 7", "CPUs 0-3", "CPUs 0-1,4".
inline std::string cpu_list_text(const cpu_set_t& set) {
  std::string list;
  int count = 0;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &set)) continue;
    int last = c;
    while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
    if (!list.empty()) list += ',';
    list += std::to_string(c);
    if (last > c) list += '-' + std::to_string(last);
    count += last - c + 1;
    c = last;
  }
  if (count == 0) return "no CPU";
  return (count == 1 ? "CPU " : "CPUs ") + list;
}

// Pins every thread of this process to one of its allowed CPUs: the one ZT_BENCH_CPU names, or
// else the last allowed. Returns the line for the report: "both sides pinned to CPU N", or "not
// pinned: REASON" when it could not (the process then runs on as it was).
inline std::string pin_to_one_cpu() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return std::string("not pinned: the allowed CPUs are unknown (") + std::strerror(errno) + ")";
  }
  int cpu = -1;
  for (int c = CPU_SETSIZE - 1; c >= 0 && cpu < 0; --c) {
    if (CPU_ISSET(c, &allowed)) cpu = c;
  }
  const char* chosen = std::getenv("ZT_BENCH_CPU");
  if (chosen != nullptr && *chosen != '\0') {
    char* end = nullptr;
    const long n = std::strtol(chosen, &end, 10);
    if (*end != '\0' || n < 0 || n >= CPU_SETSIZE) {
      return std::string("not pinned: ZT_BENCH_CPU=") + chosen + " is no CPU number";
    }
    if (!CPU_ISSET(static_cast<int>(n), &allowed)) {
      return "not pinned: CPU " + std::to_string(n) + " (ZT_BENCH_CPU) is not among the allowed " +
             cpu_list_text(allowed);
    }
    cpu = static_cast<int>(n);
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) {
    return "not pinned: CPU " + std::to_string(cpu) + " refused (" + std::strerror(errno) + ")";
  }
  // The mask set above is this thread's; a thread started earlier keeps its own.
  std::string unpinned;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] == '.') continue;
      const pid_t thread = static_cast<pid_t>(std::atol(entry->d_name));
      if (sched_setaffinity(thread, sizeof one, &one) != 0)
        unpinned += ' ' + std::string(entry->d_name);
    }
    closedir(tasks);
  }
  std::string text = "both sides pinned to CPU " + std::to_string(cpu) + " (of the allowed " +
                     cpu_list_text(allowed) + "; ZT_BENCH_CPU chooses another)";
  if (!unpinned.empty()) text += ", except threads" + unpinned + " of this process";
  return text;
}

// Where a process runs: its threads and the CPUs it may run on ("1 thread on CPU 7"), or an
// empty text when the process is gone.
inline std::string process_placement(pid_t pid) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(pid, sizeof set, &set) != 0) return "";
  int threads = 0;
  if (DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
    while (const dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] != '.') ++threads;
    }
    closedir(tasks);
  }
  return std::to_string(threads) + (threads == 1 ? " thread on " : " threads on ") +
         cpu_list_text(set);
}

}  // namespace bench_ratio
