#include "dtf/spectral.h"

#include <fftw3.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Only FFTW's execute calls may run on several threads at once: the planner and
// the allocation calls take this lock. Plans are kept per length for the life
// of the program and executed with the new-array interface on buffers of our own.
std::mutex g_planMutex;

struct Plans {
  fftwl_plan forward = nullptr;   // r2c of length a
  fftwl_plan backward = nullptr;  // c2r of length a
};
// The plans live until the program ends; destroying them then keeps leak
// checkers quiet and gives FFTW back its planner memory.
struct PlanCache {
  std::map<int, Plans> plans;
  ~PlanCache() {
    for (auto& [n, p] : plans) {
      if (p.forward) fftwl_destroy_plan(p.forward);
      if (p.backward) fftwl_destroy_plan(p.backward);
    }
    fftwl_cleanup();
  }
};
PlanCache g_cache;
std::map<int, Plans>& g_plans = g_cache.plans;

template <class T>
struct FftwFree {
  void operator()(T* p) const {
    std::lock_guard<std::mutex> lock(g_planMutex);
    fftwl_free(p);
  }
};
template <class T>
using FftwBuf = std::unique_ptr<T, FftwFree<T>>;

// FFTW aborts the program when one of its own allocations fails. Before it
// plans or runs a transform of length a, room for all it may take is asked for
// (and given back at once): when that fails, the transform is refused with
// std::bad_alloc instead.
void EnsureWorkspace(std::size_t a) {
  const std::uint64_t bytes = SpectralWorkspaceBytes(a);
  if (bytes > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
  void* p = fftwl_malloc(static_cast<std::size_t>(bytes));
  if (!p) throw std::bad_alloc();
  fftwl_free(p);
}

template <class T>
FftwBuf<T> Alloc(std::size_t n) {
  void* p = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_planMutex);
    p = fftwl_malloc(sizeof(T) * (n ? n : 1));
  }
  if (!p) throw std::bad_alloc();
  return FftwBuf<T>(static_cast<T*>(p));
}

// Plans for length a, made on first use with buffers of that length.
Plans& PlansFor(int a, long double* real, fftwl_complex* cplx) {
  std::lock_guard<std::mutex> lock(g_planMutex);
  Plans& p = g_plans[a];
  if (!p.forward) {
    EnsureWorkspace(static_cast<std::size_t>(a));
    p.forward = fftwl_plan_dft_r2c_1d(a, real, cplx, FFTW_ESTIMATE);
    p.backward = fftwl_plan_dft_c2r_1d(a, cplx, real, FFTW_ESTIMATE);
    if (!p.forward || !p.backward) throw std::runtime_error("FFT plan failed");
  }
  return p;
}

}  // namespace

std::uint64_t SpectralWorkspaceBytes(std::uint64_t a) {
  // The largest prime factor of a, by trial division (a < 2^31 here).
  std::uint64_t rest = a, largest = 1;
  for (std::uint64_t f = 2; f * f <= rest; ++f) {
    while (rest % f == 0) {
      largest = f;
      rest /= f;
    }
  }
  if (rest > 1) largest = rest;
  const std::uint64_t perPoint = largest > 64 ? 128 : 40;
  return perPoint * a + (1u << 18);
}

std::uint64_t SpectralPathBytes(std::uint64_t points, std::uint64_t harmonics) {
  if (points < 2) return 0;
  const std::uint64_t a = points - 1;
  const std::uint64_t e = sizeof(Extended);
  // The series is the larger of the two steps: amplitudes and phases, the
  // values and errors on the grid, the coefficients (a/2 + 1 complex) and the
  // transform's output (a reals).
  const std::uint64_t series = 2 * harmonics * e + 2 * points * e + (a / 2 + 1) * sizeof(fftwl_complex) + a * e;
  return series + SpectralWorkspaceBytes(a);
}

