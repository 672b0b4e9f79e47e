// The Fourier approximation engine: interval, settings, harmonic table, the
// quadrature sums, the coefficient forms and the truncated series.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/fp.h"
#include "base/journal.h"
#include "base/progress.h"
#include "base/types.h"
#include "dtf/texts.h"

namespace fa::dtf {

struct TSinCos {
  base::Extended Sin = 0;
  base::Extended Cos = 0;
};

// One harmonic's sums and coefficients. Plain data, as TGraphPoint: a record
// made without a value (THarmonic h;, a table sized without values) is
// unwritten; THarmonic{} is zero.
struct THarmonic {
  base::Extended ESn, OSn, MSn, SSn;
  base::Extended ECs, OCs, MCs, SCs;
  base::Extended An, Bn, Cn, Pn;
};

// The harmonic table: a dynamic array of records, its memory from
// AllocateBig; records added without a value are unwritten (the engine
// clears its table when it sizes it: SizeHarmonics).
using THarmonicTable = std::vector<THarmonic, base::TBigAllocator<THarmonic>>;

class TDTF03 {
 public:
  // How the quadrature sums, and the series at the tabulated points, are
  // computed: Direct sums point by point with a sine and cosine per point and
  // harmonic (the reference); Spectral does the same sums by fast Fourier
  // transforms wherever that cannot change whether or where a computation
  // fails (values that could overflow are summed directly, and the series off
  // the engine's grid is evaluated point by point); Auto takes Direct while its
  // work is small and Spectral above.
  // Each engine has its own (a run sets it from its request); an engine made
  // afterwards starts with the default of SetEvaluation (Auto unless a test or
  // benchmark changes it).
  enum class TEvaluation : std::uint8_t { Auto, Direct, Spectral };
  static void SetEvaluation(TEvaluation e);
  static TEvaluation GetEvaluation();
  // Largest work N*(NHarm + 1), in sine-cosine pairs, that Auto leaves to the
  // direct path: with a sine-cosine pair for the sums and a sine for the series
  // (about 260 ns together on one core) the sums and the series of such a run
  // take about 17 ms on one idle core (up to 512 points); the window's default of
  // 257 points (16,705 pairs) stays well inside.
  static constexpr std::uint64_t kDirectWorkLimit = 65536;
  // Whether Auto takes the spectral path for `points` values and `harmonics`
  // harmonic records.
  static bool SpectralPays(std::uint64_t points, std::uint64_t harmonics);
  // The units of work of CalcCoefficients for `points` values with the
  // present settings, as it reports them to the run's coefficient stage.
  std::uint64_t CoefficientWork(std::uint64_t points) const;

  // Which series of the function on [XB, XE] the engine computes. Periodic:
  // the full Fourier series of its periodic extension, period XE - XB, in
  // sin and cos of n*Omega*x with Omega = 2*pi/(XE - XB). Even and Odd: the
  // cosine (Bn) or sine (An) series of its even or odd extension about XB,
  // period 2*(XE - XB), in cos or sin of n*Omega*(x - XB) with
  // Omega = pi/(XE - XB); the other column stays zero (for Odd B0 too).
  enum class TExtension : std::uint8_t { Periodic, Even, Odd };

  std::int32_t NPoints = 0;
  std::int32_t HarmCount = 0;
  std::int32_t NHarm = 0;
  // Where the engine reports its progress and learns that the user stopped
  // it (ECancelled); none: it runs to its end.
  base::TProgress* Progress = nullptr;
  TEvaluation Evaluation = GetEvaluation();
  bool OutDeg = false;
  base::Extended XB = 0;
  base::Extended XE = 0;
  base::Extended Step = 0;
  base::Extended Omega = 0;
  std::uint8_t Method = 0;
  TExtension Extension = TExtension::Periodic;
  TSinCos SCCur;
  TSinCos SCNext;
  THarmonicTable Harm;

  void Release();  // empties the table (the owner then frees the object)

