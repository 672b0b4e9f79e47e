// The spectral sums and series against plain loops over the grid.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/parallel.h"
#include "common/vm_size.h"
#include "dtf/spectral.h"

using namespace fa::base;
using namespace fa::dtf;

namespace {

constexpr Extended kTwoPi = 6.283185307179586476925286766559005768L;

struct Grid {
  Extended xb, xe;
  int n;  // points
};

Extended MaxAbs(const std::vector<Extended>& v) {
  Extended m = 0;
  for (Extended x : v) m = std::max(m, fabsl(x));
  return m;
}

class SpectralVsLoops : public ::testing::TestWithParam<Grid> {};

TEST_P(SpectralVsLoops, SumsAndSeriesAgree) {
  const Grid g = GetParam();
  const int a = g.n - 1;
  const Extended step = (g.xe - g.xb) / a;
  const Extended omega = kTwoPi / (g.xe - g.xb);
  const int nharm = a / 4;
  std::vector<Extended> z(static_cast<std::size_t>(g.n));
  for (int j = 0; j <= a; ++j) {
    const Extended x = static_cast<Extended>(j) * step + g.xb;
    z[static_cast<std::size_t>(j)] = expl(sinl(3 * x)) + x * x * (j % 3 == 0 ? 1 : 0.5L);
  }
  const Extended scale = MaxAbs(z);

  std::vector<Extended> s(static_cast<std::size_t>(nharm) + 1), c(s.size());
  SpectralSums(z, omega, g.xb, nharm, s.data(), c.data());
  Extended worst = 0;
  for (int n = 0; n <= nharm; ++n) {
    Extended ss = 0, cs = 0;
    for (int j = 0; j <= a; ++j) {
      const Extended th =
          (static_cast<Extended>(n) * omega) * (static_cast<Extended>(j) * step + g.xb);
      ss += z[static_cast<std::size_t>(j)] * sinl(th);
      cs += z[static_cast<std::size_t>(j)] * cosl(th);
    }
    worst = std::max({worst, fabsl(ss - s[static_cast<std::size_t>(n)]) / a,
                      fabsl(cs - c[static_cast<std::size_t>(n)]) / a});
  }
  EXPECT_LT(worst / scale, 1e-17L);

  // The series with arbitrary amplitudes and phases.
  std::vector<Extended> amp(s.size()), ph(s.size());
  for (std::size_t i = 0; i < amp.size(); ++i) {
    amp[i] = 1.0L / static_cast<Extended>(i + 1);
    ph[i] = fmodl(0.7L * static_cast<Extended>(i), kTwoPi);
  }
  std::vector<Extended> vals(static_cast<std::size_t>(g.n));
  SpectralSeries(amp, ph, omega, g.xb, vals);
  Extended worstS = 0;
  for (int j = 0; j <= a; ++j) {
    const Extended x = static_cast<Extended>(j) * step + g.xb;
    Extended sum = 0;
    for (std::size_t i = 0; i < amp.size(); ++i)
      sum += amp[i] * sinl((static_cast<Extended>(i) * omega) * x + ph[i]);
    worstS = std::max(worstS, fabsl(sum - vals[static_cast<std::size_t>(j)]));
  }
  EXPECT_LT(worstS, 1e-15L);
}

INSTANTIATE_TEST_SUITE_P(Grids, SpectralVsLoops,
                         ::testing::Values(Grid{-3.14159265358979L, 3.14159265358979L, 257},
                                           Grid{-3.14159265358979L, 3.14159265358979L, 256},
                                           Grid{0.5L, 7.25L, 1001}, Grid{-10, -4, 6},
                                           Grid{-10, -4, 7}, Grid{2, 1000, 4097}),
                         [](const ::testing::TestParamInfo<Grid>& p) {
                           return "N" + std::to_string(p.param.n) + "_" + std::to_string(p.index);
                         });

// Lengths with a large prime factor (prime, twice a prime) go through a
// convolution with a chirp: the sums and the series against sums whose angles
// 2 pi nj/a are reduced exactly (nj modulo a), added in 113-bit arithmetic.
TEST(SpectralChirp, SumsAndSeriesAgreeWithExactAngleSums) {
  for (const std::size_t a : {std::size_t{16411}, std::size_t{32822}, std::size_t{65537}}) {
    SCOPED_TRACE(a);
    std::vector<Extended> z(a + 1);
    for (std::size_t j = 0; j <= a; ++j)
      z[j] = expl(sinl(static_cast<Extended>(j) * 0.0007L)) - 0.5L;
    const std::size_t h = a / 2;
    std::vector<Extended> s(h), c(h);
    ASSERT_TRUE(SpectralSums(z, kTwoPi, 0, static_cast<std::int32_t>(h - 1), s.data(), c.data()));
    const auto angle = [a](std::size_t n, std::size_t j) {
      return kTwoPi * static_cast<Extended>((n * j) % a) / static_cast<Extended>(a);
    };
    Extended scale = 0;
    for (std::size_t j = 0; j < a; ++j) scale += fabsl(z[j]);
    Extended worst = 0;
    for (const std::size_t n :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{977}, a / 3, h - 2, h - 1}) {
      __float128 ds = 0, dc = 0;
      for (std::size_t j = 0; j < a; ++j) {
        const __float128 v = j == 0 ? z[0] + z[a] : z[j];
        ds += v * static_cast<__float128>(sinl(angle(n, j)));
        dc += v * static_cast<__float128>(cosl(angle(n, j)));
      }
      worst = std::max({worst, fabsl(s[n] - static_cast<Extended>(ds)),
                        fabsl(c[n] - static_cast<Extended>(dc))});
    }
    EXPECT_LT(worst / scale, 2.5e-19L);

    std::vector<Extended> amp(h), ph(h), series(a + 1);
    for (std::size_t i = 0; i < h; ++i) {
      amp[i] = 1 / (1 + static_cast<Extended>(i));
      ph[i] = static_cast<Extended>(i % 5) * 0.3L;
    }
    SpectralSeries(amp, ph, kTwoPi, 0, series);
    Extended ampSum = 0;
    for (const Extended v : amp) ampSum += v;
    worst = 0;
    for (const std::size_t j : {std::size_t{0}, std::size_t{1}, std::size_t{5}, a / 2, a - 1}) {
      __float128 d = 0;
      for (std::size_t i = 0; i < h; ++i) {
        Extended si, ci;
        sincosl(angle(i, j), &si, &ci);
        // sin(t + p) = sin t cos p + cos t sin p, the sum of the angles not rounded
        d += static_cast<__float128>(amp[i]) *
             (static_cast<__float128>(si) * static_cast<__float128>(cosl(ph[i])) +
              static_cast<__float128>(ci) * static_cast<__float128>(sinl(ph[i])));
      }
      worst = std::max(worst, fabsl(series[j] - static_cast<Extended>(d)));
    }
    EXPECT_LT(worst / ampSum, 2.5e-19L);
  }
}

