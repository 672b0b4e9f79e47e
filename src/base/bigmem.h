// Memory for the large arrays of a run: blocks of several megabytes are mapped
// on their own, aligned to 2 MB and offered to the kernel's transparent huge
// pages, so that filling them costs a page fault per 2 MB instead of per 4 KB.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace fa::base {

// size bytes (any size; small ones come from the ordinary heap). Throws
// std::bad_alloc. FreeBig must be given the same size.
void* AllocateBig(std::size_t size);
void FreeBig(void* p, std::size_t size) noexcept;

// Hands the heap's free pages back to the system. The C library keeps what
// was freed for later allocations (a freed block larger than its threshold
// raises the threshold, so blocks of that size stay in the heap from then on):
// called once a large user of the heap is done (a transform plan, a journal
// table), so that the memory it took does not count towards the next peak.
void ReturnFreedHeap() noexcept;

// Blocks from this size on are mapped on their own.
inline constexpr std::size_t kBigBlockBytes = std::size_t{4} << 20;

// A standard allocator on AllocateBig whose elements, when inserted without a
// value (resize, a count constructor), are default-initialised: plain data
// (reals, points) is left unwritten, so sizing an array costs no pass over
// its memory and each element is written once, by its user.
template <class T>
class TBigAllocator {
 public:
  using value_type = T;
  TBigAllocator() noexcept = default;
  template <class U>
  TBigAllocator(const TBigAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateBig(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeBig(p, n * sizeof(T)); }

  template <class U>
  void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U)) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
  }

  friend bool operator==(const TBigAllocator&, const TBigAllocator&) { return true; }
};

}  // namespace fa::base
