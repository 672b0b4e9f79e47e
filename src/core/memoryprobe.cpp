// What the memory check reads of the system: the free memory, the control
// groups' limits, the address-space limit and the file systems that hold
// their files in memory.
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/parallel.h"
#include "core/run.h"

namespace fa::core {

using namespace fa::base;

namespace {

// The number after "key" and the separator sep at the start of a line of the
// file ("MemAvailable:   123 kB" in /proc/meminfo, "inactive_file 123" in a
// cgroup's memory.stat); 0 when absent.
std::uint64_t KeyedValue(const char* path, const char* key, char sep) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  char line[256];
  std::uint64_t result = 0;
  const std::size_t keyLen = std::strlen(key);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, key, keyLen) == 0 && line[keyLen] == sep) {
      unsigned long long v = 0;
      if (std::sscanf(line + keyLen + 1, "%llu", &v) == 1) result = v;
      break;
    }
  }
  std::fclose(f);
  return result;
}

// A value of /proc/meminfo in bytes (the file gives kB).
std::uint64_t MemInfoBytes(const char* key) {
  return KeyedValue("/proc/meminfo", key, ':') * 1024ULL;
}

// Reads one unsigned number from a file; false when absent or not a number
// (cgroup's "max").
bool ReadNumberFile(const std::string& path, std::uint64_t& value) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  unsigned long long v = 0;
  const bool ok = std::fscanf(f, "%llu", &v) == 1;
  std::fclose(f);
  if (ok) value = v;
  return ok;
}

std::string ReadWholeFile(const char* path) {
  std::string text;
  std::FILE* f = std::fopen(path, "r");
  if (!f) return text;
  char buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  std::fclose(f);
  return text;
}

// The folder itself and every folder above it up to the root of the
// hierarchy: "/a/b" gives "/a/b", "/a", "".
std::vector<std::string> SelfAndAncestors(std::string path) {
  std::vector<std::string> out;
  while (!path.empty() && path.back() == '/') path.pop_back();
  for (;;) {
    out.push_back(path);
    if (path.empty()) break;
    const std::size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
  return out;
}

// Room under the limit of one group folder: the limit minus what is charged to
// it, the inactive file cache (which the kernel reclaims first) not counted.
void GroupRoom(const std::string& dir, const char* limitFile, const char* usageFile,
               const char* inactiveKey, std::uint64_t& room) {
  std::uint64_t limit = 0, usage = 0;
  if (!ReadNumberFile(dir + "/" + limitFile, limit)) return;  // absent, or "max"
  if (!ReadNumberFile(dir + "/" + usageFile, usage)) usage = 0;
  const std::uint64_t inactive = KeyedValue((dir + "/memory.stat").c_str(), inactiveKey, ' ');
  usage = usage > inactive ? usage - inactive : 0;
  const std::uint64_t left = limit > usage ? limit - usage : 0;
  if (left < room) room = left;
}

}  // namespace

std::uint64_t CgroupMemoryRoom(const std::string& cgroupRoot, const std::string& selfCgroup) {
  std::uint64_t room = kNoMemoryLimit;
  std::size_t start = 0;
  while (start < selfCgroup.size()) {
    std::size_t end = selfCgroup.find('\n', start);
    if (end == std::string::npos) end = selfCgroup.size();
    const std::string line = selfCgroup.substr(start, end - start);
    start = end + 1;
    // "hierarchy-id:controllers:path"
    const std::size_t c1 = line.find(':');
    const std::size_t c2 = c1 == std::string::npos ? std::string::npos : line.find(':', c1 + 1);
    if (c2 == std::string::npos) continue;
    const std::string controllers = line.substr(c1 + 1, c2 - c1 - 1);
    const std::string path = line.substr(c2 + 1);
    bool memory = false;
    for (std::size_t p = 0; p <= controllers.size();) {
      std::size_t q = controllers.find(',', p);
      if (q == std::string::npos) q = controllers.size();
      if (controllers.compare(p, q - p, "memory") == 0) memory = true;
      p = q + 1;
    }
    // The group's own folder is seen where the hierarchy is mounted; inside a
    // container only the part from the container's group down may be there,
    // so every ancestor of the path is tried too.
    if (memory) {
      for (const auto& dir : SelfAndAncestors(path))
        GroupRoom(std::string(cgroupRoot).append("/memory").append(dir), "memory.limit_in_bytes",
                  "memory.usage_in_bytes", "total_inactive_file", room);
    } else if (controllers.empty() && line.compare(0, c1, "0") == 0) {  // the unified hierarchy
      for (const auto& dir : SelfAndAncestors(path)) {
        GroupRoom(cgroupRoot + dir, "memory.max", "memory.current", "inactive_file", room);
        GroupRoom(std::string(cgroupRoot).append("/unified").append(dir), "memory.max",
                  "memory.current", "inactive_file", room);
      }
    }
  }
  return room;
}

