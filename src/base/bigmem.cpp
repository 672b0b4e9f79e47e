#include "base/bigmem.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace fa::base {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t size, std::size_t to) { return (size + to - 1) / to * to; }

}  // namespace

void* AllocateBig(std::size_t size) {
  if (size < kBigBlockBytes) return ::operator new(size == 0 ? 1 : size);
  if (size > static_cast<std::size_t>(-1) - 2 * kHugePage) throw std::bad_alloc();
  const std::size_t length = RoundUp(size, kHugePage);
  // One huge page more than asked, to cut an aligned block out of it.
  const std::size_t mapped = length + kHugePage;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  const std::size_t head = aligned - start;
  if (head != 0) ::munmap(raw, head);
  const std::size_t tail = mapped - head - length;
  if (tail != 0) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  void* p = reinterpret_cast<void*>(aligned);
  // Only a wish: without transparent huge pages the block works as well.
  ::madvise(p, length, MADV_HUGEPAGE);
  return p;
}

void FreeBig(void* p, std::size_t size) noexcept {
  if (p == nullptr) return;
  if (size < kBigBlockBytes) {
    ::operator delete(p);
    return;
  }
  ::munmap(p, RoundUp(size, kHugePage));
}

void ReturnFreedHeap() noexcept { malloc_trim(0); }

}  // namespace fa::base