TEST(SpectralMemory, TransformWithoutRoomForFftwIsRefusedNotAborted) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "address-space and thread limits do not hold under a sanitizer's runtime";
#endif
  // A prime length makes FFTW plan and run a convolution with large buffers of
  // its own; under an address-space limit that leaves room for the arrays but
  // not for those, FFTW would abort the process.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::size_t n = 1000004;  // 1000003 intervals: a prime
    std::vector<Extended> z(n, 1.0L), s(n / 4 + 1), c(n / 4 + 1);
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = VmSizeBytes() + (96u << 20);
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(3);
    try {
      SpectralSums(z, kTwoPi, 0, static_cast<std::int32_t>(n / 4), s.data(), c.data());
    } catch (const std::bad_alloc&) {
      _exit(0);
    }
    _exit(2);  // went through: the limit did not bite
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A plan goes with its last transform (its tables are as large as the arrays'
// share of a point), and a length's chirp with its last Bluestein transform;
// while a TKeepTransformPlans lives the plans and chirps made stay for the
// transforms to come (found again, not made anew), and go with it. For every
// kind of plan: a periodic length with small factors, one with a large prime
// factor (the chirp's plans), and the cosine and sine transforms.
TEST(SpectralMemory, PlansGoAfterTheirLastTransformUnlessKept) {
  struct Case {
    TTransformKind kind;
    std::size_t a;
    std::size_t chirps;  // chirps a run makes
  };
  for (const Case& t :
       {Case{TTransformKind::Fourier, 40000, 0}, Case{TTransformKind::Fourier, 16411, 1},
        Case{TTransformKind::Cosine, 40000, 0}, Case{TTransformKind::Sine, 40000, 0}}) {
    SCOPED_TRACE(t.a);
    SCOPED_TRACE(static_cast<int>(t.kind));
    const std::size_t a = t.a, h = a / 4;
    std::vector<Extended> z(a + 1), s(h + 1), c(h + 1), values(a + 1);
    for (std::size_t j = 0; j <= a; ++j) z[j] = sinl(static_cast<Extended>(j) / 7);
    const auto run = [&] {
      if (t.kind == TTransformKind::Fourier) {
        ASSERT_TRUE(SpectralSums(z, 1, 0, static_cast<std::int32_t>(h), s.data(), c.data()));
      } else {
        ASSERT_TRUE(HalfRangeSums(
            t.kind, a, 1,
            [&](int, std::size_t begin, std::size_t end, long double* v) {
              for (std::size_t j = begin; j < end; ++j) v[j] = z[j];
            },
            static_cast<std::int32_t>(h),
            [&](int, std::size_t n, Extended sn, Extended cn) {
              s[n] = sn;
              c[n] = cn;
            }));
      }
      std::vector<TSpectralTerm> g(h + 1);
      ASSERT_TRUE(SeriesTransformTerms(c, s, 1, 0, g, t.kind));
      TSpectralScratch scratch;
      ASSERT_TRUE(SpectralSeriesOf(g, values, scratch, t.kind));
    };
    const std::size_t plans = LiveTransformPlans(), chirps = LiveTransformChirps();
    run();
    EXPECT_EQ(LiveTransformPlans(), plans);
    EXPECT_EQ(LiveTransformChirps(), chirps);
    {
      const TKeepTransformPlans keep;
      run();
      const std::size_t kept = LiveTransformPlans();
      EXPECT_GT(kept, plans);
      EXPECT_EQ(LiveTransformChirps(), chirps + t.chirps);
      run();
      EXPECT_EQ(LiveTransformPlans(), kept);
      EXPECT_EQ(LiveTransformChirps(), chirps + t.chirps);
    }
    EXPECT_EQ(LiveTransformPlans(), plans);
    EXPECT_EQ(LiveTransformChirps(), chirps);
  }
}

// Runs the sums of z and stops the run once the transforms' jobs have begun.
void StoppedSums(const std::vector<Extended>& z) {
  const std::size_t a = z.size() - 1;
  std::vector<Extended> s(a / 4 + 1), c(a / 4 + 1);
  TProgress progress;
  std::atomic<bool> ended{false};
  const std::uint64_t jobs = TransformJobsRun();
  std::thread user([&] {
    while (TransformJobsRun() == jobs && !ended) std::this_thread::yield();
    progress.Cancel();
  });
  {
    const TTransformProgress follow(&progress);
    try {
      SpectralSums(z, 1, 0, static_cast<std::int32_t>(a / 4), s.data(), c.data());
    } catch (const ECancelled&) {
    }
  }
  ended = true;
  user.join();
}

// A run stopped while its transform runs leaves the transform with its plan
// (and its chirp); other transforms plan and run meanwhile, and the plan goes
// when the left transform ends. Lengths whose transforms a stop leaves: one
// of small factors beyond 2^20 values, a prime (the chirp's convolution).
TEST(SpectralMemory, ALeftTransformKeepsItsPlanUntilItEnds) {
  for (const std::size_t a : {std::size_t{1081344}, std::size_t{65537}}) {
    SCOPED_TRACE(a);
    std::vector<Extended> z(a + 1);
    for (std::size_t j = 0; j <= a; ++j) z[j] = sinl(static_cast<Extended>(j) / 7);
    const std::size_t plans = LiveTransformPlans(), chirps = LiveTransformChirps();
    StoppedSums(z);
    // Another run's transforms meanwhile.
    std::vector<Extended> z2(40001, 1.0L), s2(10001), c2(10001), values(40001);
    ASSERT_TRUE(SpectralSums(z2, 1, 0, 10000, s2.data(), c2.data()));
    SpectralSeries(c2, s2, 1, 0, values);
    WaitForLeftWork();
    EXPECT_EQ(LiveTransformPlans(), plans);
    EXPECT_EQ(LiveTransformChirps(), chirps);
  }
}

// A run stopped while a chirp's kernel is transformed leaves no chirp behind
// for later runs (its kernel would be worthless): the sums of a run after it,
// while a TKeepTransformPlans keeps what is made, are those of a run before.
TEST(SpectralChirp, AStoppedRunLeavesNoChirpBehind) {
  const std::size_t a = 65537;
  std::vector<Extended> z(a + 1);
  for (std::size_t j = 0; j <= a; ++j) z[j] = sinl(static_cast<Extended>(j) / 7);
  const auto h = static_cast<std::int32_t>(a / 4);
  std::vector<Extended> s0(a / 4 + 1), c0(a / 4 + 1), s(a / 4 + 1), c(a / 4 + 1);
  ASSERT_TRUE(SpectralSums(z, 1, 0, h, s0.data(), c0.data()));
  for (int attempt = 0; attempt < 3; ++attempt) {
    const TKeepTransformPlans keep;
    StoppedSums(z);
    WaitForLeftWork();
    ASSERT_TRUE(SpectralSums(z, 1, 0, h, s.data(), c.data()));
    EXPECT_EQ(s, s0);
    EXPECT_EQ(c, c0);
  }
}

TEST(SpectralMemory, WorkspaceCoversWhatFftwTakes) {
  // Measured peaks: about 116 bytes a point for a large prime length, up to 35
  // for lengths with small factors.
  EXPECT_GE(SpectralWorkspaceBytes(1000003), 116u * 1000003);
  EXPECT_GE(SpectralWorkspaceBytes(4000037), 116u * 4000037);
  EXPECT_GE(SpectralWorkspaceBytes(4000000), 35u * 4000000);
  EXPECT_LT(SpectralWorkspaceBytes(4000000), SpectralWorkspaceBytes(4000037));
  EXPECT_GE(SpectralPathBytes(4000001, 2), 64u * 4000000);  // Simpson's two rows in and out
}

}  // namespace

