// Spectral evaluation of the engine's sums and of the series on the grid.
//
// On the grid x_j = (j*Step) + XB, j = 0..a, the angle of harmonic n is
// (n*Omega)*x_j = phi_n + 2*pi*n*j/a with phi_n = (n*Omega)*XB, so every
// weighted sum over the grid of y_j*sin and y_j*cos is a discrete Fourier
// transform of length a of the weighted values, turned by phi_n; and the series
// at all grid points is one inverse transform. FFTW's long double library does
// the transforms, on all cores for long lengths; plans are made per length and
// shared while in use (TKeepTransformPlans keeps them longer), and all of it
// may be called from several threads at once.
//
// A half-range series (the cosine or sine series of the even or odd
// extension about xb, angles n*pi*j/a on the same grid) takes the real
// transforms of that symmetry instead: the discrete cosine transform of the
// N = a + 1 points (DCT-I, FFTW's REDFT00) or the discrete sine transform of
// the a - 1 inner points (DST-I, RODFT00), both for the sums and, inverted,
// for the series.
#pragma once

#include "base/progress.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "base/types.h"

namespace fa::dtf {

// Which transform a series takes: the complex one of the periodic series, or
// the cosine or sine transform of a half-range one.
enum class TTransformKind : std::uint8_t { Fourier, Cosine, Sine };

// Writes values[j] for begin <= j < end of transform k: the weighted value of
// grid point j, with that of point a added to point 0's (it lies one whole
// period away for every harmonic). Called for disjoint ranges from several
// threads at once; must not fail.
using TSpectralFill =
    std::function<void(int k, std::size_t begin, std::size_t end, long double* values)>;

// Takes the sine and cosine sums of harmonic n of transform k. Called for
// disjoint sets of harmonics from several threads at once.
using TSpectralStore =
    std::function<void(int k, std::size_t n, base::Extended sinSum, base::Extended cosSum)>;

// For `count` (1 or 2) weightings z of the grid of a >= 1 intervals starting at
// xb, and n = 0..nharm (nharm < a/2):
//   sinSum = sum over j = 0..a of z[j]*sin((n*omega)*x_j)
//   cosSum = sum over j = 0..a of z[j]*cos((n*omega)*x_j)
// handed to store(k, n, sinSum, cosSum). The transforms of both weightings are
// made in one call. False when a value came out infinite or NaN or a
// floating-point failure flag rose (the sums stored are then meaningless).
bool SpectralSums(std::size_t a, int count, const TSpectralFill& fill, base::Extended omega,
                  base::Extended xb, std::int32_t nharm, const TSpectralStore& store);

// The half-range sums for `count` (1 or 2) weightings z of the grid of a >= 2
// intervals and n = 0..nharm (nharm < a):
//   Cosine: cosSum = sum over j = 0..a of z[j]*cos(pi*n*j/a), sinSum = 0
//   Sine:   sinSum = sum over j = 0..a of z[j]*sin(pi*n*j/a), cosSum = 0
// (the end points of a sine sum fall on its zeros). fill writes z[j] itself
// for begin <= j < end over 0..a (no wrap-around); store and the result as
// SpectralSums.
bool HalfRangeSums(TTransformKind kind, std::size_t a, int count, const TSpectralFill& fill,
                   std::int32_t nharm, const TSpectralStore& store);

// The same for one weighting held in z (z.size() = a + 1).
bool SpectralSums(std::span<const base::Extended> z, base::Extended omega, base::Extended xb,
                  std::int32_t nharm, base::Extended* sinSums, base::Extended* cosSums);

// values[j] = sum over i = 0..nharm of c[i]*sin((i*w)*x_j + p[i]) for the grid
// points j = 0..a (values.size() == a + 1, nharm < a/2). The same as
// SeriesTransformTerms followed by SpectralSeriesOf.
void SpectralSeries(std::span<const base::Extended> c, std::span<const base::Extended> p,
                    base::Extended w, base::Extended xb, std::span<base::Extended> values);

// The series in two steps, so that series of several truncations of one set of
// terms cost one transform each: the inverse-transform coefficient of every
// term, then the transform of the first terms.
struct TSpectralTerm {
  base::Extended Re = 0;
  base::Extended Im = 0;
};
// The coefficient of term i (amplitude c, phase p) of the series of angular
// frequency w on the grid starting at xb. For a half-range series (angles
// measured from xb) only Re is used: c*sin(p) of the cosine transform
// (halved past term 0), or c*cos(p)/2 of the sine transform (whose term 0
// must be zero: its constant has no place there).
TSpectralTerm SeriesTransformTerm(std::size_t i, base::Extended c, base::Extended p,
                                  base::Extended w, base::Extended xb,
                                  TTransformKind kind = TTransformKind::Fourier);
// g[i] for i = 0..c.size() - 1 (g.size() >= c.size()): term i's coefficient,
// computed the same way whatever the number of terms; on all cores for many
// terms. False when a floating-point failure flag rose.
bool SeriesTransformTerms(std::span<const base::Extended> c, std::span<const base::Extended> p,
                          base::Extended w, base::Extended xb, std::span<TSpectralTerm> g,
                          TTransformKind kind = TTransformKind::Fourier);

// The values of the series on the grid, handed out in ranges: value(j) is the
// value at point j (0..a; for the periodic series point a is point 0, one
// period on; a half-range transform gives all a + 1 values).
class TSpectralValues {
 public:
  TSpectralValues(const long double* out, std::size_t a, bool wraps = true)
      : out_(out), a_(a), wraps_(wraps) {}
  base::Extended operator()(std::size_t j) const { return out_[wraps_ && j >= a_ ? j - a_ : j]; }

