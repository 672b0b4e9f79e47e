// Shared value types: extended reals, points and point arrays.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

static_assert(LDBL_MANT_DIG == 64, "long double must be the 80-bit extended format (64-bit significand)");

using Extended = long double;

struct TGraphPoint {
  Extended X = 0;
  Extended Y = 0;
  friend bool operator==(const TGraphPoint&, const TGraphPoint&) = default;
};

// Tabulated values Y_i and tabulated points (X_i, Y_i): plain owned arrays.
using TD1ArrExt = std::vector<Extended>;
using TD1ArrT = std::vector<TGraphPoint>;

// A shared, reference-counted point array with the semantics of a dynamic array:
// copies share the storage, element writes are seen by every holder, and resizing
// an array that someone else still holds gives the resizer new storage (the other
// holders keep the old points). Empty means no storage at all.
class TGraphArr {
 public:
  TGraphArr() = default;
  explicit TGraphArr(std::size_t n) { resize(n); }

  std::size_t size() const { return p_ ? p_->size() : 0; }
  bool empty() const { return size() == 0; }
  TGraphPoint& operator[](std::size_t i) { return (*p_)[i]; }
  const TGraphPoint& operator[](std::size_t i) const { return (*p_)[i]; }
  TGraphPoint* data() { return p_ ? p_->data() : nullptr; }
  const TGraphPoint* data() const { return p_ ? p_->data() : nullptr; }
  TGraphPoint* begin() { return data(); }
  TGraphPoint* end() { return data() + size(); }
  const TGraphPoint* begin() const { return data(); }
  const TGraphPoint* end() const { return data() + size(); }

  // Resize in place when this is the only holder, else into new storage
  // (keeping the first min(old, n) points). Throws std::bad_alloc.
  void resize(std::size_t n) {
    if (n == 0) {
      p_.reset();
      return;
    }
    if (p_ && p_.use_count() == 1) {
      p_->resize(n);
      return;
    }
    auto fresh = std::make_shared<std::vector<TGraphPoint>>(n);
    if (p_) {
      const std::size_t keep = n < p_->size() ? n : p_->size();
      for (std::size_t i = 0; i < keep; ++i) (*fresh)[i] = (*p_)[i];
    }
    p_ = std::move(fresh);
  }
  void clear() { p_.reset(); }

  // Whether two handles share one storage.
  bool sharesWith(const TGraphArr& o) const { return p_ && p_ == o.p_; }
  long useCount() const { return p_.use_count(); }

 private:
  std::shared_ptr<std::vector<TGraphPoint>> p_;
};

// An RGB colour.
struct TColor {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TColor&, const TColor&) = default;
};
inline constexpr TColor DarkGreen{0, 127, 0};
inline constexpr TColor DarkBlue{0, 0, 127};