std::uint64_t AddressSpaceRoom(std::uint64_t largestJobCost) {
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return kNoMemoryLimit;
  const std::uint64_t limit = lim.rlim_cur;
  // VmSize: the address space the process holds now.
  std::uint64_t used = 0;
  const std::string status = ReadWholeFile("/proc/self/status");
  const std::size_t at = status.find("VmSize:");
  if (at != std::string::npos) {
    unsigned long long kb = 0;
    if (std::sscanf(status.c_str() + at + 7, "%llu", &kb) == 1) used = kb * 1024ULL;
  }
  // The threads of a run (its workers, the threads that make the journal's
  // lines while the calling thread writes them, and FFTW's own, up to
  // 2 * workers - 1 at once) each take a stack of the default size and may
  // each take a heap arena of the C library, which reserves 64 MB of address
  // space on a 64-bit system. A run whose jobs all stay on the calling
  // thread starts none.
  rlimit stack{};
  std::uint64_t stackBytes = 8u << 20;
  if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY)
    stackBytes = stack.rlim_cur;
  constexpr std::uint64_t kArenaBytes = std::uint64_t{64} << 20;
  const std::uint64_t workers = WorkerCount(largestJobCost);
  const std::uint64_t threads = workers > 1 ? 2 * workers - 1 : 0;
  used += threads * (stackBytes + kArenaBytes);
  return limit > used ? limit - used : 0;
}

namespace {

// The machine's free memory and the control groups' room; kNoMemoryLimit
// when nothing is known.
std::uint64_t StoreRoom() {
  std::uint64_t avail = MemInfoBytes("MemAvailable");
  if (avail == 0) {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
      avail = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  }
  if (avail == 0) avail = kNoMemoryLimit;  // unknown: the limits below may still tell
  return std::min(avail, CgroupMemoryRoom("/sys/fs/cgroup", ReadWholeFile("/proc/self/cgroup")));
}

// Nothing known at all: 0, no check. A limit with no room left is kept as 1
// byte, so that the check refuses.
std::uint64_t KnownRoom(std::uint64_t avail) {
  if (avail == kNoMemoryLimit) return 0;
  return avail == 0 ? 1 : avail;
}

}  // namespace

std::uint64_t AvailableMemoryBytes() { return AvailableMemoryBytesFor(kAnyJobCost); }

std::uint64_t AvailableMemoryBytesFor(std::uint64_t largestJobCost) {
  // The tightest of the machine's free memory, the control groups' limits
  // and the address-space limit.
  return KnownRoom(std::min(StoreRoom(), AddressSpaceRoom(largestJobCost)));
}

std::uint64_t StoreMemoryBytes() { return KnownRoom(StoreRoom()); }

TFileStore FileStoreOf(TRunFileKind kind, const std::string& fileName) {
  struct statfs fs {};
  if (kind == TRunFileKind::StandardOutput) {
    struct stat st {};
    if (fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (fstatfs(STDOUT_FILENO, &fs) != 0) return {};
  } else {
    std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    std::error_code ec;
    if (folder.empty()) folder = std::filesystem::current_path(ec);
    if (ec) return {};
    if (statfs(folder.c_str(), &fs) != 0) return {};
  }
  const auto type = static_cast<std::uint64_t>(fs.f_type);
  return {type == TMPFS_MAGIC || type == RAMFS_MAGIC};
}

}  // namespace fa::core