  // The bounds of the interval. A start not below the end, or an end not
  // above the start, is refused: the bound stays, and the text of the box the
  // caller shows for it is returned (TDtfText::StartNotBelowEnd,
  // TDtfText::EndNotAboveStart); none when the bound was taken.
  std::optional<TDtfText> SetXB(base::Extended x);
  std::optional<TDtfText> SetXE(base::Extended x);
  // Hands the engine [xb, xe] through SetXB and SetXE in the order in which
  // neither refuses a start below the end: SetXB first when xb lies below the
  // current end, else SetXE first. The refusals, in order (none when xb < xe).
  std::vector<TDtfText> SetInterval(base::Extended xb, base::Extended xe);
  // The last harmonic of a table of n points: (n - 1) div 4 for the periodic
  // series, (n - 1) div 2 for a half-range one (its period is twice as long).
  static constexpr std::int64_t LastHarmonicOf(std::int64_t n,
                                               TExtension e = TExtension::Periodic) {
    return e == TExtension::Periodic ? (n - 1) / 4 : (n - 1) / 2;
  }
  bool HalfRange() const { return Extension != TExtension::Periodic; }
  // Which sums the extension needs: the sine sums (SSn and its parts) unless
  // the series is a cosine one, the cosine sums unless it is a sine one.
  bool SumsSines() const { return Extension != TExtension::Even; }
  bool SumsCosines() const { return Extension != TExtension::Odd; }
  // Omega times the interval's width: 2*pi, or pi for a half-range series.
  base::Extended PeriodAngle() const;
  // What the series' angle n*Omega*t is taken of at x: x itself for the
  // periodic series (its phases refer to x), x - XB for a half-range one.
  base::Extended SeriesArgument(base::Extended x) const { return HalfRange() ? x - XB : x; }
  bool SizeHarmonics(std::int32_t n);
  void ClearHarmonics();
  // Sizes the table for y and computes the coefficients with Method. Fewer
  // than six values: nothing. An interval whose end is not above its start is
  // refused with the text of its box (TDtfText::EndNotAboveStart); else none.
  std::optional<TDtfText> CalcCoefficients(std::span<const base::Extended> y);

  // Quadratures.
  void RunMethod(std::span<const base::Extended> y);
  void SetStep(std::int32_t a);
  TSinCos SinCosAt(std::int32_t n, std::int32_t j) const;
  void SumTrapezoid(std::span<const base::Extended> y);
  void SumSimpson(std::span<const base::Extended> y);

  // Coefficient forms, accessors and the series.
  void FormCoefficients(std::int32_t n);
  void FormAmplitudePhase(std::int32_t n);
  base::Extended GetAn(std::uint16_t n) const;
  base::Extended GetBn(std::uint16_t n) const;
  base::Extended GetCn(std::uint16_t n) const;
  base::Extended GetPn(std::uint16_t n) const;
  // The record of harmonic n for any n, also past the accessors' 16-bit reach;
  // null when the table holds none.
  const THarmonic* Record(std::int32_t n) const;
  // The four values of harmonic n as the accessors give them (0 when absent,
  // the phase in degrees while OutDeg is set), for any n: past the accessors'
  // reach they are read from the record with the same rules.
  struct TCoeffRow {
    base::Extended A, B, C, P;
  };
  TCoeffRow Coefficients(std::int32_t n) const;
  static constexpr std::size_t kAllRecords = static_cast<std::size_t>(-1);
  // The series at x; with `count` below the table's length only the first
  // `count` records (harmonics 0..count - 1) are summed.
  base::Extended SeriesValue(base::Extended x, std::size_t count = kAllRecords);
  // Step 3 of SeriesValue: an interval narrower than 1e-10 is widened to it
  // (XE := XB + 1e-10); nothing for an empty table or XB > XE.
  void WidenNarrowInterval();
  // The truncated series at x with the bounds as they stand: 0 for an empty table
  // or XB > XE, otherwise the sum of SeriesValue's step 5 over the first `count`
  // records. Reads the engine only (no widening of a narrow interval, no
  // floating-point flag handling), so it may be called from several threads at once.
  base::Extended SeriesAt(base::Extended x, std::size_t count = kAllRecords) const;
  // SeriesAt with the flags tested after every operation: throws EFloatError
  // for the first operation that fails.
  base::Extended SeriesAtChecked(base::Extended x, std::size_t count = kAllRecords) const;
  // Term i of the series at t = SeriesArgument(x) with the angular frequency
  // w = PeriodAngle()/(XE - XB), as SeriesAt adds it.
  base::Extended SeriesTerm(std::size_t i, base::Extended w, base::Extended x) const {
    return Harm[i].Cn * sinl((static_cast<base::Extended>(i) * w) * x + Harm[i].Pn);
  }