// The transforms' results do not depend on the machine: the same bits with
// one thread or many. (FFTW plans made for three or more threads factor some
// lengths differently; a = 1,000,000 is one of them.)
TEST(SpectralThreads, TheSameBitsOnAnyNumberOfCores) {
  for (const std::size_t a : {std::size_t{1000000}, std::size_t{1000003}}) {  // the second a prime
    SCOPED_TRACE(a);
    std::vector<Extended> z(a + 1), c(a / 2), p(a / 2);
    for (std::size_t j = 0; j <= a; ++j) z[j] = sinl(static_cast<Extended>(j) * 0.001L) + 0.25L;
    for (std::size_t i = 0; i < c.size(); ++i) {
      c[i] = 1 / (1 + static_cast<Extended>(i));
      p[i] = static_cast<Extended>(i % 7) * 0.1L;
    }
    const Extended omega = kTwoPi / 3, xb = -1;
    struct Results {
      std::vector<Extended> sin, cos, series;
    };
    const auto compute = [&] {
      Results r{std::vector<Extended>(a / 2), std::vector<Extended>(a / 2),
                std::vector<Extended>(a + 1)};
      EXPECT_TRUE(SpectralSums(z, omega, xb, static_cast<std::int32_t>(a / 2 - 1), r.sin.data(),
                               r.cos.data()));
      SpectralSeries(c, p, omega, xb, r.series);
      return r;
    };
    const auto same = [](const std::vector<Extended>& x, const std::vector<Extended>& y) {
      for (std::size_t i = 0; i < x.size(); ++i)
        if (std::memcmp(&x[i], &y[i], 10) != 0) return false;
      return true;
    };
    SetWorkerLimit(1);
    const Results one = compute();
    for (const unsigned threads : {2u, 3u, 4u, 8u}) {
      SetWorkerLimit(threads);
      const Results many = compute();
      EXPECT_TRUE(same(one.sin, many.sin)) << threads << " threads";
      EXPECT_TRUE(same(one.cos, many.cos)) << threads << " threads";
      EXPECT_TRUE(same(one.series, many.series)) << threads << " threads";
    }
  }
  SetWorkerLimit(0);
}