 private:
  const long double* out_;  // the values of the inverse transform
  std::size_t a_;
  bool wraps_;
};
// Takes the values of the points begin..end-1; called for disjoint ranges
// covering 0..a from several threads at once. Signals a floating-point failure
// by throwing EFloatError.
using TSpectralEmit =
    std::function<void(std::size_t begin, std::size_t end, const TSpectralValues& value)>;
// Gives the coefficient of term i; called from several threads at once.
using TSpectralTermOf = std::function<TSpectralTerm(std::size_t i)>;

// Long doubles of working storage SpectralSeriesOf needs for a grid of a
// intervals (at most 2*(a + 1), the error array's own memory).
std::size_t SpectralSeriesScratch(std::size_t a, TTransformKind kind = TTransformKind::Fourier);

// The series of the `count` terms term(0..count-1) (count <= a/2) on the grid
// of a >= 1 intervals, handed to emit. The transform works in `scratch`
// (SpectralSeriesScratch(a) long doubles, aligned to 16 bytes), which emit may
// read but not write; `keep` holds that memory (a transform left running by
// a stopped run keeps it). False when a floating-point failure flag rose, a
// value came out infinite or NaN, or emit threw (the ranges emitted before
// are written).
bool SpectralSeriesOf(std::size_t count, const TSpectralTermOf& term, std::size_t a,
                      long double* scratch, const std::shared_ptr<void>& keep,
                      const TSpectralEmit& emit);
// The same for a series of the given kind (the half-range ones: count <= a).
bool SpectralSeriesOf(TTransformKind kind, std::size_t count, const TSpectralTermOf& term,
                      std::size_t a, long double* scratch, const std::shared_ptr<void>& keep,
                      const TSpectralEmit& emit);

// Working storage of SpectralSeriesOf, kept from one call to the next; one per
// thread.
class TSpectralScratch {
 public:
  TSpectralScratch();
  ~TSpectralScratch();
  TSpectralScratch(const TSpectralScratch&) = delete;
  TSpectralScratch& operator=(const TSpectralScratch&) = delete;
  // Storage for a grid of a intervals.
  long double* For(std::size_t a, TTransformKind kind = TTransformKind::Fourier);
  // What holds that storage.
  std::shared_ptr<void> Holder() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// values[j] for the grid points j = 0..a of the series whose terms' coefficients
// are g (g.size() <= a/2; for a half-range kind g.size() <= a). False as
// SpectralSeriesOf.
bool SpectralSeriesOf(std::span<const TSpectralTerm> g, std::span<base::Extended> values,
                      TSpectralScratch& scratch, TTransformKind kind = TTransformKind::Fourier);

// Bytes FFTW may take for itself while planning and running the transforms of
// length a (twiddle tables, the buffers of its real transforms and, for a
// large prime factor p, those of its convolution), on top of the arrays
// handed to it. Measured peaks: 9 to 34 bytes a point when the prime factors
// of a are small or few (2^20, 2^22 - 1 = 3*23*89*683), about 117 bytes a
// point when a itself is prime; the figure here, 36 bytes a point and 82 per
// unit of p, lies above each.
std::uint64_t SpectralWorkspaceBytes(std::uint64_t a);
// The same for a half-range transform over a intervals, which FFTW computes
// through a real transform of length 2a (its buffer of 2a reals included).
std::uint64_t HalfRangeWorkspaceBytes(std::uint64_t a);

// Memory the spectral sums take at their peak for `points` grid values and
// `rows` weightings transformed at once (1, or 2 for Simpson's rule): the
// transforms' input (a reals a row) and output (a/2 + 1 complex a row) arrays.
// (The series works in the error array's memory.)
std::uint64_t SpectralPathBytes(std::uint64_t points, std::uint64_t rows);

// While one lives, the plans (and the chirps of the lengths with a large prime
// factor) of the transforms made meanwhile are kept for later transforms of
// the same lengths (a study that transforms at one length over and over);
// otherwise they go once their last transform has run.
class TKeepTransformPlans {
 public:
  TKeepTransformPlans();
  ~TKeepTransformPlans();
  TKeepTransformPlans(const TKeepTransformPlans&) = delete;
  TKeepTransformPlans& operator=(const TKeepTransformPlans&) = delete;
};

// Whether transforms of length a (of a periodic series) go by the chirp's
// convolution: the sums and the series of a run then take the same chirp and
// plans, which a TKeepTransformPlans over both spares making twice.
bool TransformsByChirp(std::uint64_t a);

// The plans made and not yet destroyed, the chirps, and the chirps made so
// far (for tests).
std::size_t LiveTransformPlans();
std::size_t LiveTransformChirps();
std::uint64_t TransformChirpsMade();

// While one lives, the transforms follow progress: a run stopped by the user
// makes the transform under way skip the rest of its work. Its result is then
// worthless; the caller's next progress check (TProgress::Step) throws.
class TTransformProgress {
 public:
  explicit TTransformProgress(const base::TProgress* progress);
  ~TTransformProgress();
  TTransformProgress(const TTransformProgress&) = delete;
  TTransformProgress& operator=(const TTransformProgress&) = delete;

 private:
  const base::TProgress* previous_;
};
// While one lives, the transforms called on this thread report `units` of
// progress's current stage as FFTW's parallel jobs end (a long transform has
// about kTransformJobs of them), and what is left of them when it goes,
// unless a stop is unwinding it. A transform left running by a stopped run
// reports nothing more.
class TTransformSteps {
 public:
  TTransformSteps(base::TProgress* progress, std::uint64_t units);
  ~TTransformSteps();
  TTransformSteps(const TTransformSteps&) = delete;
  TTransformSteps& operator=(const TTransformSteps&) = delete;
  struct TBudget;

 private:
  std::shared_ptr<TBudget> budget_, previous_;
};
// Throws ECancelled when the progress the transforms follow (the innermost
// TTransformProgress) was stopped: for long passes over their results.
void CheckTransformStop();

// How many jobs of FFTW's parallel loops have run on the workers so far (a
// transform planned for one thread runs none).
std::uint64_t TransformJobsRun();

}  // namespace fa::dtf