void SpectralSums(std::span<const Extended> z, Extended omega, Extended xb, std::int32_t nharm,
                  Extended* sinSums, Extended* cosSums) {
  const std::size_t a = z.size() - 1;
  const std::size_t half = a / 2 + 1;
  auto in = Alloc<long double>(a);
  auto out = Alloc<fftwl_complex>(half);
  // Point a lies one whole period from point 0 for every harmonic: fold it in.
  for (std::size_t j = 0; j < a; ++j) in.get()[j] = z[j];
  in.get()[0] += z[a];
  Plans& p = PlansFor(static_cast<int>(a), in.get(), out.get());
  EnsureWorkspace(a);
  fftwl_execute_dft_r2c(p.forward, in.get(), out.get());
  // out[n] = C_n - i*S_n with C_n = sum z_j cos(2 pi n j/a), S_n = sum z_j sin(...).
  for (std::int32_t n = 0; n <= nharm; ++n) {
    const Extended c = out.get()[n][0];
    const Extended s = -out.get()[n][1];
    const Extended phi = (static_cast<Extended>(n) * omega) * xb;
    Extended sp, cp;
    sincosl(phi, &sp, &cp);
    sinSums[n] = sp * c + cp * s;
    cosSums[n] = cp * c - sp * s;
  }
}

void SeriesTransformTerms(std::span<const Extended> c, std::span<const Extended> p, Extended w,
                          Extended xb, std::span<TSpectralTerm> g) {
  // Term i is Im(D_i e^{2 pi i i j/a}) with D_i = c_i e^{i psi_i}; the inverse
  // real transform gives Re(G_0) + 2 sum Re(G_k e^{...}), so G_i = -i D_i / 2
  // for i >= 1 and G_0 = -i D_0.
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Extended psi = (static_cast<Extended>(i) * w) * xb + p[i];
    Extended sp, cp;
    sincosl(psi, &sp, &cp);
    const Extended scale = i == 0 ? c[i] : c[i] / 2;
    g[i].Re = scale * sp;   // Re(-i D) = Im D
    g[i].Im = -scale * cp;  // Im(-i D) = -Re D
  }
}

struct TSpectralScratch::Impl {
  std::size_t a = 0;
  FftwBuf<fftwl_complex> coef;
  FftwBuf<long double> out;
};

TSpectralScratch::TSpectralScratch() : impl_(std::make_unique<Impl>()) {}
TSpectralScratch::~TSpectralScratch() = default;

void SpectralSeriesOf(std::span<const TSpectralTerm> g, std::span<Extended> values,
                      TSpectralScratch& scratch) {
  const std::size_t a = values.size() - 1;
  const std::size_t half = a / 2 + 1;
  TSpectralScratch::Impl& b = *scratch.impl_;
  if (b.a != a || !b.coef) {
    b.coef.reset();
    b.out.reset();
    b.coef = Alloc<fftwl_complex>(half);
    b.out = Alloc<long double>(a);
    b.a = a;
  }
  fftwl_complex* coef = b.coef.get();
  long double* out = b.out.get();
  // The transform overwrites its input: every coefficient is set each time.
  for (std::size_t i = 0; i < g.size(); ++i) {
    coef[i][0] = g[i].Re;
    coef[i][1] = g[i].Im;
  }
  for (std::size_t k = g.size(); k < half; ++k) coef[k][0] = coef[k][1] = 0;
  Plans& pl = PlansFor(static_cast<int>(a), out, coef);
  EnsureWorkspace(a);
  fftwl_execute_dft_c2r(pl.backward, coef, out);
  for (std::size_t j = 0; j < a; ++j) values[j] = out[j];
  values[a] = out[0];
}

void SpectralSeries(std::span<const Extended> c, std::span<const Extended> p, Extended w, Extended xb,
                    std::span<Extended> values) {
  std::vector<TSpectralTerm> g(c.size());
  SeriesTransformTerms(c, p, w, xb, g);
  TSpectralScratch scratch;
  SpectralSeriesOf(g, values, scratch);
}
