// Shared value types: extended reals, points and point arrays.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/bigmem.h"

namespace fa::base {

static_assert(LDBL_MANT_DIG == 64,
              "long double must be the 80-bit extended format (64-bit significand)");

using Extended = long double;

// One point. Plain data: a point made without a value (TGraphPoint p;, an array
// sized without values) is unwritten; TGraphPoint{} is (0, 0).
struct TGraphPoint {
  Extended X;
  Extended Y;
  friend bool operator==(const TGraphPoint&, const TGraphPoint&) = default;
};

// Tabulated values Y_i and tabulated points (X_i, Y_i): plain owned arrays. Their
// memory comes from AllocateBig, and elements added without a value (resize)
// are left unwritten: whoever sizes one of them writes every element.
using TD1ArrExt = std::vector<Extended, TBigAllocator<Extended>>;
using TD1ArrT = std::vector<TGraphPoint, TBigAllocator<TGraphPoint>>;

// A shared, reference-counted point array with the semantics of a dynamic array:
// copies share the storage, element writes are seen by every holder, and resizing
// an array that someone else still holds gives the resizer new storage (the other
// holders keep the old points). Empty means no storage at all.
//
// An array may show points that another owner keeps (Borrow) instead of a copy
// of its own. Reading (the const accessors) reads them where they are; the
// first access that may write (the non-const accessors, resize) copies them
// into storage of the array's own first, for every holder at once. The owner
// of the borrowed points calls Detach before it changes or frees them.
class TGraphArr {
 public:
  using TStore = std::vector<TGraphPoint, TBigAllocator<TGraphPoint>>;

  TGraphArr() = default;
  explicit TGraphArr(std::size_t n) { resize(n); }

  std::size_t size() const { return p_ ? (p_->borrowed ? p_->borrowedSize : p_->own.size()) : 0; }
  bool empty() const { return size() == 0; }
  const TGraphPoint& operator[](std::size_t i) const { return cdata()[i]; }
  const TGraphPoint* data() const { return cdata(); }
  const TGraphPoint* begin() const { return cdata(); }
  const TGraphPoint* end() const { return cdata() + size(); }
  TGraphPoint& operator[](std::size_t i) { return Own()[i]; }
  TGraphPoint* data() { return p_ ? Own().data() : nullptr; }
  TGraphPoint* begin() { return data(); }
  TGraphPoint* end() { return data() + size(); }

  // Resize in place when this is the only holder, else into new storage
  // (keeping the first min(old, n) points); new points are (0, 0). Throws
  // std::bad_alloc.
  void resize(std::size_t n) {
    const std::size_t old = size();
    Reshape(n, true);
    if (n > old)
      std::fill(p_->own.begin() + static_cast<std::ptrdiff_t>(old), p_->own.end(), TGraphPoint{});
  }
  // n points that the caller then writes, every one: as resize, but the
  // points are neither kept nor set.
  void resizeForOverwrite(std::size_t n) { Reshape(n, false); }
  void clear() { p_.reset(); }

  // Shows the n points at `points` (kept by another owner) without copying them.
  void Borrow(const TGraphPoint* points, std::size_t n) {
    if (n == 0) {
      p_.reset();
      return;
    }
    p_ = std::make_shared<TBlock>();
    p_->borrowed = points;
    p_->borrowedSize = n;
  }
  // Gives the array (every holder of it) a copy of the points it borrows.
  void Detach() {
    if (p_ && p_->borrowed) {
      p_->own.assign(p_->borrowed, p_->borrowed + p_->borrowedSize);
      p_->borrowed = nullptr;
      p_->borrowedSize = 0;
    }
  }
  bool borrows() const { return p_ && p_->borrowed; }

  // Whether two handles share one storage.
  bool sharesWith(const TGraphArr& o) const { return p_ && p_ == o.p_; }
  long useCount() const { return p_.use_count(); }

 private:
  struct TBlock {
    const TGraphPoint* borrowed = nullptr;  // points of another owner, or
    std::size_t borrowedSize = 0;
    TStore own;  // points of the array's own
  };

  const TGraphPoint* cdata() const {
    if (!p_) return nullptr;
    return p_->borrowed ? p_->borrowed : p_->own.data();
  }
  TStore& Own() {
    Detach();
    return p_->own;
  }
  // n points: in place when this is the only holder of points of its own,
  // else in a new block, into which the first min(old, n) points are copied
  // when `keep`. Points past the old size are unwritten.
  void Reshape(std::size_t n, bool keep) {
    if (n == 0) {
      p_.reset();
      return;
    }
    if (p_ && p_.use_count() == 1 && !p_->borrowed) {
      p_->own.resize(n);
      return;
    }
    auto fresh = std::make_shared<TBlock>();
    fresh->own.resize(n);
    if (keep && p_) {
      const std::size_t count = std::min(n, size());
      std::copy(cdata(), cdata() + count, fresh->own.begin());
    }
    p_ = std::move(fresh);
  }

  std::shared_ptr<TBlock> p_;
};

// An RGB colour.
struct TColor {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TColor&, const TColor&) = default;
};
inline constexpr TColor DarkGreen{0, 127, 0};
inline constexpr TColor DarkBlue{0, 0, 127};

}  // namespace fa::base
