// The address space the process holds now (VmSize of /proc/self/status).
#pragma once

#include <cstdint>
#include <cstdio>

inline std::uint64_t VmSizeBytes() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  unsigned long long kb = 0;
  while (f && std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmSize: %llu", &kb) == 1) break;
  if (f) std::fclose(f);
  return kb * 1024ULL;
}
