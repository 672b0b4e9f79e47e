#include "base/cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace fa::base {

namespace {

constexpr int kSlots = 64;
// kFilling marks a slot that is claimed but whose path is not whole yet; RemoveTempPaths passes
// over it as over a free one.
enum : int { kFree = 0, kFilling = 1, kFile = 2, kFolder = 3 };

struct TSlot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
TSlot g_slots[kSlots];
bool g_errorLines = false;

void WriteAll(int fd, const char* s, std::size_t n) {
  while (n > 0) {
    // write may take only part of the bytes, so the rest is offered again; an error ends the
    // attempt.
    const ssize_t w = ::write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

// The files directly in the folder, then the folder (getdents64 and unlinkat
// are plain system calls, usable in a signal handler).
void RemoveFolder(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buf[4096];
    for (;;) {
      const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
      if (n <= 0) break;
      for (long off = 0; off < n;) {
        const auto* d = reinterpret_cast<const struct dirent64*>(buf + off);
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
          ::unlinkat(fd, d->d_name, 0);
        // Records differ in length, so the next one is found through d_reclen.
        off += d->d_reclen;
      }
    }
    ::close(fd);
  }
  ::rmdir(path);
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "";
  }
}

// 0 while no hold is in force, the number of holds, or -1 once a signal's
// end has begun. The signal waiting for the last hold to go, 0 when none.
std::atomic<int> g_holds{0};
std::atomic<int> g_pending{0};

[[noreturn]] void WaitForTheEnd() {
  for (;;) ::pause();
}

[[noreturn]] void EndBySignal(int sig) {
  RemoveTempPaths();
  if (g_errorLines) {
    const char* head = "[error] ";
    WriteAll(STDERR_FILENO, head, std::strlen(head));
    WriteAll(STDERR_FILENO, kStoppedBySignalText, std::strlen(kStoppedBySignalText));
    WriteAll(STDERR_FILENO, " ", 1);
    WriteAll(STDERR_FILENO, SignalName(sig), std::strlen(SignalName(sig)));
    WriteAll(STDERR_FILENO, "\n", 1);
  }
  ::_exit(128 + sig);
}

void OnSignal(int sig) {
  // Noted first: a hold released after the test below then sees it.
  g_pending.store(sig);
  for (;;) {
    int holds = g_holds.load();
    if (holds < 0) WaitForTheEnd();  // another thread is ending the program
    if (holds > 0) return;           // the last hold to go ends it
    if (g_holds.compare_exchange_strong(holds, -1)) EndBySignal(sig);
  }
}

// An abort (a library's fatal error): what was made goes, and the program
// still ends by the signal.
void OnAbort(int) {
  RemoveTempPaths();
  ::signal(SIGABRT, SIG_DFL);
  ::raise(SIGABRT);  // delivered once the handler returns
}

}  // namespace

TSignalHold::TSignalHold() {
  for (;;) {
    int holds = g_holds.load();
    if (holds < 0) WaitForTheEnd();
    if (g_holds.compare_exchange_strong(holds, holds + 1)) return;
  }
}

TSignalHold::~TSignalHold() {
  if (g_holds.fetch_sub(1) != 1) return;
  const int sig = g_pending.load();
  if (sig == 0) return;
  int none = 0;
  if (g_holds.compare_exchange_strong(none, -1)) EndBySignal(sig);
  // Another hold has begun (its release ends the program) or a handler is
  // ending it already.
  if (none < 0) WaitForTheEnd();
}

void HoldClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Opened in the direction the stream is not used in. The root folder,
    // which every process can open, stands in should /dev/null be missing.
    int held = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (held < 0) held = ::open("/", O_RDONLY | O_DIRECTORY);
    if (held < 0) continue;
    if (held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

int RegisterTempPath(const std::string& path, bool folder) {
  // The terminating zero has to fit too, so the longest path taken has PATH_MAX - 1 bytes.
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].state.store(folder ? kFolder : kFile);
    return i;
  }
  return -1;
}

void UnregisterTempPath(int slot) {
  if (slot >= 0 && slot < kSlots) g_slots[slot].state.store(kFree);
}

void RemoveTempPaths() {
  for (auto& slot : g_slots) {
    const int state = slot.state.load();
    if (state == kFile) ::unlink(slot.path);
    if (state == kFolder) RemoveFolder(slot.path);
  }
}

void InstallCleanupOnSignals(bool errorLines) {
  g_errorLines = errorLines;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigfillset(&sa.sa_mask);  // one handler at a time
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnAbort;
  ::sigaction(SIGABRT, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace fa::base
