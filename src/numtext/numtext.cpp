// Number entry and the two number texts. Nothing here depends on the process
// locale: reading goes through a private "C" locale object, writing through
// std::to_chars, and the decimal separator is always DecimalSeparator().
#include "numtext/numtext.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "base/dialogs.h"
#include "base/fp.h"

namespace fa::numtext {

using namespace fa::base;

namespace {

char g_separator = '.';
bool g_separatorSet = false;

// The "C" locale object used for conversions; created once, never freed.
locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole of text (with '.' as the separator) as a finite extended real,
// correctly rounded by the C library. The conversion raises overflow (and
// underflow) flags of its own and may set errno; the caller's flags and errno
// are kept as they were. False when text is not all one number or is beyond
// the extended range; underflow gives a denormal or zero.
bool ParseCText(const std::string& text, Extended& value) {
  std::fexcept_t flags;
  std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
  const int savedErrno = errno;
  char* end = nullptr;
  Extended v = strtold_l(text.c_str(), &end, CLocale());
  FpBarrier(v);
  errno = savedErrno;
  std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
  if (end != text.c_str() + text.size() || std::isinf(v) || std::isnan(v)) return false;
  value = v;
  return true;
}

// ---------------------------------------------------------------------------
// Decimal digits of a finite, non-zero value.

// The value taken to 18 significant digits, round to nearest, ties to even:
// |v| = d[0].d[1]...d[17] x 10^exp10, d[0] != 0.
struct TDigits18 {
  char d[18];
  int exp10;
};

// The 18 digits from the library's correctly rounded conversion: any value.
TDigits18 Digits18Slow(Extended v) {
  char buf[64];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
  TDigits18 out{};
  int n = 0;
  const char* p = buf;
  // Mantissa digits; whatever stands between them (the radix) is skipped.
  for (; p < res.ptr && *p != 'e' && *p != 'E'; ++p) {
    if (IsDigit(*p) && n < 18) out.d[n++] = *p;
  }
  while (n < 18) out.d[n++] = '0';
  int e = 0;
  bool neg = false;
  if (p < res.ptr) ++p;  // 'e'
  if (p < res.ptr && (*p == '-' || *p == '+')) neg = *p++ == '-';
  for (; p < res.ptr && IsDigit(*p); ++p) e = e * 10 + (*p - '0');
  out.exp10 = neg ? -e : e;
  return out;
}

// Exact integer arithmetic for the usual magnitudes (about 1E-21 to 3E38), some
// ten times faster than the library conversion; the same digits.
using u128 = unsigned __int128;

constexpr std::array<u128, 39> MakePow10() {
  std::array<u128, 39> t{};
  t[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}
constexpr std::array<u128, 39> kPow10 = MakePow10();
constexpr std::uint64_t kTen17 = 100000000000000000ULL;
constexpr std::uint64_t kTen18 = 1000000000000000000ULL;
constexpr std::uint64_t kTooBig = ~0ULL;

constexpr int BitLength(u128 x) {
  const auto hi = static_cast<std::uint64_t>(x >> 64);
  if (hi != 0) return 128 - __builtin_clzll(hi);
  const auto lo = static_cast<std::uint64_t>(x);
  return lo == 0 ? 0 : 64 - __builtin_clzll(lo);
}

// floor(m * 2^e * 10^p) (kTooBig when 2^64 or more) and whether rounding to
// nearest, ties to even, goes up. False when the operands leave the fast range.
bool ScaleExact(std::uint64_t m, int e, int p, std::uint64_t& floorOut, bool& up) {
  if (p >= 0) {
    if (p > 38 || e >= 0) return false;
    const int s = -e;
    if (s >= 190) return false;
    // prod = m * 10^p in three 64-bit limbs, then shifted right by s.
    const u128 pw = kPow10[static_cast<std::size_t>(p)];
    const u128 lo = static_cast<u128>(m) * static_cast<std::uint64_t>(pw);
    const u128 hi = static_cast<u128>(m) * static_cast<std::uint64_t>(pw >> 64);
    const u128 mid = (lo >> 64) + static_cast<std::uint64_t>(hi);
    const std::uint64_t limb[4] = {static_cast<std::uint64_t>(lo), static_cast<std::uint64_t>(mid),
                                   static_cast<std::uint64_t>((mid >> 64) + (hi >> 64)), 0};
    const int i = s / 64, off = s % 64;
    const u128 window = (static_cast<u128>(limb[i + 1]) << 64) | limb[i];
    const u128 q = window >> off;
    if ((i + 2 <= 3 && limb[i + 2] != 0) || (q >> 64) != 0) {
      floorOut = kTooBig;
      up = false;
      return true;
    }
    floorOut = static_cast<std::uint64_t>(q);
    const int h = s - 1;  // the half bit
    const bool half = (limb[h / 64] >> (h % 64)) & 1;
    bool sticky = (limb[h / 64] & ((std::uint64_t{1} << (h % 64)) - 1)) != 0;
    for (int j = 0; j < h / 64; ++j) sticky = sticky || limb[j] != 0;
    up = half && (sticky || (floorOut & 1) != 0);
    return true;
  }
  const int q10 = -p;
  if (q10 > 38) return false;
  u128 num = 0, den = kPow10[static_cast<std::size_t>(q10)];
  if (e >= 0) {
    if (e > 63) return false;
    num = static_cast<u128>(m) << e;
  } else {
    if (BitLength(den) - e > 125) return false;
    num = m;
    den <<= -e;
  }
  const u128 q = num / den, r = num % den;
  if ((q >> 64) != 0) {
    floorOut = kTooBig;
    up = false;
    return true;
  }
  floorOut = static_cast<std::uint64_t>(q);
  up = 2 * r > den || (2 * r == den && (floorOut & 1) != 0);
  return true;
}

// "00" to "99".
constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[2 * static_cast<std::size_t>(i)] = static_cast<char>('0' + i / 10);
    t[2 * static_cast<std::size_t>(i) + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

// The nine decimal digits of u < 10^9, with leading zeros.
void PutNineDigits(char* d, std::uint32_t u) {
  d[0] = static_cast<char>('0' + u / 100000000u);
  u %= 100000000u;
  for (int i = 3; i >= 0; --i) {
    const std::uint32_t pair = u % 100u;
    u /= 100u;
    std::memcpy(d + 1 + 2 * std::ptrdiff_t{i}, &kDigitPairs[2 * std::size_t{pair}], 2);
  }
}

// The value taken to 18 significant digits as an integer:
// |v| = digits x 10^(exp10 - 17), 10^17 <= digits < 10^18.
struct TDecimal18 {
  std::uint64_t digits;
  int exp10;
};

// floor(e2 * log10(2)), exact for |e2| <= 2620; checked below over the range
// the fast conversion uses.
constexpr int FloorLog10Pow2(int e2) { return (e2 * 315653) >> 20; }

// Binary exponents of the fast conversion: 2^-69 <= |v| < 2^60, where the
// power of ten that brings |v| to 18 digits is 10^0 to 10^38 (exact in 128
// bits), that is about 1.7E-21 to 1.15E18: every table number but the largest.
constexpr int kFastMinE2 = -69;
constexpr int kFastMaxE2 = 59;

constexpr u128 Pow10(int i) { return kPow10[static_cast<std::size_t>(i)]; }
constexpr bool FloorLog10Pow2Holds() {
  for (int e2 = kFastMinE2; e2 <= kFastMaxE2; ++e2) {
    const int k = FloorLog10Pow2(e2);
    // 10^k <= 2^e2 < 10^(k+1), compared as integers: for e2 < 0 as
    // 2^-e2 <= 10^-k and 10^(-k-1) < 2^-e2.
    const u128 two = u128{1} << (e2 < 0 ? -e2 : e2);
    const bool holds = e2 >= 0 ? k >= 0 && Pow10(k) <= two && two < Pow10(k + 1)
                               : k < 0 && two <= Pow10(-k) && Pow10(-k - 1) < two;
    if (!holds) return false;
  }
  return true;
}
static_assert(FloorLog10Pow2Holds());
static_assert(17 - FloorLog10Pow2(kFastMinE2) <= 38 && FloorLog10Pow2(kFastMaxE2) == 17);

// The 18 digits of m * 2^(e2-63) for e2 in [kFastMinE2, kFastMaxE2]: one
// product with an exact power of ten and a shift, round to nearest, ties to
// even.
TDecimal18 Decimal18Fast(std::uint64_t m, int e2) {
  int k = FloorLog10Pow2(e2);  // 10^k <= |v| < 2 * 10^(k+1)
  const int s = 63 - e2;       // |v| = m / 2^s, 4 <= s <= 132
  // P = m * 10^(17-k) = top * 2^64 + l0, below 2 * 10^18 * 2^s.
  const u128 pw = kPow10[static_cast<std::size_t>(17 - k)];
  const u128 lo = static_cast<u128>(m) * static_cast<std::uint64_t>(pw);
  const u128 hi = static_cast<u128>(m) * static_cast<std::uint64_t>(pw >> 64);
  const auto l0 = static_cast<std::uint64_t>(lo);
  const u128 top = (lo >> 64) + hi;
  // n = floor(P / 2^s); the half bit and whether anything lies below it.
  std::uint64_t n = 0;
  bool half = false, sticky = false;
  if (s < 64) {
    const u128 p = (top << 64) | l0;  // top < 2^61 here
    n = static_cast<std::uint64_t>(p >> s);
    half = ((p >> (s - 1)) & 1) != 0;
    sticky = (p & ((u128{1} << (s - 1)) - 1)) != 0;
  } else if (s == 64) {
    n = static_cast<std::uint64_t>(top);
    half = (l0 >> 63) != 0;
    sticky = (l0 << 1) != 0;
  } else {
    const int t = s - 64;
    n = static_cast<std::uint64_t>(top >> t);
    half = ((top >> (t - 1)) & 1) != 0;
    sticky = l0 != 0 || (top & ((u128{1} << (t - 1)) - 1)) != 0;
  }
  // 10^17 <= n < 2 * 10^18: with 19 digits, the 18 of |v| / 10.
  if (n >= kTen18) {
    const std::uint64_t q = n / 10, r = n % 10;
    const bool up = r > 5 || (r == 5 && (half || sticky || (q & 1) != 0));
    return {q + (up ? 1 : 0), k + 1};  // below 2 * 10^17 + 1: no carry
  }
  if (half && (sticky || (n & 1) != 0)) ++n;
  if (n == kTen18) return {kTen17, k + 1};
  return {n, k};
}

TDecimal18 Decimal18(Extended v) {
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &v, sizeof bytes);
  std::uint64_t m = 0;
  std::memcpy(&m, bytes, sizeof m);
  const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7fff;
  if (biased != 0 && biased != 0x7fff && (m >> 63) != 0) {
    const int e2 = biased - 16383;  // 2^e2 <= |v| < 2^(e2+1)
    if (e2 >= kFastMinE2 && e2 <= kFastMaxE2) return Decimal18Fast(m, e2);
    const int e = e2 - 63;  // |v| = m * 2^e
    int k = static_cast<int>(std::floor(e2 * 0.30102999566398119521));
    for (int tries = 0; tries < 3; ++tries) {
      std::uint64_t n = 0;
      bool up = false;
      if (!ScaleExact(m, e, 17 - k, n, up)) break;
      if (n < kTen17) {
        --k;
        continue;
      }
      if (n >= kTen18) {
        ++k;
        continue;
      }
      if (up) ++n;
      if (n == kTen18) {
        n = kTen17;
        ++k;
      }
      return {n, k};
    }
  }
  const TDigits18 slow = Digits18Slow(v);
  std::uint64_t n = 0;
  for (const char c : slow.d) n = n * 10 + static_cast<std::uint64_t>(c - '0');
  return {n, slow.exp10};
}

// The value taken to 18 significant digits.
TDigits18 Digits18(Extended v) {
  const TDecimal18 g = Decimal18(v);
  TDigits18 out{};
  // Two halves of nine digits, each two digits at a time.
  PutNineDigits(out.d, static_cast<std::uint32_t>(g.digits / 1000000000u));
  PutNineDigits(out.d + 9, static_cast<std::uint32_t>(g.digits % 1000000000u));
  out.exp10 = g.exp10;
  return out;
}

// Keeps the first `keep` digits (0 <= keep <= 18) of d, rounding the magnitude
// up when the next digit is 5 or more. Returns true when the rounding carried
// out of the first digit (then d is "1000..." and the exponent grows by one).
bool RoundDigits(char* d, int keep) {
  if (keep >= 18) return false;
  const bool up = d[keep] >= '5';
  for (int i = keep; i < 18; ++i) d[i] = '0';
  if (!up) return false;
  for (int i = keep - 1; i >= 0; --i) {
    if (d[i] == '9') {
      d[i] = '0';
    } else {
      ++d[i];
      return false;
    }
  }
  d[0] = '1';  // all nines: 999.. became 1000..
  return true;
}

// A small output buffer on the stack; every number text fits easily.
class TNumberBuffer {
 public:
  void Put(char c) {
    if (n_ < sizeof buf_) buf_[n_++] = c;
  }
  void Put(const char* s) {
    while (*s) Put(*s++);
  }
  void PutUInt(unsigned long long u, int minDigits = 1) {
    char tmp[24];
    int k = 0;
    do {
      tmp[k++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    while (k < minDigits) tmp[k++] = '0';
    while (k > 0) Put(tmp[--k]);
  }
  const char* data() const { return buf_; }
  std::size_t size() const { return n_; }

 private:
  char buf_[160];
  std::size_t n_ = 0;
};

// The general text of not-a-number, the infinities and zero (magnitudes
// below the normal range too); false for any other value.
bool WriteSpecial(TNumberBuffer& out, Extended v) {
  if (std::isnan(v)) {
    out.Put("NAN");
    return true;
  }
  if (std::isinf(v)) {
    out.Put(v < 0 ? "-INF" : "INF");
    return true;
  }
  if (v == 0 || std::fabs(v) < LDBL_MIN) {
    out.Put('0');
    return true;
  }
  return false;
}

// 0.d1...dk x 10^e (-3 <= e) without an exponent.
void WritePositional(TNumberBuffer& out, const char* d, int k, int e, char sep) {
  if (e <= 0) {
    out.Put('0');
    out.Put(sep);
    for (int i = 0; i < -e; ++i) out.Put('0');
    for (int i = 0; i < k; ++i) out.Put(d[i]);
    return;
  }
  for (int i = 0; i < e; ++i) out.Put(i < k ? d[i] : '0');
  if (k > e) {
    out.Put(sep);
    for (int i = e; i < k; ++i) out.Put(d[i]);
  }
}

// 0.d1...dk x 10^e as d1.d2...dk "E" e - 1.
void WriteScientific(TNumberBuffer& out, const char* d, int k, int e, char sep) {
  out.Put(d[0]);
  if (k > 1) {
    out.Put(sep);
    for (int i = 1; i < k; ++i) out.Put(d[i]);
  }
  out.Put('E');
  const int x = e - 1;
  if (x < 0) out.Put('-');
  out.PutUInt(static_cast<unsigned long long>(x < 0 ? -x : x));
}

// The general number text with `prec` significant digits (15, or 18 for the
// fixed text's fallback) and `maxE` as the upper bound of the positional form.
void WriteGeneral(TNumberBuffer& out, Extended v, int prec, int maxE, char sep) {
  if (WriteSpecial(out, v)) return;
  TDigits18 g = Digits18(v);
  if (RoundDigits(g.d, prec)) ++g.exp10;
  int k = prec;
  while (k > 1 && g.d[k - 1] == '0') --k;
  const int e = g.exp10 + 1;  // |v| = 0.d1...dk x 10^e
  if (v < 0) out.Put('-');
  if (e >= -3 && e <= maxE)
    WritePositional(out, g.d, k, e, sep);
  else
    WriteScientific(out, g.d, k, e, sep);
}

// The fixed text with P decimals ("%W.Pf" without the field): the 18
// significant digits, then rounded at the P-th decimal by the digit after it
// (5 and more up); 10^18 and more after rounding in the general text with 18
// digits; a value that rounds to zero without its sign.
void WriteFixedZero(TNumberBuffer& out, int prec, char sep) {
  out.Put('0');
  if (prec > 0) {
    out.Put(sep);
    for (int i = 0; i < prec; ++i) out.Put('0');
  }
}

// The digits of |v| * 10^prec after rounding, from v's 18 digits: q, then
// `zeros` zeros; false when they round to zero.
bool RoundToDecimals(const TDecimal18& g, int prec, std::uint64_t& q, int& zeros) {
  const int keep = g.exp10 + prec + 1;  // significant digits down to the P-th decimal
  if (keep < 0) return false;
  if (keep == 0) {
    // Only the rounding digit is left: the first, one place after the P-th decimal.
    if (g.digits < 5 * kTen17) return false;
    q = 1;
  } else if (keep < 18) {
    const auto drop = static_cast<std::uint64_t>(kPow10[static_cast<std::size_t>(18 - keep)]);
    q = g.digits / drop;
    if ((g.digits / (drop / 10)) % 10 >= 5) ++q;
  } else {
    q = g.digits;
    zeros = keep - 18;
  }
  return true;
}

// The fixed text with P decimals ("%W.Pf" without the field): the 18
// significant digits, then rounded at the P-th decimal by the digit after it
// (5 and more up); 10^18 and more after rounding in the general text with 18
// digits; a value that rounds to zero without its sign.
void WriteFixed(TNumberBuffer& out, Extended v, int prec, char sep) {
  if (!std::isfinite(v)) {
    WriteGeneral(out, v, 18, 18, sep);
    return;
  }
  std::uint64_t q = 0;
  int zeros = 0;
  if (v == 0 || !RoundToDecimals(Decimal18(v), prec, q, zeros)) {
    WriteFixedZero(out, prec, sep);
    return;
  }
  char qd[24];
  int qn = 0;
  for (std::uint64_t u = q; u != 0; u /= 10) qd[qn++] = static_cast<char>('0' + u % 10);
  const int len = qn + zeros;
  if (len - prec - 1 >= 18) {
    WriteGeneral(out, v, 18, 18, sep);  // 10^18 or more after rounding
    return;
  }
  // Digit i of the len digits, from the first.
  const auto digit = [&](int i) { return i < qn ? qd[qn - 1 - i] : '0'; };
  if (v < 0) out.Put('-');
  const int whole = len - prec;  // digits before the separator
  if (whole <= 0) {
    out.Put('0');
  } else {
    for (int i = 0; i < whole; ++i) out.Put(digit(i));
  }
  if (prec > 0) {
    out.Put(sep);
    for (int i = whole; i < 0; ++i) out.Put('0');
    for (int i = whole < 0 ? 0 : whole; i < len; ++i) out.Put(digit(i));
  }
}

// "%W.Pe": d, separator, P digits, "E", the exponent's sign, at least 3 digits.
void WriteExp(TNumberBuffer& out, Extended v, int prec, char sep) {
  if (!std::isfinite(v)) {
    WriteGeneral(out, v, 18, 18, sep);
    return;
  }
  if (prec > 17) prec = 17;
  char d[18];
  int exp10 = 0;
  if (v == 0) {
    std::memset(d, '0', sizeof d);
  } else {
    TDigits18 g = Digits18(v);
    if (RoundDigits(g.d, prec + 1)) ++g.exp10;
    std::memcpy(d, g.d, sizeof d);
    exp10 = g.exp10;
    if (v < 0) out.Put('-');
  }
  out.Put(d[0]);
  if (prec > 0) {
    out.Put(sep);
    for (int i = 1; i <= prec; ++i) out.Put(d[i]);
  }
  out.Put('E');
  out.Put(exp10 < 0 ? '-' : '+');
  out.PutUInt(static_cast<unsigned long long>(exp10 < 0 ? -exp10 : exp10), 3);
}

// --- Writing a field in place -------------------------------------------
// The writers below put a number's field straight at a pointer with
// TNumberFormat::kRoom bytes of room. They copy and fill sixteen bytes at a
// time and may leave what they like in the room past the field's end.

constexpr char kZeros16[16] = {'0', '0', '0', '0', '0', '0', '0', '0',
                               '0', '0', '0', '0', '0', '0', '0', '0'};
constexpr char kBlanks16[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// n bytes of fill16's character from p (up to 15 more past them).
inline void Fill(char* p, int n, const char (&fill16)[16]) {
  for (int i = 0; i < n; i += 16) std::memcpy(p + i, fill16, 16);
}
// The field of a text of n bytes: where the text goes and the field's end.
// The blanks before a right-justified text are written here, those after a
// left-justified one by the caller once the text is in place.
struct TField {
  char* text;
  char* end;
};
inline TField OpenField(char* p, bool left, int width, int n) {
  const int pad = width > n ? width - n : 0;
  if (left) return {p, p + n + pad};  // the blanks follow once the text is written
  Fill(p, pad, kBlanks16);            // the text then covers what they wrote past them
  return {p + pad, p + n + pad};
}

// A text made in a TNumberBuffer, in its field.
char* PutText(char* p, bool left, int width, const TNumberBuffer& text) {
  const auto n = static_cast<int>(text.size());
  const TField f = OpenField(p, left, width, n);
  std::memcpy(f.text, text.data(), text.size());
  if (left) Fill(f.text + n, static_cast<int>(f.end - f.text) - n, kBlanks16);
  return f.end;
}

// Division by 10^j (0 <= j <= 18) of x < 2^61 as a product and a shift:
// floor(x / d) = floor(x * mul / 2^shift) with mul = ceil(2^shift / d) and
// shift = 61 + ceil(log2 d), so that mul * d - 2^shift < d <= 2^(shift-61).
struct TDivPow10 {
  std::uint64_t mul;
  int shift;
};
constexpr std::array<TDivPow10, 19> MakeDivPow10() {
  std::array<TDivPow10, 19> t{};
  for (std::size_t j = 0; j < t.size(); ++j) {
    const u128 d = kPow10[j];
    const int l = BitLength(d - 1);
    const u128 two = u128{1} << (61 + l);
    t[j] = {static_cast<std::uint64_t>((two + d - 1) / d), 61 + l};
  }
  return t;
}
constexpr std::array<TDivPow10, 19> kDivPow10 = MakeDivPow10();
constexpr std::uint64_t kDivLimit = std::uint64_t{1} << 61;

constexpr std::uint64_t DivPow10(std::uint64_t x, int j) {
  const TDivPow10 d = kDivPow10[static_cast<std::size_t>(j)];
  return static_cast<std::uint64_t>((static_cast<u128>(x) * d.mul) >> d.shift);
}
// What it is given: 18 digits and half a unit of the 17th at most.
static_assert(kTen18 + 5 * kTen17 < kDivLimit);
constexpr bool DivPow10Holds() {
  for (int j = 0; j <= 18; ++j) {
    const auto d = static_cast<std::uint64_t>(kPow10[static_cast<std::size_t>(j)]);
    for (std::uint64_t k = 1; k < kDivLimit / d && k < 100000; k = k * 3 + 1) {
      if (DivPow10(k * d, j) != k || DivPow10(k * d - 1, j) != k - 1) return false;
    }
    if (DivPow10(kDivLimit - 1, j) != (kDivLimit - 1) / d) return false;
  }
  return true;
}
static_assert(DivPow10Holds());

// The eight digits of u < 10^8 as the bytes of a word, the first digit in its
// lowest byte (so that storing it writes them in order): four lanes of two
// digits, then eight of one, all divided at once.
inline std::uint64_t EightDigits(std::uint32_t u) {
  const std::uint32_t hi = u / 10000, lo = u - hi * 10000;
  std::uint64_t v = hi | (static_cast<std::uint64_t>(lo) << 32);
  std::uint64_t t = ((v * 5243) >> 19) & 0x0000007F0000007FULL;  // / 100 in each half
  v = t | ((v - t * 100) << 16);
  t = ((v * 103) >> 10) & 0x000F000F000F000FULL;  // / 10 in each quarter
  v = t | ((v - t * 10) << 8);
  return v + 0x3030303030303030ULL;
}

// The last c digits of x < 10^18 (0 <= c <= 18, leading zeros included) at
// p; returns p + c. Up to 16 bytes past them are written too.
inline char* PutDigits(char* p, std::uint64_t x, int c) {
  if (c <= 0) return p;
  if (c > 16) {
    const std::uint64_t top = x / 10000000000000000ULL;  // below 100
    x -= top * 10000000000000000ULL;
    if (c == 18) {
      std::memcpy(p, &kDigitPairs[2 * static_cast<std::size_t>(top)], 2);
    } else {
      *p = static_cast<char>('0' + top % 10);
    }
    p += c - 16;
    c = 16;
  }
  const auto hi = static_cast<std::uint32_t>((x / 100000000u) % 100000000u);
  const auto lo = static_cast<std::uint32_t>(x % 100000000u);
  // The sixteen digits, the first in the lowest byte; the first 16 - c dropped.
  const u128 all = static_cast<u128>(EightDigits(hi)) | (static_cast<u128>(EightDigits(lo)) << 64);
  const u128 kept = all >> (8 * (16 - c));
  std::memcpy(p, &kept, 16);
  return p + c;
}

// 10^0 .. 10^18.
constexpr std::array<std::uint64_t, 19> MakePow10u64() {
  std::array<std::uint64_t, 19> t{};
  t[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}
constexpr std::array<std::uint64_t, 19> kPow10u64 = MakePow10u64();

// The digits of |v| * 10^prec after rounding for the fast path: q, then
// `zeros` zeros; qn digits in q, `whole` of them and the zeros before the
// separator.
struct TFixedDigits {
  std::uint64_t q = 0;
  int qn = 0, zeros = 0;
  int whole = 1;
};

// The fixed digits of v = m * 2^(e2 - 63), kFastMinE2 <= e2 <= kFastMaxE2.
inline TFixedDigits RoundFixed(std::uint64_t m, int e2, int prec) {
  TFixedDigits f;
  const TDecimal18 g = Decimal18Fast(m, e2);
  const int keep = g.exp10 + prec + 1;  // significant digits down to the P-th decimal
  if (keep >= 18) {
    f.q = g.digits;
    f.qn = 18;
    f.zeros = keep - 18;
  } else if (keep > 0) {
    // The next digit, 5 or more, rounds up.
    f.q = DivPow10(g.digits + kPow10u64[static_cast<std::size_t>(17 - keep)] * 5, 18 - keep);
    f.qn = f.q == kPow10u64[static_cast<std::size_t>(keep)] ? keep + 1 : keep;
  } else if (keep == 0 && g.digits >= 5 * kTen17) {
    f.q = 1;  // only the rounding digit was left, and it rounds up
    f.qn = 1;
  }
  f.whole = f.qn + f.zeros - prec;
  return f;
}

// The text of fixed digits with a non-zero q from t, without the sign;
// returns its end.
inline char* PutFixedDigits(char* t, const TFixedDigits& f, int prec, char sep) {
  if (f.whole > 0) {
    // q = integer part * 10^fd + the fraction's first fd digits, then `zeros` zeros.
    const int fd = f.qn - f.whole;
    const std::uint64_t ip = DivPow10(f.q, fd);
    if (f.whole <= 2) {  // the usual integer parts, one pair of digits
      std::memcpy(t, &kDigitPairs[2 * static_cast<std::size_t>(ip) + (f.whole == 1 ? 1 : 0)], 2);
      t += f.whole;
    } else {
      t = PutDigits(t, ip, f.whole);
    }
    if (prec > 0) {
      *t++ = sep;
      t = PutDigits(t, f.q - ip * kPow10u64[static_cast<std::size_t>(fd)], fd);
      Fill(t, f.zeros, kZeros16);
    }
    return t;
  }
  // "0", the separator, -whole zeros, the qn digits of q, `zeros` zeros.
  *t++ = '0';
  *t++ = sep;
  Fill(t, -f.whole, kZeros16);
  t = PutDigits(t - f.whole, f.q, f.qn);
  Fill(t, f.zeros, kZeros16);
  return t;
}

// The fixed text with P decimals in its field ("%W.Pf"), as WriteFixed
// writes it. The usual values (zeros, and 2^-69 <= |v| < 2^60) are written
// here from their 18 digits; the others by WriteFixed.
char* PutFixed(char* p, Extended v, int prec, int width, bool left, char sep) {
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &v, sizeof bytes);
  std::uint64_t m = 0;
  std::memcpy(&m, bytes, sizeof m);
  const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7fff;
  const bool neg = (bytes[9] & 0x80) != 0;
  const bool normal = (m >> 63) != 0;
  const int e2 = biased - 16383;
  // Zero of either sign, and magnitudes below 2^-69 (1.7E-21) at fewer than
  // 20 decimals, which round to zero whatever they are.
  const bool zero =
      (biased == 0 && m == 0) ||
      (prec < 20 && ((biased == 0 && !normal) || (biased != 0 && normal && e2 < kFastMinE2)));
  TFixedDigits f;
  if (!zero) {
    if (!normal || e2 < kFastMinE2 || e2 > kFastMaxE2) {
      TNumberBuffer text;
      WriteFixed(text, v, prec, sep);
      return PutText(p, left, width, text);
    }
    f = RoundFixed(m, e2, prec);
    if (f.whole >= 19) {  // 10^18 or more after rounding
      TNumberBuffer text;
      WriteGeneral(text, v, 18, 18, sep);
      return PutText(p, left, width, text);
    }
  }
  if (f.q == 0) f.whole = 1;  // rounds to zero: "0", the separator and P zeros, no sign
  const bool minus = neg && f.q != 0;
  const int n = (minus ? 1 : 0) + (f.whole > 0 ? f.whole : 1) + (prec > 0 ? prec + 1 : 0);
  const TField field = OpenField(p, left, width, n);
  char* t = field.text;
  if (minus) *t++ = '-';
  if (f.q != 0) {
    PutFixedDigits(t, f, prec, sep);
  } else {
    *t++ = '0';
    if (prec > 0) {
      *t++ = sep;
      Fill(t, prec, kZeros16);
    }
  }
  if (left) Fill(field.text + n, static_cast<int>(field.end - field.text) - n, kBlanks16);
  return field.end;
}

// The integer's field ("%Wd").
char* PutInteger(char* p, long long value, int width, bool left) {
  unsigned long long u = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                   : static_cast<unsigned long long>(value);
  char digits[24];
  char* d = digits + sizeof digits;
  while (u >= 100) {
    d -= 2;
    std::memcpy(d, &kDigitPairs[2 * static_cast<std::size_t>(u % 100)], 2);
    u /= 100;
  }
  if (u >= 10) {
    d -= 2;
    std::memcpy(d, &kDigitPairs[2 * static_cast<std::size_t>(u)], 2);
  } else {
    *--d = static_cast<char>('0' + u);
  }
  if (value < 0) *--d = '-';
  const auto n = static_cast<int>(digits + sizeof digits - d);
  const TField f = OpenField(p, left, width, n);
  std::memcpy(f.text, d, static_cast<std::size_t>(n));
  if (left) Fill(f.text + n, static_cast<int>(f.end - f.text) - n, kBlanks16);
  return f.end;
}

}  // namespace

char DecimalSeparator() {
  if (!g_separatorSet) {
    g_separator = DecimalSeparatorFromEnvironment();
    g_separatorSet = true;
  }
  return g_separator;
}

void SetDecimalSeparator(char sep) {
  g_separator = sep;
  g_separatorSet = true;
}

char DecimalSeparatorFromEnvironment() {
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return '.';
  char sep = '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') sep = radix[0];
  freelocale(loc);
  return sep;
}

namespace {

// The digits at text[i] appended to norm; false when there are none.
bool TakeDigits(std::string_view text, std::size_t& i, std::string& norm) {
  const std::size_t from = i;
  for (; i < text.size() && IsDigit(text[i]); ++i) norm += text[i];
  return i != from;
}

// An exponent's sign and digits after its "E" at text[i], appended to norm
// as "e" [-] digits. Digits are taken until the exponent reaches 500;
// further digits are left over.
void TakeExponent(std::string_view text, std::size_t& i, std::string& norm) {
  const std::size_t n = text.size();
  bool neg = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  int e = 0;
  while (i < n && IsDigit(text[i]) && e < 500) e = e * 10 + (text[i++] - '0');
  norm += neg ? "e-" : "e";
  char buf[8];
  const auto r = std::to_chars(buf, buf + sizeof buf, e);
  norm.append(buf, r.ptr);
}

}  // namespace

bool TextToFloat(std::string_view text, Extended& value) {
  const char sep = DecimalSeparator();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;

  // The normalized text handed to the "C" conversion: [-]digits[.digits][e[-]exp].
  std::string norm;
  norm.reserve(n + 8);
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') norm += '-';
    ++i;
  }
  const bool digits = TakeDigits(text, i, norm);
  if (!digits) norm += '0';
  bool any = false;
  if (i < n && text[i] == sep) {
    any = true;
    ++i;
    norm += '.';
    if (!TakeDigits(text, i, norm)) norm += '0';
  }
  if (!digits && !any) return false;  // no digit and no separator

  if (i < n && (text[i] == 'E' || text[i] == 'e')) TakeExponent(text, ++i, norm);
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;

  return ParseCText(norm, value);
}

namespace {

// 10^0 .. 10^27: exact in extended (5^27 < 2^64).
constexpr Extended kExactPow10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                    1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                    1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr int kMaxExactPow10 = 27;
// Digits that fit an unsigned 64-bit mantissa whatever they are.
constexpr int kFastDigits = 19;
// Exponents are read up to this magnitude; beyond it the value is 0 or out of range anyway.
constexpr int kExponentCap = 100000;

// The first 19 significant digits of a decimal text as an integer m: the
// value is m * 10^e10 when no non-zero digit was left out (lost).
struct TMantissa {
  std::uint64_t m = 0;
  int taken = 0;
  int e10 = 0;
  bool lost = false;
  bool any = false;  // a digit was read

  // A digit before the separator (fraction: after it).
  template <bool fraction>
  void Add(int d) {
    any = true;
    if (taken >= kFastDigits) {
      if (!fraction) ++e10;
      lost = lost || d != 0;
      return;
    }
    if (m != 0 || d != 0) {
      m = m * 10 + static_cast<unsigned>(d);
      ++taken;
    }
    if (fraction) --e10;
  }
};

// "e" [sign] digits at p, added to e10; false when no digit follows the
// sign. Leaves p past the digits.
inline bool ReadExponent(const char*& p, const char* end, int& e10) {
  ++p;
  bool eneg = false;
  if (p < end && (*p == '+' || *p == '-')) eneg = *p++ == '-';
  if (p == end || !IsDigit(*p)) return false;
  int e = 0;
  for (; p < end && IsDigit(*p); ++p)
    if (e < kExponentCap) e = e * 10 + (*p - '0');
  e10 += eneg ? -e : e;
  return true;
}

// m * 10^e10 rounded once, when m and the power of ten are exact; false
// otherwise.
inline bool ExactDecimal(const TMantissa& d, bool neg, Extended& value) {
  if (d.lost || (d.m != 0 && (d.e10 < -kMaxExactPow10 || d.e10 > kMaxExactPow10))) return false;
  Extended v = static_cast<Extended>(d.m);
  if (d.m != 0 && d.e10 > 0) v = v * kExactPow10[d.e10];
  if (d.m != 0 && d.e10 < 0) v = v / kExactPow10[-d.e10];
  value = neg ? -v : v;
  return true;
}

}  // namespace

bool ReadDecimal(std::string_view text, char sep, Extended& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';

  TMantissa d;
  for (; p < end && IsDigit(*p); ++p) d.Add<false>(*p - '0');
  if (p < end && (*p == '.' || *p == sep)) {
    for (++p; p < end && IsDigit(*p); ++p) d.Add<true>(*p - '0');
  }
  if (!d.any) return false;
  if (p < end && (*p == 'e' || *p == 'E') && !ReadExponent(p, end, d.e10)) return false;
  if (p != end) return false;

  // m and the power of ten exact: one operation rounds once.
  if (ExactDecimal(d, neg, value)) return true;

  // Everything else through the library's correctly rounded conversion.
  std::string norm(text);
  for (char& c : norm)
    if (c == sep) c = '.';
  return ParseCText(norm, value);
}

std::string FloatToShortest(Extended value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  std::string out(buf, res.ptr);
  const char sep = DecimalSeparator();
  for (char& c : out) {
    if (c == '.') c = sep;
    if (c == 'e') c = 'E';
  }
  return out;
}

TNumberFormat::TNumberFormat(std::string_view fmt) : text_(fmt), sep_(DecimalSeparator()) {
  std::size_t i = 0;
  auto bad = [&fmt]() { return std::invalid_argument("bad number format: " + std::string(fmt)); };
  if (i >= fmt.size() || fmt[i] != '%') throw bad();
  ++i;
  if (i < fmt.size() && fmt[i] == '-') {
    left_ = true;
    ++i;
  }
  for (; i < fmt.size() && IsDigit(fmt[i]); ++i) {
    width_ = width_ * 10 + (fmt[i] - '0');
    if (width_ > 100) throw bad();
  }
  if (i < fmt.size() && fmt[i] == '.') {
    ++i;
    prec_ = 0;
    for (; i < fmt.size() && IsDigit(fmt[i]); ++i) {
      prec_ = prec_ * 10 + (fmt[i] - '0');
      if (prec_ > 100) throw bad();
    }
  }
  if (i + 1 != fmt.size()) throw bad();
  conv_ = fmt[i];
}

char* TNumberFormat::PutFloat(char* p, Extended value) const {
  if (conv_ == 'f') return PutFixed(p, value, prec_ < 0 ? 2 : prec_, width_, left_, sep_);
  if (conv_ != 'e') throw std::invalid_argument("bad number format: " + text_);
  TNumberBuffer text;
  WriteExp(text, value, prec_ < 0 ? 14 : prec_, sep_);
  return PutText(p, left_, width_, text);
}

char* TNumberFormat::PutInt(char* p, long long value) const {
  if (conv_ != 'd' || prec_ >= 0) throw std::invalid_argument("bad integer format: " + text_);
  return PutInteger(p, value, width_, left_);
}

void TNumberFormat::AppendFloat(std::string& out, Extended value) const {
  char field[kRoom];
  out.append(field, static_cast<std::size_t>(PutFloat(field, value) - field));
}

void TNumberFormat::AppendInt(std::string& out, long long value) const {
  char field[kRoom];
  out.append(field, static_cast<std::size_t>(PutInt(field, value) - field));
}

void AppendGeneral(std::string& out, Extended value) {
  TNumberBuffer text;
  WriteGeneral(text, value, 15, 15, DecimalSeparator());
  out.append(text.data(), text.size());
}

std::string FloatToGeneral(Extended value) {
  std::string out;
  AppendGeneral(out, value);
  return out;
}

std::string FormatFloat(std::string_view fmt, Extended value) {
  std::string out;
  TNumberFormat(fmt).AppendFloat(out, value);
  return out;
}

std::string FormatInt(std::string_view fmt, long long value) {
  std::string out;
  TNumberFormat(fmt).AppendInt(out, value);
  return out;
}

bool ReadEditFloat(IEdit& edit, Extended& value, IDialogs& dialogs) {
  Extended v = 0;
  if (TextToFloat(edit.Text(), v)) {
    value = v;
    edit.SetColor(TEditColor::Window);
    return true;
  }
  edit.SetColor(TEditColor::Cream);
  dialogs.Raise(MakeMessage(MsgKind::Plain, TNumText::NotANumber));
  return false;
}

bool ReadTextFloat(std::string_view text, Extended& value, IDialogs& dialogs) {
  Extended v = 0;
  if (TextToFloat(text, v)) {
    value = v;
    return true;
  }
  dialogs.Raise(MakeMessage(MsgKind::Plain, TNumText::NotANumber));
  return false;
}

}  // namespace fa::numtext