 private:
  // The computations written once for the plain run (Chk = FpNoSteps) and the
  // replay that finds the first failing operation (Chk = FpSteps); see fp.h.
  template <class Chk>
  TSinCos SinCosAtSteps(std::int32_t n, std::int32_t j, Chk chk) const;
  template <class Chk>
  void SumTrapezoidInto(THarmonic& h, std::int32_t n, std::span<const base::Extended> y,
                        TSinCos& cur, TSinCos& next, Chk chk) const;
  template <class Chk>
  void SumSimpsonInto(THarmonic& h, std::int32_t n, std::span<const base::Extended> y, TSinCos& cur,
                      TSinCos& next, Chk chk) const;
  template <class Chk>
  void FormCoefficientsInto(THarmonic& h, std::int32_t n, Chk chk) const;
  template <class Chk>
  base::Extended SeriesAtSteps(base::Extended x, std::size_t count, Chk chk) const;

  // All sums of harmonic n (for an even N the four-point start, then the main
  // pass), with cur/next as the working storage of the current and next point.
  void SumTrapezoidHarmonic(std::int32_t n, std::span<const base::Extended> y, TSinCos& cur,
                            TSinCos& next);
  void SumSimpsonHarmonic(std::int32_t n, std::span<const base::Extended> y, TSinCos& cur,
                          TSinCos& next);
  enum class TSumKind { Trapezoid, Simpson };
  // Runs the per-harmonic sums of every harmonic, on several threads when the
  // work is large; raises EFloatError for the lowest failing harmonic.
  void SumAllHarmonics(TSumKind kind, std::span<const base::Extended> y);
  // The sums of every harmonic by transforms when the path setting and the
  // values allow it; false (the table cleared) when the caller is to sum
  // directly instead.
  bool SumSpectral(TSumKind kind, std::span<const base::Extended> y);
  // Before values too large for the transforms go to the direct path:
  // throws EFloatError, as the direct path would, when a harmonic computed on
  // its own shows that path to fail; returns when the direct path is to run.
  void FailEarly(TSumKind kind, std::span<const base::Extended> y);
  // Harmonic n on a record of its own, exactly as the direct path sums it
  // and then forms its coefficients: whether that fails, where, and the kind
  // of the first failing operation.
  struct THarmonicCheck {
    bool SumsFail = false;
    bool CoefficientsFail = false;
    base::EFloatError::Kind Kind = base::EFloatError::Kind::Invalid;
  };
  // Harmonic n's sums by the method of `kind` on a record of its own.
  template <class Chk>
  THarmonic SumsOnOwnRecord(TSumKind kind, std::int32_t n, std::span<const base::Extended> y,
                            Chk chk) const;
  THarmonicCheck CheckHarmonic(TSumKind kind, std::int32_t n,
                               std::span<const base::Extended> y) const;
  void StepHarmonics(std::size_t n, std::size_t count) const;
};

// Marks a series that uses every harmonic the table holds.
inline constexpr std::int32_t kAllHarmonics = -1;

// The series at every point of funcTab: approxTab[i] = (X_i, S_i) and
// errorTab[i] = (X_i, S_i - Y_i), by one inverse transform when the points are
// the engine's grid and that is safe, else point by point on all cores. A
// floating-point failure at point k raises EFloatError with points 0..k-1
// written (and the approximation of point k when only its error failed).
// With lastHarmonic >= 0 the series is truncated after that harmonic (S_i sums
// harmonics 0..lastHarmonic only); kAllHarmonics sums the whole table.
void SeriesAndError(TDTF03& dtf, const base::TD1ArrT& funcTab, base::TGraphArr& approxTab,
                    base::TGraphArr& errorTab, std::int32_t lastHarmonic = kAllHarmonics);

// Empties the journal, then appends the SSn/MSn/SCs/MCs group of every harmonic.
void ReportDtfSums(const TDTF03* dtf, base::IJournal& journal);

}  // namespace fa::dtf
