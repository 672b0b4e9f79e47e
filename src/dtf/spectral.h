// Spectral evaluation of the engine's sums and of the series on the grid.
//
// On the grid x_j = (j*Step) + XB, j = 0..a, the angle of harmonic n is
// (n*Omega)*x_j = phi_n + 2*pi*n*j/a with phi_n = (n*Omega)*XB, so every
// weighted sum over the grid of y_j*sin and y_j*cos is a discrete Fourier
// transform of length a of the weighted values, turned by phi_n; and the series
// at all grid points is one inverse transform. FFTW's long double library does
// the transforms; plans are made once per length and reused.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/types.h"

// For n = 0..nharm (nharm < a/2, a = z.size() - 1 >= 1):
//   sinSums[n] = sum over j = 0..a of z[j]*sin((n*omega)*x_j)
//   cosSums[n] = sum over j = 0..a of z[j]*cos((n*omega)*x_j)
// with x_j on the grid of a intervals starting at xb.
void SpectralSums(std::span<const Extended> z, Extended omega, Extended xb, std::int32_t nharm,
                  Extended* sinSums, Extended* cosSums);

// values[j] = sum over i = 0..nharm of c[i]*sin((i*w)*x_j + p[i]) for the grid
// points j = 0..a (values.size() == a + 1, nharm < a/2). The same as
// SeriesTransformTerms followed by SpectralSeriesOf.
void SpectralSeries(std::span<const Extended> c, std::span<const Extended> p, Extended w, Extended xb,
                    std::span<Extended> values);

// The series in two steps, so that series of several truncations of one set of
// terms cost one transform each: the inverse-transform coefficient of every
// term, then the transform of the first terms.
struct TSpectralTerm {
  Extended Re = 0;
  Extended Im = 0;
};
// g[i] for i = 0..c.size() - 1 (g.size() >= c.size()): term i's coefficient,
// computed the same way whatever the number of terms.
void SeriesTransformTerms(std::span<const Extended> c, std::span<const Extended> p, Extended w,
                          Extended xb, std::span<TSpectralTerm> g);

// Working storage of SpectralSeriesOf, kept from one call to the next; one per
// thread.
class TSpectralScratch {
 public:
  TSpectralScratch();
  ~TSpectralScratch();
  TSpectralScratch(const TSpectralScratch&) = delete;
  TSpectralScratch& operator=(const TSpectralScratch&) = delete;
  struct Impl;

 private:
  friend void SpectralSeriesOf(std::span<const TSpectralTerm>, std::span<Extended>,
                               TSpectralScratch&);
  std::unique_ptr<Impl> impl_;
};

// values[j] for the grid points j = 0..a of the series whose terms' coefficients
// are g (g.size() <= a/2).
void SpectralSeriesOf(std::span<const TSpectralTerm> g, std::span<Extended> values,
                      TSpectralScratch& scratch);

// Bytes FFTW may take for itself while planning and running the transforms of
// length a (twiddle tables and, for lengths with a large prime factor, the
// buffers of its convolution), on top of the arrays handed to it: measured
// peaks are about 8 to 35 bytes a point for lengths whose prime factors are
// small and up to 116 bytes a point for a large prime.
std::uint64_t SpectralWorkspaceBytes(std::uint64_t a);

// Memory the spectral path needs at its peak for `points` grid values and
// `harmonics` harmonic records: the weighted values, sums or series and
// errors, FFTW's input and output arrays and its workspace.
std::uint64_t SpectralPathBytes(std::uint64_t points, std::uint64_t harmonics);
