// Runs the calling process (and the children it starts) on at most `count`
// of the processors it may use, for tests whose figures depend on how many
// threads a run starts (each reserves a stack and a heap arena of address
// space); the earlier set is restored at the end of the scope.
#pragma once

#include <sched.h>

class ProcessorScope {
 public:
  explicit ProcessorScope(int count) {
    CPU_ZERO(&saved_);
    saved_ok_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0;
    if (!saved_ok_) return;
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &fewer);
        ++taken;
      }
    sched_setaffinity(0, sizeof fewer, &fewer);
  }
  ~ProcessorScope() {
    if (saved_ok_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  ProcessorScope(const ProcessorScope&) = delete;
  ProcessorScope& operator=(const ProcessorScope&) = delete;

 private:
  cpu_set_t saved_;
  bool saved_ok_ = false;
};
