#include "dtf/dtf03.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>

#include "numtext/numtext.h"
#include "base/constants.h"
#include "base/fp.h"
#include "base/parallel.h"
#include "dtf/seriespath.h"
#include "dtf/spectral.h"

namespace fa::dtf {

using namespace fa::base;
using namespace fa::numtext;

namespace {
// Amplitudes at or below this are taken as zero (absolute, for every harmonic).
constexpr Extended kAmplitudeFloor = 1e-12L;

std::atomic<TDTF03::TEvaluation> g_evaluation{TDTF03::TEvaluation::Auto};

// True when every value is finite and small enough that no sum over the grid,
// nor any value inside a transform, can leave the extended range: then both
// paths run without a floating-point failure and the choice of path cannot
// change whether, or where, a computation fails.
// A sine series takes nothing from the value at Xb (firstUnread): its sines
// there are sin 0, so a finite value there, however large, makes no sum fail
// on the direct path, and the transforms read the inner points only.
bool SafeForTransforms(std::span<const Extended> y, bool firstUnread) {
  const Extended limit =
      std::numeric_limits<Extended>::max() / (16.0L * static_cast<Extended>(y.size()));
  for (std::size_t j = 0; j < y.size(); ++j) {
    const Extended v = y[j];
    if (j == 0 && firstUnread) {
      if (!std::isfinite(v)) return false;
    } else if (!(fabsl(v) <= limit)) {
      return false;  // NaN and infinities fail too
    }
  }
  return true;
}

bool FlagsRaised() { return FpRaisedFlags() != 0; }

// acc := (acc + a*sa) + b*sb, with a checkpoint after every operation.
template <class Chk>
void AddPair(Extended& acc, Extended a, Extended sa, Extended b, Extended sb, Chk chk) {
  Extended p = a * sa;
  chk(p);
  Extended t = acc + p;
  chk(t);
  Extended q = b * sb;
  chk(q);
  acc = t + q;
  chk(acc);
}

// acc := acc + a*sa.
template <class Chk>
void AddOne(Extended& acc, Extended a, Extended sa, Chk chk) {
  Extended p = a * sa;
  chk(p);
  acc = acc + p;
  chk(acc);
}

// ((y2*s2 + y3*s3)*13 - y1*s1 - y4*s4)/24: the four-point rule over [x2, x3].
template <class Chk>
Extended FourPointSum(std::span<const Extended> y, Extended s1, Extended s2, Extended s3,
                      Extended s4, Chk chk) {
  Extended a = y[2] * s2;
  chk(a);
  Extended b = y[3] * s3;
  chk(b);
  Extended v = a + b;
  chk(v);
  v = v * 13.0L;
  chk(v);
  Extended c = y[1] * s1;
  chk(c);
  v = v - c;
  chk(v);
  Extended d = y[4] * s4;
  chk(d);
  v = v - d;
  chk(v);
  v = v / 24.0L;
  chk(v);
  return v;
}

// The four-point rule over [x2, x3] of Simpson's start for an even number of
// points, from the values and angles of points 1 to 4.
// Only the sums the series needs are formed (sines, cosines); the others stay.
template <class Chk = FpNoSteps>
void FourPointTerm(THarmonic& h, std::span<const Extended> y, const TSinCos& p1, const TSinCos& p2,
                   const TSinCos& p3, const TSinCos& p4, bool sines, bool cosines, Chk chk = {}) {
  if (sines) h.MSn = FourPointSum(y, p1.Sin, p2.Sin, p3.Sin, p4.Sin, chk);
  if (cosines) h.MCs = FourPointSum(y, p1.Cos, p2.Cos, p3.Cos, p4.Cos, chk);
}

// (odd*4 + even)/3 + middle.
template <class Chk>
Extended SimpsonSum(Extended odd, Extended even, Extended middle, Chk chk) {
  Extended v = odd * 4.0L;
  chk(v);
  v = v + even;
  chk(v);
  v = v / 3.0L;
  chk(v);
  v = v + middle;
  chk(v);
  return v;
}

// Simpson's sums from the even, odd and four-point parts.
template <class Chk = FpNoSteps>
void CombineSimpson(THarmonic& h, Chk chk = {}) {
  h.SSn = SimpsonSum(h.OSn, h.ESn, h.MSn, chk);
  h.SCs = SimpsonSum(h.OCs, h.ECs, h.MCs, chk);
}

// Cn and Pn of a record from its An and Bn.
template <class Chk>
void AmplitudePhase(THarmonic& h, Chk chk) {
  Extended aa = h.An * h.An;
  chk(aa);
  Extended bb = h.Bn * h.Bn;
  chk(bb);
  Extended sum = aa + bb;
  chk(sum);
  h.Cn = sqrtl(sum);
  chk(h.Cn);
  if (h.Cn <= kAmplitudeFloor) {
    h.Cn = 0;
    h.Pn = 0;
    return;
  }
  Extended q = h.Bn / h.Cn;
  chk(q);
  Extended p = asinl(q);
  chk(p);
  p = fabsl(p);
  if (h.Bn >= 0)
    h.Pn = h.An >= 0 ? p : kPi - p;
  else
    h.Pn = h.An < 0 ? p + kPi : kTwoPi - p;
  chk(h.Pn);
}
}  // namespace

void TDTF03::SetEvaluation(TEvaluation e) { g_evaluation.store(e); }
TDTF03::TEvaluation TDTF03::GetEvaluation() { return g_evaluation.load(); }

bool TDTF03::SpectralPays(std::uint64_t points, std::uint64_t harmonics) {
  return points * harmonics > kDirectWorkLimit;
}

void TDTF03::Release() { Harm.clear(); }

Extended TDTF03::PeriodAngle() const { return HalfRange() ? kPi : kTwoPi; }

std::optional<TDtfText> TDTF03::SetXB(Extended x) {
  if (x == XB) return std::nullopt;
  if (!(x < XE)) return TDtfText::StartNotBelowEnd;
  XB = x;
  return std::nullopt;
}

std::optional<TDtfText> TDTF03::SetXE(Extended x) {
  if (x == XE) return std::nullopt;
  if (!(x > XB)) return TDtfText::EndNotAboveStart;
  XE = x;
  return std::nullopt;
}

std::vector<TDtfText> TDTF03::SetInterval(Extended xb, Extended xe) {
  std::vector<TDtfText> refusals;
  const bool startFirst = xb < XE;
  for (int step = 0; step < 2; ++step) {
    const bool start = (step == 0) == startFirst;
    if (const std::optional<TDtfText> refusal = start ? SetXB(xb) : SetXE(xe))
      refusals.push_back(*refusal);
  }
  return refusals;
}

bool TDTF03::SizeHarmonics(std::int32_t n) {
  const auto last = static_cast<std::int32_t>(LastHarmonicOf(n, Extension));
  if (last < -1) return false;
  const std::size_t records = static_cast<std::size_t>(last) + 1;
  // A fresh engine has NHarm = 0 but no record at all: size the table then too.
  if (last != NHarm || Harm.size() != records) {
    try {
      Harm.resize(records);  // strong guarantee: unchanged when it throws
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
    NHarm = last;
    HarmCount = NHarm + 1;
  }
  ClearHarmonics();
  return true;
}

// In blocks on all cores; a stopped run ends at the next block.
void TDTF03::ClearHarmonics() {
  constexpr std::size_t kRecords = 16384;
  const std::size_t count = Harm.size();
  const std::size_t blocks = (count + kRecords - 1) / kRecords;
  THarmonic* const records = Harm.data();
  TProgress* const progress = Progress;
  // In the run's coefficient stage, two units a record (as long as storing
  // the record's sums after a transform).
  const bool counted = progress && progress->Stage() == TRunStage::Coefficients;
  RunIndexed(WorkerCount(count), blocks, 1, [&](std::size_t b) {
    const std::size_t begin = b * kRecords;
    const std::size_t end = std::min(count, begin + kRecords);
    if (counted)
      progress->Step(2 * (end - begin));
    else if (progress)
      progress->Check();
    std::fill(records + begin, records + end, THarmonic{});
  });
}

std::optional<TDtfText> TDTF03::CalcCoefficients(std::span<const Extended> y) {
  FpClear();
  if (y.size() < 6) return std::nullopt;
  if (y.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("too many points");
  NPoints = static_cast<std::int32_t>(y.size());
  if (XE <= XB) return TDtfText::EndNotAboveStart;
  if (Progress && Progress->Stage() == TRunStage::Coefficients)
    Progress->SetStageTotal(CoefficientWork(y.size()));
  if (SizeHarmonics(NPoints)) RunMethod(y);
  return std::nullopt;
}

namespace {

// The transforms' share of the spectral sums of `rows` weightings of a + 1
// values: about log2(a) passes over their values.
std::uint64_t TransformUnits(std::uint64_t a, std::uint64_t rows) {
  return rows * a * static_cast<std::uint64_t>(std::bit_width(a)) / 12;
}

}  // namespace

// The units weigh the parts by their times measured at 2^24 points: the
// table cleared twice (two units a record each time), and then on the
// spectral path the values weighed into each transform (one a value, 0.6 s),
// the transforms (1.1 s), the harmonics stored (one a harmonic, 0.1 s) and
// their coefficients formed (two a harmonic, 0.5 s single-threaded); on the
// direct path each harmonic summed (N terms) and its coefficients formed (a
// few operations).
std::uint64_t TDTF03::CoefficientWork(std::uint64_t points) const {
  const auto count =
      static_cast<std::uint64_t>(LastHarmonicOf(static_cast<std::int32_t>(points), Extension)) + 1;
  const std::uint64_t clears = Method == 0 || Method == 1 ? 4 * count : 2 * count;
  const bool spectral = (Method == 0 || Method == 1) &&
                        (Evaluation == TEvaluation::Spectral ||
                         (Evaluation == TEvaluation::Auto && SpectralPays(points, count)));
  if (!spectral) return clears + count + count / 16 + 1;
  const std::uint64_t rows = Method == 0 ? 1 : 2, a = points - 1;
  return clears + rows * (a + 1) + TransformUnits(a, rows) + 3 * count;
}

// ---------------------------------------------------------------------------
// Quadratures

void TDTF03::RunMethod(std::span<const Extended> y) {
  if (y.size() < 6) return;
  switch (Method) {
    case 0: SumTrapezoid(y); break;
    case 1: SumSimpson(y); break;
    default:  // no sums: the cleared table stays zero
      if (Progress && Progress->Stage() == TRunStage::Coefficients) Progress->Step(Harm.size());
      break;
  }
  const auto count = static_cast<std::int32_t>(Harm.size());
  // What is left of the stage's work after the sums, spread over the
  // harmonics in blocks.
  TProgress* const progress =
      Progress && Progress->Stage() == TRunStage::Coefficients ? Progress : nullptr;
  const std::uint64_t total = progress ? progress->StageTotal() : 0;
  const std::uint64_t left =
      progress && total > progress->StageDone() ? total - progress->StageDone() : 0;
  constexpr std::int32_t kFormBlock = 16384;
  for (std::int32_t n = 0; n < count; ++n) {
    if (Progress && n % kFormBlock == 0) {
      const auto from = static_cast<std::uint64_t>(n);
      const auto to = static_cast<std::uint64_t>(std::min(n + kFormBlock, count));
      const auto all = static_cast<std::uint64_t>(count);
      if (progress)
        progress->Step(left * to / all - left * from / all);
      else
        Progress->Check();
    }
    FormCoefficients(n);
    FpBarrier(Harm[n]);
    FpCheckFirst([&](auto chk) {
      THarmonic h = Harm[n];
      FormCoefficientsInto(h, n, chk);
    });
    FormAmplitudePhase(n);
    FpBarrier(Harm[n]);
    FpCheckFirst([&](auto chk) {
      THarmonic h = Harm[n];
      AmplitudePhase(h, chk);
    });
  }
}

void TDTF03::SetStep(std::int32_t a) {
  Step = (XE - XB) / static_cast<Extended>(a);
  Omega = PeriodAngle() / (XE - XB);
}

// The angle (n*Omega)*((j*Step) + XB) and its sine and cosine; for a
// half-range series (n*Omega)*(j*Step), the angle from XB.
template <class Chk>
TSinCos TDTF03::SinCosAtSteps(std::int32_t n, std::int32_t j, Chk chk) const {
  Extended w = static_cast<Extended>(n) * Omega;
  chk(w);
  Extended x = static_cast<Extended>(j) * Step;
  chk(x);
  if (!HalfRange()) {
    x = x + XB;
    chk(x);
  }
  Extended theta = w * x;
  chk(theta);
  TSinCos sc;
  sincosl(theta, &sc.Sin, &sc.Cos);
  chk(sc);
  return sc;
}

TSinCos TDTF03::SinCosAt(std::int32_t n, std::int32_t j) const {
  return SinCosAtSteps(n, j, FpNoSteps{});
}

void TDTF03::SumTrapezoid(std::span<const Extended> y) {
  ClearHarmonics();
  SetStep(static_cast<std::int32_t>(y.size()) - 1);
  FpBarrier(Step);
  FpBarrier(Omega);
  FpCheck();
  if (SumSpectral(TSumKind::Trapezoid, y)) return;
  SumAllHarmonics(TSumKind::Trapezoid, y);
}

void TDTF03::SumSimpson(std::span<const Extended> y) {
  ClearHarmonics();
  const auto a = static_cast<std::int32_t>(y.size()) - 1;
  if (a < 5) return;
  SetStep(a);
  FpBarrier(Step);
  FpBarrier(Omega);
  FpCheck();
  if (SumSpectral(TSumKind::Simpson, y)) return;
  SumAllHarmonics(TSumKind::Simpson, y);
}

template <class Chk>
void TDTF03::SumTrapezoidInto(THarmonic& h, std::int32_t n, std::span<const Extended> y,
                              TSinCos& cur, TSinCos& next, Chk chk) const {
  const auto a = static_cast<std::int32_t>(y.size()) - 1;
  const bool sines = SumsSines(), cosines = SumsCosines();
  cur = SinCosAtSteps(n, 0, chk);
  for (std::int32_t j = 0; j < a; ++j) {
    next = SinCosAtSteps(n, j + 1, chk);
    if (sines) AddPair(h.SSn, y[j], cur.Sin, y[j + 1], next.Sin, chk);
    if (cosines) AddPair(h.SCs, y[j], cur.Cos, y[j + 1], next.Cos, chk);
    cur = next;
  }
  h.SSn = h.SSn / 2.0L;
  chk(h.SSn);
  h.SCs = h.SCs / 2.0L;
  chk(h.SCs);
}

void TDTF03::SumTrapezoidHarmonic(std::int32_t n, std::span<const Extended> y, TSinCos& cur,
                                  TSinCos& next) {
  SumTrapezoidInto(Harm[n], n, y, cur, next, FpNoSteps{});
}

template <class Chk>
void TDTF03::SumSimpsonInto(THarmonic& h, std::int32_t n, std::span<const Extended> y, TSinCos& cur,
                            TSinCos& next, Chk chk) const {
  const auto a = static_cast<std::int32_t>(y.size()) - 1;
  const bool sines = SumsSines(), cosines = SumsCosines();
  std::int32_t j = 0;
  if (a % 2 != 0) {
    // Simpson over [x0, x2] and the four-point rule over [x2, x3]; the main
    // pass then covers [x3, xa].
    cur = SinCosAtSteps(n, 0, chk);
    const TSinCos p1 = SinCosAtSteps(n, 1, chk);
    next = SinCosAtSteps(n, 2, chk);
    if (sines) {
      AddPair(h.ESn, y[0], cur.Sin, y[2], next.Sin, chk);
      AddOne(h.OSn, y[1], p1.Sin, chk);
    }
    if (cosines) {
      AddPair(h.ECs, y[0], cur.Cos, y[2], next.Cos, chk);
      AddOne(h.OCs, y[1], p1.Cos, chk);
    }
    const TSinCos p3 = SinCosAtSteps(n, 3, chk);
    const TSinCos p4 = SinCosAtSteps(n, 4, chk);
    FourPointTerm(h, y, p1, next, p3, p4, sines, cosines, chk);
    j = 3;
  }
  cur = SinCosAtSteps(n, j, chk);
  do {
    const TSinCos p1 = SinCosAtSteps(n, j + 1, chk);
    next = SinCosAtSteps(n, j + 2, chk);
    if (sines) {
      AddPair(h.ESn, y[j], cur.Sin, y[j + 2], next.Sin, chk);
      AddOne(h.OSn, y[j + 1], p1.Sin, chk);
    }
    if (cosines) {
      AddPair(h.ECs, y[j], cur.Cos, y[j + 2], next.Cos, chk);
      AddOne(h.OCs, y[j + 1], p1.Cos, chk);
    }
    cur = next;
    j += 2;
  } while (j < a);
  CombineSimpson(h, chk);
}

void TDTF03::SumSimpsonHarmonic(std::int32_t n, std::span<const Extended> y, TSinCos& cur,
                                TSinCos& next) {
  SumSimpsonInto(Harm[n], n, y, cur, next, FpNoSteps{});
}

template <class Chk>
THarmonic TDTF03::SumsOnOwnRecord(TSumKind kind, std::int32_t n, std::span<const Extended> y,
                                  Chk chk) const {
  THarmonic h{};
  TSinCos cur, next;
  if (kind == TSumKind::Trapezoid)
    SumTrapezoidInto(h, n, y, cur, next, chk);
  else
    SumSimpsonInto(h, n, y, cur, next, chk);
  return h;
}

// Every harmonic is summed on its own, point by point in ascending order, so the
// sums do not depend on which thread computes which harmonic. The floating-point
// flags are tested after each harmonic; the lowest failing harmonic is reported,
// the records above it are left zero (as when the harmonics run one after the
// other) and SCCur/SCNext end as that sequential run leaves them: both at the
// last grid point of the last harmonic summed.
void TDTF03::SumAllHarmonics(TSumKind kind, std::span<const Extended> y) {
  const auto count = static_cast<std::int32_t>(Harm.size());
  if (count == 0) return;
  const auto a = static_cast<std::int32_t>(y.size()) - 1;
  auto sumOne = [&](std::int32_t n, TSinCos& cur, TSinCos& next) {
    if (kind == TSumKind::Trapezoid)
      SumTrapezoidHarmonic(n, y, cur, next);
    else
      SumSimpsonHarmonic(n, y, cur, next);
  };
  // After a failure: the harmonic again on a fresh record, stopping at the
  // first failing operation.
  auto check = [&](std::int32_t n) {
    FpBarrier(Harm[n]);
    FpCheckFirst([&](auto chk) { SumsOnOwnRecord(kind, n, y, chk); });
  };

  const unsigned threads =
      WorkerCount(static_cast<std::uint64_t>(y.size()) * static_cast<std::uint64_t>(count));
  if (threads <= 1) {
    for (std::int32_t n = 0; n < count; ++n) {
      ProgressStep(Progress);
      sumOne(n, SCCur, SCNext);
      check(n);
    }
    return;
  }

  // Each harmonic is summed whole by one thread (blocks of one).
  const TFirstFailure failure =
      RunIndexed(threads, static_cast<std::size_t>(count), 1, [&](std::size_t i) {
        TSinCos cur, next;
        const auto n = static_cast<std::int32_t>(i);
        ProgressStep(Progress);
        sumOne(n, cur, next);
        check(n);
      });
  if (failure.Failed(static_cast<std::size_t>(count))) {
    const auto failed = static_cast<std::int32_t>(failure.Index);
    for (std::int32_t n = failed + 1; n < count; ++n) Harm[n] = THarmonic{};
    SCCur = SCNext = SinCosAt(failed, a);
    FpClear();
    throw EFloatError(failure.Kind);
  }
  SCCur = SCNext = SinCosAt(count - 1, a);
}

// The same sums by transforms. With the weights of the rule folded into the
// values, every sum of a harmonic is sum_j z_j*sin or cos((n*Omega)*x_j), which
// SpectralSums gives for all harmonics at once:
//   trapezoids: SSn = sum w_j*f_j, w_0 = w_a = 1/2, else 1;
//   Simpson, N odd: ESn = f_0 + f_a + 2*(f_j, inner even j), OSn = f_j, odd j;
//   Simpson, N even: ESn = f_0 + f_2 + f_3 + f_a + 2*(f_j, odd 5 <= j <= a - 2),
//     OSn = f_1 + f_j, even 4 <= j <= a - 1, and MSn/MCs from points 1 to 4
//     exactly as the direct pass forms them.
// Simpson's two weightings are transformed in one call. The values are checked
// first (SafeForTransforms), whatever the path setting: inputs that could make
// a sum fail go to the direct path, which reports the first failing harmonic
// and leaves the table as it does. Should a sum come out infinite or a flag
// rise anyway, the table is cleared and the direct path takes over, so a
// failure is never lost.
// Progress of the harmonics stored by the transforms: one report per run of
// kStepHarmonics harmonics (at its first), as a report per harmonic would
// cost the threads more than storing it.
void TDTF03::StepHarmonics(std::size_t n, std::size_t count) const {
  constexpr std::size_t kStepHarmonics = 4096;
  if (n % kStepHarmonics == 0) ProgressStep(Progress, std::min(kStepHarmonics, count - n));
}

TDTF03::THarmonicCheck TDTF03::CheckHarmonic(TSumKind kind, std::int32_t n,
                                             std::span<const Extended> y) const {
  THarmonicCheck result;
  const auto sums = [&](auto chk) { return SumsOnOwnRecord(kind, n, y, chk); };
  // The kind of the first failing operation of a computation that failed.
  const auto firstFailure = [&](auto replay) {
    FpClear();
    try {
      replay();
    } catch (const EFloatError& e) {
      result.Kind = e.kind();
    }
    FpClear();
  };
  FpClear();
  THarmonic h = sums(FpNoSteps{});
  FpBarrier(h);
  if (FpFailed()) {
    result.SumsFail = true;
    firstFailure([&] { sums(FpSteps{}); });
    return result;
  }
  const THarmonic summed = h;
  FormCoefficientsInto(h, n, FpNoSteps{});
  AmplitudePhase(h, FpNoSteps{});
  FpBarrier(h);
  if (FpFailed()) {
    result.CoefficientsFail = true;
    firstFailure([&] {
      THarmonic c = summed;
      FormCoefficientsInto(c, n, FpSteps{});
      AmplitudePhase(c, FpSteps{});
    });
  }
  FpClear();
  return result;
}

// The direct path costs N*(NHarm + 1) sines and cosines: hours at a million
// points. What it reports follows from a few harmonics computed on their own:
// - Harmonic 0's sums fail: it is the lowest harmonic, so the direct path
//   reports its first failure, with the table as it leaves it (record 0 as
//   summed, the others zero).
// - Every value finite: no sum, coefficient, amplitude or phase can then be
//   invalid or divide by zero (the products are bounded by the values, Cn is
//   at least |Bn|), so any failure is an overflow, and one harmonic that
//   overflows (0, 1 or NHarm, the likeliest) shows that the direct path fails.
// - Infinite values whose harmonic 0 sums go through (a cosine series, whose
//   harmonic 0 takes no sine, and infinities of one sign): B0 is infinite and
//   its phase Bn/Cn invalid; the other sums can only be invalid too while the
//   finite values and the angles are small enough not to overflow.
// Otherwise (NaN, or a run that may go through) the direct path runs.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): still to be split.
void TDTF03::FailEarly(TSumKind kind, std::span<const Extended> y) {
  const auto a = static_cast<std::int32_t>(y.size()) - 1;
  const auto fail = [&](EFloatError::Kind k, std::int32_t n) {
    SCCur = SCNext = SinCosAt(n, a);
    FpClear();
    throw EFloatError(k);
  };
  const THarmonicCheck first = CheckHarmonic(kind, 0, y);
  if (first.SumsFail) {
    if (kind == TSumKind::Trapezoid)
      SumTrapezoidHarmonic(0, y, SCCur, SCNext);
    else
      SumSimpsonHarmonic(0, y, SCCur, SCNext);
    fail(first.Kind, 0);
  }
  bool finite = true, small = true;
  const Extended limit =
      std::numeric_limits<Extended>::max() / (16.0L * static_cast<Extended>(y.size()));
  for (const Extended v : y) {
    if (std::isnan(v)) return;
    if (std::isinf(v))
      finite = false;
    else if (!(fabsl(v) <= limit))
      small = false;
  }
  if (!finite) {
    // No angle (n*Omega)*x may overflow either.
    const bool anglesFinite =
        static_cast<Extended>(NHarm) * Omega <= std::numeric_limits<Extended>::max() / 4;
    if (small && anglesFinite && first.CoefficientsFail && first.Kind == EFloatError::Kind::Invalid)
      fail(EFloatError::Kind::Invalid, 0);
    return;
  }
  if (first.CoefficientsFail) {
    if (first.Kind == EFloatError::Kind::Overflow) fail(EFloatError::Kind::Overflow, 0);
    return;
  }
  for (const std::int32_t n : {std::int32_t{1}, NHarm}) {
    if (n < 1 || n > NHarm) continue;
    const THarmonicCheck check = CheckHarmonic(kind, n, y);
    if (check.SumsFail || check.CoefficientsFail) {
      if (check.Kind == EFloatError::Kind::Overflow) fail(EFloatError::Kind::Overflow, n);
      return;
    }
  }
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): still to be split.
bool TDTF03::SumSpectral(TSumKind kind, std::span<const Extended> y) {
  const TEvaluation path = Evaluation;
  if (path == TEvaluation::Direct || Harm.empty()) return false;
  if (path == TEvaluation::Auto && !SpectralPays(y.size(), Harm.size())) return false;
  if (!SafeForTransforms(y, HalfRange() && TransformKindOf(*this) == TTransformKind::Sine)) {
    FailEarly(kind, y);
    return false;
  }

  const std::size_t a = y.size() - 1;
  const std::size_t count = Harm.size();
  const std::int32_t nharm = static_cast<std::int32_t>(count) - 1;
  // The work of this path in the run's coefficient stage (CoefficientWork):
  // the values weighed into each transform, the transforms (reported as
  // their jobs end), the harmonics stored and their coefficients formed.
  TProgress* const progress =
      Progress && Progress->Stage() == TRunStage::Coefficients ? Progress : nullptr;
  const std::size_t rows = kind == TSumKind::Trapezoid ? 1 : 2;
  const std::size_t formUnits = 2 * count;
  std::optional<TTransformSteps> steps;
  steps.emplace(progress, TransformUnits(a, rows));
  // Leaves the table to the direct path, which reports its harmonics.
  const auto giveUp = [this, count, progress, &steps] {
    steps.reset();
    ClearHarmonics();
    if (progress) progress->SetStageTotal(progress->StageDone() + count + count / 16 + 1);
    FpClear();
    return false;
  };
  FpClear();
  if (kind == TSumKind::Trapezoid) {
    const auto fill = [&](int, std::size_t begin, std::size_t end, long double* v) {
      ProgressStep(Progress, end - begin);
      for (std::size_t j = begin; j < end; ++j) v[j] = y[j];
      if (begin == 0) v[0] = y[0] / 2.0L + y[a] / 2.0L;
    };
    const auto store = [&](int, std::size_t n, Extended s, Extended c) {
      StepHarmonics(n, count);
      Harm[n].SSn = s;
      Harm[n].SCs = c;
    };
    // A half-range series: the weighted values as they are (no wrap-around)
    // for a cosine or sine transform over the N points.
    const auto fillHalf = [&](int, std::size_t begin, std::size_t end, long double* v) {
      ProgressStep(Progress, end - begin);
      for (std::size_t j = begin; j < end; ++j) v[j] = j == 0 || j == a ? y[j] / 2.0L : y[j];
    };
    if (HalfRange() ? !HalfRangeSums(TransformKindOf(*this), a, 1, fillHalf, nharm, store)
                    : !SpectralSums(a, 1, fill, Omega, XB, nharm, store))
      return giveUp();
  } else {
    // Transform 0: the panel ends; transform 1: the panel middles.
    const bool fourPoint = a % 2 != 0;
    const std::size_t first = fourPoint ? 3 : 0;
    const auto ends = [&](std::size_t j) -> Extended {
      if (j == a || j == first) return y[j];
      if (fourPoint && (j == 0 || j == 2)) return y[j];
      if (j > first && (j - first) % 2 == 0) return 2.0L * y[j];
      return 0.0L;
    };
    const auto middles = [&](std::size_t j) -> Extended {
      if (j > first && j < a && (j - first) % 2 == 1) return y[j];
      if (fourPoint && j == 1) return y[1];
      return 0.0L;
    };
    const auto fill = [&](int k, std::size_t begin, std::size_t end, long double* v) {
      ProgressStep(Progress, end - begin);
      if (k == 0) {
        for (std::size_t j = begin; j < end; ++j) v[j] = ends(j);
        if (begin == 0) v[0] = ends(0) + ends(a);
      } else {
        for (std::size_t j = begin; j < end; ++j) v[j] = middles(j);
        if (begin == 0) v[0] = middles(0) + middles(a);
      }
    };
    const auto fillHalf = [&](int k, std::size_t begin, std::size_t end, long double* v) {
      ProgressStep(Progress, end - begin);
      for (std::size_t j = begin; j < end; ++j) v[j] = k == 0 ? ends(j) : middles(j);
    };
    const auto store = [&](int k, std::size_t n, Extended s, Extended c) {
      if (k == 0) StepHarmonics(n, count);
      THarmonic& h = Harm[n];
      (k == 0 ? h.ESn : h.OSn) = s;
      (k == 0 ? h.ECs : h.OCs) = c;
    };
    if (HalfRange() ? !HalfRangeSums(TransformKindOf(*this), a, 2, fillHalf, nharm, store)
                    : !SpectralSums(a, 2, fill, Omega, XB, nharm, store))
      return giveUp();
    if (FlagsRaised()) return giveUp();
    if (fourPoint) {
      // The four-point term: four sines and cosines per harmonic, on all
      // cores when that pays.
      const TFirstFailure failure = RunIndexed(
          WorkerCount(4 * static_cast<std::uint64_t>(count)), count, 256, [&](std::size_t n) {
            const auto k = static_cast<std::int32_t>(n);
            THarmonic& h = Harm[n];
            FourPointTerm(h, y, SinCosAt(k, 1), SinCosAt(k, 2), SinCosAt(k, 3), SinCosAt(k, 4),
                          SumsSines(), SumsCosines());
            FpBarrier(h);
            FpCheck();
          });
      if (failure.Failed(count)) return giveUp();
    }
    for (THarmonic& h : Harm) CombineSimpson(h);
  }
  for (THarmonic& h : Harm) FpBarrier(h);
  if (FlagsRaised()) return giveUp();
  SCCur = SCNext = SinCosAt(nharm, static_cast<std::int32_t>(a));
  // The weighting may have taken a value more or less than counted.
  steps.reset();
  if (progress) progress->SetStageTotal(progress->StageDone() + formUnits);
  return true;
}

// ---------------------------------------------------------------------------
// Coefficient forms, accessors, series

template <class Chk>
void TDTF03::FormCoefficientsInto(THarmonic& h, std::int32_t n, Chk chk) const {
  Extended r = 1.0L / static_cast<Extended>(NPoints - 1);
  chk(r);
  if (n == 0) {
    h.An = 0;
    h.Bn = h.SCs * r;
    chk(h.Bn);
  } else {
    Extended a = h.SSn * 2.0L;
    chk(a);
    h.An = a * r;
    chk(h.An);
    Extended b = h.SCs * 2.0L;
    chk(b);
    h.Bn = b * r;
    chk(h.Bn);
  }
}

void TDTF03::FormCoefficients(std::int32_t n) {
  if (n < 0 || static_cast<std::size_t>(n) >= Harm.size()) return;
  FormCoefficientsInto(Harm[n], n, FpNoSteps{});
}

void TDTF03::FormAmplitudePhase(std::int32_t n) {
  if (n < 0 || static_cast<std::size_t>(n) >= Harm.size()) return;
  AmplitudePhase(Harm[n], FpNoSteps{});
}

Extended TDTF03::GetAn(std::uint16_t n) const { return n < Harm.size() ? Harm[n].An : 0; }
Extended TDTF03::GetBn(std::uint16_t n) const { return n < Harm.size() ? Harm[n].Bn : 0; }
Extended TDTF03::GetCn(std::uint16_t n) const { return n < Harm.size() ? Harm[n].Cn : 0; }

Extended TDTF03::GetPn(std::uint16_t n) const {
  if (n >= Harm.size()) return 0;
  const Extended p = Harm[n].Pn;
  return OutDeg ? (p * 180.0L) / kPi : p;
}

const THarmonic* TDTF03::Record(std::int32_t n) const {
  if (n < 0 || n > NHarm || static_cast<std::size_t>(n) >= Harm.size()) return nullptr;
  return &Harm[static_cast<std::size_t>(n)];
}

TDTF03::TCoeffRow TDTF03::Coefficients(std::int32_t n) const {
  if (n >= 0 && n <= kLastAddressableHarmonic) {
    const auto k = static_cast<std::uint16_t>(n);
    return {GetAn(k), GetBn(k), GetCn(k), GetPn(k)};
  }
  const THarmonic* r = Record(n);
  if (r == nullptr) return {0, 0, 0, 0};
  return {r->An, r->Bn, r->Cn, OutDeg ? (r->Pn * 180) / kPi : r->Pn};
}

Extended TDTF03::SeriesValue(Extended x, std::size_t count) {
  FpClear();
  if (Harm.empty()) return 0;
  if (XB > XE) return 0;
  WidenNarrowInterval();
  Extended s = SeriesAt(x, count);
  FpBarrier(s);
  FpCheckFirst([&](auto chk) { SeriesAtSteps(x, count, chk); });
  return s;
}

void TDTF03::WidenNarrowInterval() {
  if (Harm.empty() || XB > XE) return;
  if (fabsl(XE - XB) < kNarrowestInterval) XE = XB + kNarrowestInterval;
}

template <class Chk>
Extended TDTF03::SeriesAtSteps(Extended x, std::size_t count, Chk chk) const {
  if (Harm.empty() || XB > XE) return 0;
  Extended width = XE - XB;
  chk(width);
  Extended w = PeriodAngle() / width;
  chk(w);
  Extended arg = SeriesArgument(x);
  chk(arg);
  const std::size_t records = std::min(count, Harm.size());
  Extended sum = 0;
  for (std::size_t i = 0; i < records; ++i) {
    Extended t = static_cast<Extended>(i) * w;
    chk(t);
    t = t * arg;
    chk(t);
    t = t + Harm[i].Pn;
    chk(t);
    t = sinl(t);
    chk(t);
    t = Harm[i].Cn * t;
    chk(t);
    sum = i == 0 ? t : sum + t;
    chk(sum);
  }
  return sum;
}

Extended TDTF03::SeriesAt(Extended x, std::size_t count) const {
  return SeriesAtSteps(x, count, FpNoSteps{});
}

Extended TDTF03::SeriesAtChecked(Extended x, std::size_t count) const {
  return SeriesAtSteps(x, count, FpSteps{});
}

// ---------------------------------------------------------------------------

void ReportDtfSums(const TDTF03* dtf, IJournal& journal) {
  journal.Clear();
  if (dtf == nullptr) return;
  const TNumberFormat number("%d");
  // In the run's stage of the journal's tables: a step of rows at the first
  // of each run of kStepRows.
  TProgress* const progress =
      dtf->Progress && dtf->Progress->Stage() == TRunStage::Tables ? dtf->Progress : nullptr;
  constexpr std::size_t kStepRows = 4096;
  const std::size_t count = dtf->Harm.size();
  AddJournalRows(journal, count, [&](std::size_t n, std::string& text) {
    if (progress && n % kStepRows == 0) progress->Step(std::min(kStepRows, count - n));
    const THarmonic& h = dtf->Harm[n];
    const std::pair<const char*, Extended> lines[] = {
        {"SSn", h.SSn}, {"MSn", h.MSn}, {"SCs", h.SCs}, {"MCs", h.MCs}};
    for (const auto& [name, value] : lines) {
      text += name;
      number.AppendInt(text, static_cast<long long>(n));
      text += '=';
      AppendGeneral(text, value);
      text += '\n';
    }
    // The fifth line, empty, is the end of the row.
  });
}

}  // namespace fa::dtf
