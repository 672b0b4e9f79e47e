#include "dtf/spectral.h"

#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <exception>
#include <utility>
#include <new>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "base/bigmem.h"
#include "base/constants.h"
#include "base/fp.h"
#include "base/parallel.h"

namespace fa::dtf {

using namespace fa::base;

namespace {

// Grid points or harmonics handed to a thread at a time.
constexpr std::size_t kBlock = 16384;

// FFTW's planner is not thread-safe: plans are made and destroyed under this
// lock, kept while they are used (TPlan) and executed with the new-array
// interface (which is thread-safe) on buffers of our own.
std::mutex g_planMutex;
// Set under that lock once FFTW has been cleaned up at program end: a plan
// whose last holder goes later (a transform a stopped run left, ending just
// then) is left to the end of the program.
bool g_fftwEnded = false;

// Plans by (direction, length, transforms per call, threads, alignment of the
// real and of the complex array: FFTW executes a plan only on arrays aligned as
// those it was made on). All are
// out-of-place: real to complex for the sums, complex to real for the series;
// rows of a reals and a/2 + 1 complex values. (In-place transforms of even
// lengths round differently, and the results are kept as they were; batched
// and threaded plans give the same bits as one transform on one thread.)
//
// Planning: FFTW_ESTIMATE. Measured here for long double (2 cores), FFTW_MEASURE
// finds no faster plan for the lengths that matter and costs far more than it
// could save: at a = 262,143 it planned for 134 s of CPU for the same 0.057 s
// transform, and limited to a few seconds (fftwl_set_timelimit) it kept the
// estimated plan at 1,048,575 and 4,194,303. The costly lengths are those
// with large prime factors (2^22 - 1 = 3*23*89*683 takes 6 times as long as
// 2^22), which no plan of FFTW's avoids. No wisdom is read or written.
// The half-range transforms (Cosine: REDFT00 of a + 1 values, Sine: RODFT00
// of a - 1) are their own inverses up to scale and share the cache; long ones
// are planned for kHalfRangePlanThreads threads on every machine, so their
// bits depend on the length alone, and run on the workers there are.
enum class TDirection { Forward, Backward, Cosine, Sine, ChirpForward, ChirpBackward };
// A plan in use: whoever executes it holds it (a transform left running by a
// stopped run too), and the last holder destroys it, under the planner's
// lock. The cache only finds a plan while something holds it, so a plan's
// twiddle tables (about 15 bytes a point at 4,194,304 points) go as soon as
// its last transform has run, unless a TKeepTransformPlans keeps them for
// the transforms to come.
struct TPlan {
  explicit TPlan(fftwl_plan plan) : p(plan) {}
  ~TPlan() {
    {
      std::lock_guard<std::mutex> lock(g_planMutex);
      if (g_fftwEnded) return;
      fftwl_destroy_plan(p);
    }
    ReturnFreedHeap();  // its tables and what its transforms took
  }
  TPlan(const TPlan&) = delete;
  TPlan& operator=(const TPlan&) = delete;
  fftwl_plan p;
};
using TPlanKey = std::tuple<TDirection, std::size_t, int, unsigned, int, int>;
struct TChirp;
struct PlanCache {
  std::map<TPlanKey, std::weak_ptr<TPlan>> plans;
  // Plans and chirps kept while a TKeepTransformPlans lives (keepers of them).
  std::vector<std::shared_ptr<TPlan>> kept;
  std::vector<std::shared_ptr<const TChirp>> keptChirps;
  int keepers = 0;
  bool threads = false;
  ~PlanCache() {
    WaitForLeftWork();  // transforms of stopped runs still use their plans
    std::vector<std::shared_ptr<TPlan>> last;
    last.swap(kept);
    last.clear();
    keptChirps.clear();
    std::lock_guard<std::mutex> lock(g_planMutex);
    g_fftwEnded = true;
    if (threads)
      fftwl_cleanup_threads();
    else
      fftwl_cleanup();
  }
};
PlanCache g_cache;
std::once_flag g_threadsOnce;

// FFTW's parallel loops run on the program's own workers: FFTW's thread
// pool would wait for ever for a thread that could not be started (a limit on
// processes), where RunOnWorkers gives such a thread's jobs to the others.
//
// Once the run of the transforms is stopped, their remaining jobs are
// skipped: the output is then worthless, and the caller's next progress
// check stops the run before anything reads it. A transform left running
// for a stopped run (RunLeavable) skips them by its own flag: the run's
// progress may be gone by then.
std::atomic<const TProgress*> g_transformProgress{nullptr};

// The steps of the transforms' jobs (TTransformSteps): the budget of the
// thread that calls the transforms, and that of the thread executing one
// (which FFTW's parallel loops are called on).
thread_local std::shared_ptr<TTransformSteps::TBudget> t_callerSteps;
thread_local TTransformSteps::TBudget* t_executingSteps = nullptr;

}  // namespace

struct TTransformSteps::TBudget {
  // Jobs of the parallel loops of one long transform as FFTW plans them for
  // kPlanThreads threads: 16 to 34 measured for lengths of 2^18 to 2^24.
  // Each job takes its share of the units left as if at least this many
  // were to come, and from then on half of what is left: with more jobs
  // the bar slows down rather than standing still at the end.
  static constexpr std::uint64_t kFewestJobs = 16;
  std::mutex mutex;
  TProgress* progress;  // null once the run no longer follows the transforms
  std::uint64_t units, stepped = 0, jobs = 0;
  TBudget(TProgress* p, std::uint64_t u) : progress(p), units(u) {}
  void JobDone() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!progress) return;
    const std::uint64_t ahead = jobs < kFewestJobs - 2 ? kFewestJobs - jobs : 2;
    ++jobs;
    const std::uint64_t step = (units - stepped) / ahead;
    if (step == 0) return;
    stepped += step;
    progress->Advance(step);
  }
  void Finish(bool report) {
    std::lock_guard<std::mutex> lock(mutex);
    if (progress && report && stepped < units) progress->Advance(units - stepped);
    stepped = units;
    progress = nullptr;
  }
};

namespace {
// Jobs of FFTW's parallel loops run so far.
std::atomic<std::uint64_t> g_transformJobs{0};

void ParallelLoop(void* (*work)(char*), char* jobdata, std::size_t elsize, int njobs, void*) {
  if (njobs <= 0) return;
  const std::atomic<bool>* left = LeftWorkStop();
  const TProgress* progress = left ? nullptr : g_transformProgress.load();
  std::atomic<int> next{0};
  const unsigned workers = std::min(static_cast<unsigned>(njobs),
                                    WorkerCount(std::numeric_limits<std::uint64_t>::max()));
  TTransformSteps::TBudget* const steps = t_executingSteps;
  RunOnWorkers(workers, [&] {
    SetLeftWorkStop(left);
    for (int i = next.fetch_add(1); i < njobs; i = next.fetch_add(1)) {
      if (left && left->load()) return;
      if (progress && progress->Cancelled()) return;
      work(jobdata + elsize * static_cast<std::size_t>(i));
      if (steps) steps->JobDone();
      g_transformJobs.fetch_add(1, std::memory_order_relaxed);
    }
  });
}

// The largest prime factor of a, by trial division (a < 2^31 here); 1 for
// a < 2.
std::uint64_t LargestPrimeFactor(std::uint64_t a) {
  std::uint64_t rest = a, largest = 1;
  for (std::uint64_t f = 2; f * f <= rest; ++f) {
    while (rest % f == 0) {
      largest = f;
      rest /= f;
    }
  }
  if (rest > 1) largest = rest;
  return largest;
}

// Whether `count` transforms of length a end soon enough after a Cancel to
// run on the run's own thread: at most 2^20 values in all, whose length has
// no prime factor above 64 (FFTW's slow algorithms for large factors take
// several times as long). Measured on a busy machine: a = 1,048,575 =
// 3*5^2*11*31*41 takes about 0.1 s, 2^21 up to 0.24 s (too close to the
// quarter of a second a stop may take). Longer ones run on a thread of
// their own that a Cancel leaves behind: handing the work over and watching
// it costs a few milliseconds a transform, which a short run would feel.
bool TransformEndsSoon(std::size_t a, int count) {
  constexpr std::uint64_t kSoonValues = std::uint64_t{1} << 20;
  constexpr std::uint64_t kSoonFactor = 64;
  return static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(count) <= kSoonValues &&
         LargestPrimeFactor(a) <= kSoonFactor;
}

// Runs one FFTW execution of `count` transforms of length a and returns the
// failure flags it raised on its thread. With a run's progress a long one is
// leavable (RunLeavable): `keep` holds every array the execution touches.
int ExecuteTransform(std::size_t a, int count, const std::function<void()>& execute,
                     std::shared_ptr<void> keep) {
  const TProgress* progress = g_transformProgress.load();
  const std::shared_ptr<TTransformSteps::TBudget> steps = t_callerSteps;
  if (!progress || TransformEndsSoon(a, count)) {
    FpClear();
    t_executingSteps = steps.get();
    execute();
    t_executingSteps = nullptr;
    return FpRaisedFlags();
  }
  auto flags = std::make_shared<int>(0);
  try {
    RunLeavable(
        progress,
        [execute, flags, steps] {
          t_executingSteps = steps.get();
          FpClear();
          execute();
          *flags = FpRaisedFlags();
          t_executingSteps = nullptr;
        },
        std::move(keep));
  } catch (const ECancelled&) {
    // Left running: it reports to nothing from now on.
    if (steps) steps->Finish(false);
    throw;
  }
  return *flags;
}

// FFTW's threads, set up once before any other use of the library.
void InitFftw() {
  std::call_once(g_threadsOnce, [] {
    std::lock_guard<std::mutex> lock(g_planMutex);
    g_cache.threads = fftwl_init_threads() != 0;
    if (g_cache.threads) fftwl_threads_set_callback(ParallelLoop, nullptr);
  });
}

// Threads a transform of length a is planned for: kPlanThreads for long
// transforms whatever the machine, one for short ones. The plan alone fixes
// the arithmetic (FFTW factors some lengths differently for other thread
// counts: a = 1,000,000 among them), so the results never depend on the
// machine; its jobs run on as many workers as there are (ParallelLoop), one
// after another inside work already spread over the cores. Measured, a
// 1,048,576-point run: on 15 cores 0.52 s against 0.80 s with plans for two
// threads, on two cores 1.10 s against 1.14 s, on one 1.36 s against 1.33 s.
constexpr unsigned kPlanThreads = 16;
unsigned TransformThreads(std::size_t a) {
  if (!g_cache.threads) return 1;
  // Below about 16,384 values a transform takes well under a millisecond.
  return static_cast<std::uint64_t>(a) < 16384 ? 1 : kPlanThreads;
}

constexpr unsigned kHalfRangePlanThreads = 4;

std::size_t HalfLength(std::size_t a) { return a / 2 + 1; }

// Storage of n values of T for a transform (large ones on huge pages).
template <class T>
class TFftBuffer {
 public:
  explicit TFftBuffer(std::size_t n)
      : bytes_(sizeof(T) * (n ? n : 1)), p_(static_cast<T*>(AllocateBig(bytes_))) {}
  ~TFftBuffer() { FreeBig(p_, bytes_); }
  TFftBuffer(const TFftBuffer&) = delete;
  TFftBuffer& operator=(const TFftBuffer&) = delete;
  T* get() const { return p_; }

 private:
  std::size_t bytes_;
  T* p_;
};

// FFTW aborts the program when one of its own allocations fails. Before it
// plans or runs a transform of length a, room for all it may take is asked for
// (and given back at once): when that fails, the transform is refused with
// std::bad_alloc instead.
void EnsureWorkspaceBytes(std::uint64_t bytes) {
  if (bytes > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
  void* p = fftwl_malloc(static_cast<std::size_t>(bytes));
  if (!p) throw std::bad_alloc();
  fftwl_free(p);
}
void EnsureWorkspace(std::size_t a) { EnsureWorkspaceBytes(SpectralWorkspaceBytes(a)); }

// The plan under `key` while something holds it, or a new one from make()
// (called under the planner's lock); a TKeepTransformPlans keeps it too.
template <class Make>
std::shared_ptr<TPlan> CachedPlan(const TPlanKey& key, const Make& make) {
  std::lock_guard<std::mutex> lock(g_planMutex);
  if (const auto found = g_cache.plans.find(key); found != g_cache.plans.end())
    if (std::shared_ptr<TPlan> p = found->second.lock()) return p;
  // Entries of plans gone are dropped as new ones come.
  std::erase_if(g_cache.plans, [](const auto& e) { return e.second.expired(); });
  const fftwl_plan made = make();
  if (!made) throw std::runtime_error("FFT plan failed");
  // Should an allocation below fail, the plan is not lost: it is destroyed
  // here, still under the lock.
  std::shared_ptr<TPlan> p;
  try {
    p = std::make_shared<TPlan>(made);
  } catch (...) {
    fftwl_destroy_plan(made);
    throw;
  }
  g_cache.plans[key] = p;
  if (g_cache.keepers > 0) g_cache.kept.push_back(p);
  return p;
}

// The plan for `count` transforms of length a in the given direction, made on
// first use on the caller's buffers (estimating does not touch the arrays).
std::shared_ptr<TPlan> PlanFor(TDirection dir, std::size_t a, int count, long double* real,
                               fftwl_complex* cplx) {
  const unsigned threads = TransformThreads(a);
  return CachedPlan(
      {dir, a, count, threads, fftwl_alignment_of(real), fftwl_alignment_of(&cplx[0][0])}, [&] {
        EnsureWorkspace(a);
        if (g_cache.threads) fftwl_plan_with_nthreads(static_cast<int>(threads));
        const int n = static_cast<int>(a);
        const int half = static_cast<int>(HalfLength(a));
        if (dir == TDirection::Forward)
          return fftwl_plan_many_dft_r2c(1, &n, count, real, nullptr, 1, n, cplx, nullptr, 1, half,
                                         FFTW_ESTIMATE);
        return fftwl_plan_many_dft_c2r(1, &n, count, cplx, nullptr, 1, half, real, nullptr, 1, n,
                                       FFTW_ESTIMATE);
      });
}

// Lengths with a large prime factor p (p >= 16,384 and at least an eighth
// of a) are transformed by Bluestein's algorithm: with w_m = e^{i pi m^2/a},
// e^{-2 pi i nk/a} = conj(w_n) conj(w_k) w_(k-n), so the transform is a
// convolution with the chirp, done with transforms of a length ChirpLength(a)
// of 2^k or 3*2^k, which FFTW computes several times as fast as a length
// with a large prime factor (whose plan alone, a Rader convolution, costs
// more than such a transform) and on all cores. The choice depends on the
// length alone, so the bits never depend on the machine.
constexpr std::uint64_t kChirpMinFactor = 16384;
bool UsesChirp(std::uint64_t a) {
  const std::uint64_t p = LargestPrimeFactor(a);
  return p >= kChirpMinFactor && 8 * p >= a;
}

// The shortest length 2^k or 3*2^k of the convolution for a values in and
// a/2 + 1 out (or the other way round): a + a/2 values with no overlap.
std::size_t ChirpLength(std::size_t a) {
  const std::size_t need = a + HalfLength(a) - 1;
  std::size_t two = 1;
  while (two < need) two *= 2;
  std::size_t three = 3;
  while (three < need) three *= 2;
  return std::min(two, three);
}

// The plan of an in-place complex transform of length len for the chirp
// convolution.
std::shared_ptr<TPlan> PlanChirp(TDirection dir, std::size_t len, fftwl_complex* data) {
  const unsigned threads = TransformThreads(len);
  const int align = fftwl_alignment_of(&data[0][0]);
  return CachedPlan({dir, len, 1, threads, align, align}, [&] {
    if (g_cache.threads) fftwl_plan_with_nthreads(static_cast<int>(threads));
    const int n = static_cast<int>(len);
    return fftwl_plan_dft_1d(n, data, data,
                             dir == TDirection::ChirpForward ? FFTW_FORWARD : FFTW_BACKWARD,
                             FFTW_ESTIMATE);
  });
}

// The chirp of a length: w_n for n < a, and the transform of the
// convolution's kernel (w_m at m and at -m modulo len), divided by len.
struct TChirp {
  explicit TChirp(std::size_t length) : a(length), len(ChirpLength(length)), w(a), kernel(len) {}
  std::size_t a, len;
  TFftBuffer<fftwl_complex> w;
  TFftBuffer<fftwl_complex> kernel;
};

// w_n = e^{i pi n^2/a}: n^2 is reduced modulo 2a in integers, then to an
// angle of at most pi/4 by octants (4 n^2 modulo 8a), so that the sine and
// cosine are those of an angle rounded once or twice, never of a large one.
void ChirpValue(std::uint64_t n, std::uint64_t a, fftwl_complex& v) {
  const std::uint64_t u = 4 * ((n * n) % (2 * a));  // the angle in units of pi/(4a)
  const std::uint64_t quadrant = u / (2 * a);
  const std::uint64_t rest = u % (2 * a);
  const bool upper = rest > a;
  const std::uint64_t e = upper ? 2 * a - rest : rest;
  Extended s, c;
  sincosl(kPi * static_cast<Extended>(e) / static_cast<Extended>(4 * a), &s, &c);
  if (upper) std::swap(s, c);
  // times e^{i quadrant pi/2}
  const bool odd = quadrant % 2 == 1;
  const Extended sign = quadrant >= 2 ? -1 : 1;
  v[0] = sign * (odd ? -s : c);
  v[1] = sign * (odd ? c : s);
}

std::mutex g_chirpMutex;
// Chirps by length while something holds them (a transform's TChirpWork, a
// TKeepTransformPlans), as the plans are.
std::map<std::size_t, std::weak_ptr<const TChirp>> g_chirps;
std::atomic<std::uint64_t> g_chirpsMade{0};

template <class Body>
bool InBlocks(std::size_t count, std::uint64_t costPerItem, const Body& body);

// The chirp of length a, made when nothing holds one and then found while
// something does.
std::shared_ptr<const TChirp> ChirpFor(std::size_t a) {
  std::lock_guard<std::mutex> lock(g_chirpMutex);
  if (const auto found = g_chirps.find(a); found != g_chirps.end())
    if (std::shared_ptr<const TChirp> held = found->second.lock()) return held;
  std::erase_if(g_chirps, [](const auto& e) { return e.second.expired(); });
  auto chirp = std::make_shared<TChirp>(a);
  fftwl_complex* const w = chirp->w.get();
  fftwl_complex* const k = chirp->kernel.get();
  const std::size_t len = chirp->len, h = HalfLength(a);
  InBlocks(a, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t n = begin; n < end; ++n) ChirpValue(n, a, w[n]);
  });
  InBlocks(len, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t m = begin; m < end; ++m) {
      const std::size_t from = m < h ? m : m > len - a ? len - m : 0;
      const bool zero = m >= h && m <= len - a;
      k[m][0] = zero ? 0 : w[from][0];
      k[m][1] = zero ? 0 : w[from][1];
    }
  });
  std::shared_ptr<TPlan> plan = PlanChirp(TDirection::ChirpForward, len, k);
  const Extended scale = 1 / static_cast<Extended>(len);
  ExecuteTransform(
      len, 1,
      [plan, k, len, scale] {
        fftwl_execute_dft(plan->p, k, k);
        for (std::size_t m = 0; m < len; ++m) {
          k[m][0] *= scale;
          k[m][1] *= scale;
        }
      },
      chirp);
  plan.reset();
  // A stopped run's jobs skipped part of the kernel: it is not kept.
  CheckTransformStop();
  std::shared_ptr<const TChirp> made = std::move(chirp);
  g_chirps[a] = made;
  g_chirpsMade.fetch_add(1, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> keepLock(g_planMutex);
    if (g_cache.keepers > 0) g_cache.keptChirps.push_back(made);
  }
  return made;
}

// y_k = sum_(n < nin) x_n e^{-2 pi i nk/a} for k < nout, where (nin, nout) is
// (a, a/2 + 1) (forward) or (a/2 + 1, a) (backward, whose kernel is the
// forward one reversed), x_n = re(n) + i im(n); out(k, y_k) takes them.
// The forward plan is made first, so that the kernel's transform (when the
// chirp is made) finds it.
struct TChirpWork {
  explicit TChirpWork(std::size_t a)
      : work(ChirpLength(a)),
        forward(PlanChirp(TDirection::ChirpForward, ChirpLength(a), work.get())),
        backward(PlanChirp(TDirection::ChirpBackward, ChirpLength(a), work.get())),
        chirp(ChirpFor(a)) {}
  TFftBuffer<fftwl_complex> work;
  std::shared_ptr<TPlan> forward, backward;
  std::shared_ptr<const TChirp> chirp;
};

template <class In, class Out>
void ChirpTransform(const TChirpWork& job, bool backward, const In& in, const Out& out) {
  const TChirp& chirp = *job.chirp;
  fftwl_complex* const work = job.work.get();
  const std::size_t a = chirp.a, len = chirp.len, h = HalfLength(a);
  const std::size_t nin = backward ? h : a, nout = backward ? a : h;
  const fftwl_complex* const w = chirp.w.get();
  const fftwl_complex* const kernel = chirp.kernel.get();
  for (std::size_t n = 0; n < nin; ++n) {
    Extended re, im;
    in(n, re, im);
    // times conj(w_n)
    work[n][0] = re * w[n][0] + im * w[n][1];
    work[n][1] = im * w[n][0] - re * w[n][1];
  }
  for (std::size_t n = nin; n < len; ++n) work[n][0] = work[n][1] = 0;
  fftwl_execute_dft(job.forward->p, work, work);
  for (std::size_t m = 0; m < len; ++m) {
    const fftwl_complex& kv = kernel[backward ? (len - m) % len : m];
    const Extended re = work[m][0] * kv[0] - work[m][1] * kv[1];
    const Extended im = work[m][0] * kv[1] + work[m][1] * kv[0];
    work[m][0] = re;
    work[m][1] = im;
  }
  fftwl_execute_dft(job.backward->p, work, work);
  for (std::size_t k = 0; k < nout; ++k)
    out(k, work[k][0] * w[k][0] + work[k][1] * w[k][1],
        work[k][1] * w[k][0] - work[k][0] * w[k][1]);
}

// Values a half-range transform of a grid of a intervals takes in and gives.
std::size_t HalfRangeLength(TTransformKind kind, std::size_t a) {
  return kind == TTransformKind::Cosine ? a + 1 : a - 1;
}

// The plan for `count` half-range transforms over a grid of a intervals, rows
// a + 1 values apart in the input and in the output.
std::shared_ptr<TPlan> PlanHalfRange(TTransformKind kind, std::size_t a, int count, long double* in,
                                     long double* out) {
  const TDirection dir = kind == TTransformKind::Cosine ? TDirection::Cosine : TDirection::Sine;
  // Such a transform costs about what a real one of length 2a does. FFTW runs
  // it as some 60 parallel loops with plans for 2 to 4 threads, 160 for 8 or
  // 16, each loop starting its workers: planned for 16 threads, a
  // 1,048,577-point even run on 13 cores took 0.44-0.59 s, against 0.40-0.56 s
  // on one thread and 0.36-0.39 s planned for four.
  const unsigned threads = std::min(kHalfRangePlanThreads, TransformThreads(2 * a));
  return CachedPlan({dir, a, count, threads, fftwl_alignment_of(in), fftwl_alignment_of(out)}, [&] {
    EnsureWorkspaceBytes(HalfRangeWorkspaceBytes(a));
    if (g_cache.threads) fftwl_plan_with_nthreads(static_cast<int>(threads));
    const int n = static_cast<int>(HalfRangeLength(kind, a));
    const int dist = static_cast<int>(a + 1);
    const fftwl_r2r_kind k = kind == TTransformKind::Cosine ? FFTW_REDFT00 : FFTW_RODFT00;
    return fftwl_plan_many_r2r(1, &n, count, in, nullptr, 1, dist, out, nullptr, 1, dist, &k,
                               FFTW_ESTIMATE);
  });
}

// Runs body(begin, end) over [0, count) in blocks on all cores when that pays;
// false when a body threw EFloatError (a failure flag rose on its thread).
// A stopped run ends at the next block (ECancelled).
template <class Body>
bool InBlocks(std::size_t count, std::uint64_t costPerItem, const Body& body) {
  const std::size_t blocks = (count + kBlock - 1) / kBlock;
  const TProgress* progress = g_transformProgress.load();
  const TFirstFailure failure = RunIndexed(
      WorkerCount(static_cast<std::uint64_t>(count) * costPerItem), blocks, 1, [&](std::size_t b) {
        if (progress) progress->Check();
        const std::size_t begin = b * kBlock;
        body(begin, std::min(count, begin + kBlock));
      });
  return !failure.Failed(blocks);
}

bool FlagsRaised() { return FpRaisedFlags() != 0; }

}  // namespace

namespace {
std::uint64_t FftwWorkspaceBytes(std::uint64_t a) {
  return 36 * a + 82 * LargestPrimeFactor(a) + (1u << 18);
}
}  // namespace

std::uint64_t SpectralWorkspaceBytes(std::uint64_t a) {
  if (a < 2 || !UsesChirp(a)) return FftwWorkspaceBytes(a);
  // The chirp, the kernel and the work array, FFTW's for their length.
  const std::uint64_t len = ChirpLength(static_cast<std::size_t>(a));
  return sizeof(fftwl_complex) * (a + 2 * len) + FftwWorkspaceBytes(len);
}

std::uint64_t HalfRangeWorkspaceBytes(std::uint64_t a) { return FftwWorkspaceBytes(2 * a); }

std::uint64_t SpectralPathBytes(std::uint64_t points, std::uint64_t rows) {
  if (points < 2) return 0;
  const std::uint64_t a = points - 1;
  return rows * (a * sizeof(long double) + (a / 2 + 1) * sizeof(fftwl_complex));
}

bool SpectralSums(std::size_t a, int count, const TSpectralFill& fill, Extended omega, Extended xb,
                  std::int32_t nharm, const TSpectralStore& store) {
  InitFftw();
  const std::size_t half = HalfLength(a);
  const auto rows = static_cast<std::size_t>(count);
  struct TArrays {
    TArrays(std::size_t reals, std::size_t complexes) : in(reals), out(complexes) {}
    TFftBuffer<long double> in;
    TFftBuffer<fftwl_complex> out;
  };
  const auto arrays = std::make_shared<TArrays>(a * rows, half * rows);
  long double* const in = arrays->in.get();
  fftwl_complex* const out = arrays->out.get();
  for (int k = 0; k < count; ++k) {
    long double* row = in + a * static_cast<std::size_t>(k);
    InBlocks(a, 1, [&](std::size_t begin, std::size_t end) { fill(k, begin, end, row); });
  }
  if (UsesChirp(a)) {
    EnsureWorkspace(a);
    const auto job = std::make_shared<TChirpWork>(a);
    const auto execute = [job, a, half, count, in, out] {
      for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        const long double* x = in + a * k;
        fftwl_complex* y = out + half * k;
        ChirpTransform(
            *job, false,
            [x](std::size_t n, Extended& re, Extended& im) {
              re = x[n];
              im = 0;
            },
            [y](std::size_t n, Extended re, Extended im) {
              y[n][0] = re;
              y[n][1] = im;
            });
      }
    };
    const auto keep =
        std::make_shared<std::pair<std::shared_ptr<TArrays>, std::shared_ptr<TChirpWork>>>(arrays,
                                                                                           job);
    if (ExecuteTransform(a, count, execute, keep) != 0) return false;
  } else {
    std::shared_ptr<TPlan> plan = PlanFor(TDirection::Forward, a, count, in, out);
    EnsureWorkspace(a);
    const int raised = ExecuteTransform(
        a, count, [plan, in, out] { fftwl_execute_dft_r2c(plan->p, in, out); }, arrays);
    plan.reset();
    if (raised != 0) return false;
  }

  // Row k, element n = C_n - i*S_n with C_n = sum z_j cos(2 pi n j/a) and
  // S_n = sum z_j sin(...); turned by phi_n. FFTW's threads leave no flags
  // here, so the sums are also checked to be finite.
  const std::size_t harmonics = static_cast<std::size_t>(nharm) + 1;
  return InBlocks(harmonics, 1, [&](std::size_t begin, std::size_t end) {
    bool finite = true;
    for (std::size_t n = begin; n < end; ++n) {
      const Extended phi = (static_cast<Extended>(n) * omega) * xb;
      Extended sp, cp;
      sincosl(phi, &sp, &cp);
      for (int k = 0; k < count; ++k) {
        const fftwl_complex& v = out[half * static_cast<std::size_t>(k) + n];
        const Extended c = v[0];
        const Extended s = -v[1];
        const Extended sinSum = sp * c + cp * s;
        const Extended cosSum = cp * c - sp * s;
        store(k, n, sinSum, cosSum);
        finite = finite && std::isfinite(sinSum) && std::isfinite(cosSum);
      }
    }
    if (!finite) throw EFloatError(EFloatError::Kind::Invalid);
    FpCheck();
  });
}

// The transforms read X_0 = z_0, X_a = z_a and X_j = z_j/2 for the inner
// points (REDFT00: Y_n = X_0 + (-1)^n X_a + 2 sum X_j cos(pi n j/a); RODFT00
// of the inner points: Y_(n-1) = 2 sum X_j sin(pi n j/a)), so that Y is the
// sum itself; halving is exact (but for values near the underflow).
// NOLINTNEXTLINE(readability-function-cognitive-complexity): still to be split.
bool HalfRangeSums(TTransformKind kind, std::size_t a, int count, const TSpectralFill& fill,
                   std::int32_t nharm, const TSpectralStore& store) {
  InitFftw();
  const std::size_t row = a + 1;
  const auto rows = static_cast<std::size_t>(count);
  struct TArrays {
    TArrays(std::size_t n) : in(n), out(n) {}
    TFftBuffer<long double> in;
    TFftBuffer<long double> out;
  };
  const auto arrays = std::make_shared<TArrays>(row * rows);
  long double* const in = arrays->in.get();
  long double* const out = arrays->out.get();
  for (int k = 0; k < count; ++k) {
    long double* v = in + row * static_cast<std::size_t>(k);
    InBlocks(row, 1, [&](std::size_t begin, std::size_t end) {
      fill(k, begin, end, v);
      for (std::size_t j = std::max<std::size_t>(begin, 1); j < std::min(end, a); ++j)
        v[j] = v[j] / 2.0L;
    });
  }
  const bool sine = kind == TTransformKind::Sine;
  long double* const from = sine ? in + 1 : in;
  std::shared_ptr<TPlan> plan = PlanHalfRange(kind, a, count, from, out);
  EnsureWorkspaceBytes(HalfRangeWorkspaceBytes(a));
  // A cosine or sine transform over a + 1 points costs about what a real
  // one of length 2a does.
  const int raised = ExecuteTransform(
      2 * a, count, [plan, from, out] { fftwl_execute_r2r(plan->p, from, out); }, arrays);
  plan.reset();
  if (raised != 0) return false;

  const std::size_t harmonics = static_cast<std::size_t>(nharm) + 1;
  return InBlocks(harmonics, 1, [&](std::size_t begin, std::size_t end) {
    bool finite = true;
    for (std::size_t n = begin; n < end; ++n) {
      for (int k = 0; k < count; ++k) {
        const long double* y = out + row * static_cast<std::size_t>(k);
        const Extended v = sine ? (n == 0 ? 0.0L : y[n - 1]) : y[n];
        if (sine)
          store(k, n, v, 0);
        else
          store(k, n, 0, v);
        finite = finite && std::isfinite(v);
      }
    }
    if (!finite) throw EFloatError(EFloatError::Kind::Invalid);
    FpCheck();
  });
}

bool SpectralSums(std::span<const Extended> z, Extended omega, Extended xb, std::int32_t nharm,
                  Extended* sinSums, Extended* cosSums) {
  const std::size_t a = z.size() - 1;
  return SpectralSums(
      a, 1,
      [&](int, std::size_t begin, std::size_t end, long double* v) {
        for (std::size_t j = begin; j < end; ++j) v[j] = z[j];
        if (begin == 0) v[0] += z[a];
      },
      omega, xb, nharm,
      [&](int, std::size_t n, Extended s, Extended c) {
        sinSums[n] = s;
        cosSums[n] = c;
      });
}

// Term i of the series is Im(D_i e^{2 pi i ij/a}) with D_i = c_i e^{i psi_i},
// psi_i = (i*w)*xb + p_i; the inverse real transform gives Re(G_0) +
// 2 sum Re(G_k e^{...}), so G_i = -i D_i / 2 for i >= 1 and G_0 = -i D_0.
//
// A half-range series sum_i c_i sin(pi i j/a + p_i) on the grid is, with
// c_i sin(t + p_i) = c_i sin(p_i) cos t + c_i cos(p_i) sin t, an inverse cosine
// or sine transform of those factors; the other part is the rounding of a
// phase of pi/2 or pi (about 1e-19 of c_i) and is left out.
TSpectralTerm SeriesTransformTerm(std::size_t i, Extended c, Extended p, Extended w, Extended xb,
                                  TTransformKind kind) {
  if (kind == TTransformKind::Cosine) {
    const Extended v = c * sinl(p);
    return {i == 0 ? v : v / 2, 0};
  }
  if (kind == TTransformKind::Sine) return {i == 0 ? Extended(0) : (c * cosl(p)) / 2, 0};
  const Extended psi = (static_cast<Extended>(i) * w) * xb + p;
  Extended sp, cp;
  sincosl(psi, &sp, &cp);
  const Extended scale = i == 0 ? c : c / 2;
  return {scale * sp, -scale * cp};  // Re(-i D) = Im D, Im(-i D) = -Re D
}

bool SeriesTransformTerms(std::span<const Extended> c, std::span<const Extended> p, Extended w,
                          Extended xb, std::span<TSpectralTerm> g, TTransformKind kind) {
  FpClear();
  const bool ok = InBlocks(c.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      g[i] = SeriesTransformTerm(i, c[i], p[i], w, xb, kind);
      FpBarrier(g[i]);
    }
    FpCheck();
  });
  return ok && !FlagsRaised();
}

std::size_t SpectralSeriesScratch(std::size_t a, TTransformKind kind) {
  return kind == TTransformKind::Fourier ? 2 * HalfLength(a) + a : 2 * (a + 1);
}

namespace {
// The half-range series: the transform's input in scratch[0..], its output
// from scratch[a + 1] on (a sine transform's from scratch[a + 2], with the
// two end points, zeros of every sine, set to 0 around it).
bool HalfRangeSeriesOf(TTransformKind kind, std::size_t count, const TSpectralTermOf& term,
                       std::size_t a, long double* scratch, const std::shared_ptr<void>& keep,
                       const TSpectralEmit& emit) {
  const bool sine = kind == TTransformKind::Sine;
  const std::size_t len = HalfRangeLength(kind, a);
  long double* const in = scratch;
  long double* const values = scratch + (a + 1);
  long double* const out = sine ? values + 1 : values;
  // Term i goes to X_i (cosine) or X_(i-1) (sine; term 0 is zero there).
  const std::size_t first = sine ? 1 : 0;
  const std::size_t used = count > first ? count - first : 0;
  InBlocks(len - used, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = used + begin; k < used + end; ++k) in[k] = 0;
  });
  const bool filled = InBlocks(used, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) in[k] = term(k + first).Re;
    FpCheck();
  });
  if (!filled) return false;
  std::shared_ptr<TPlan> plan = PlanHalfRange(kind, a, 1, in, out);
  EnsureWorkspaceBytes(HalfRangeWorkspaceBytes(a));
  const int raised = ExecuteTransform(
      2 * a, 1, [plan, in, out] { fftwl_execute_r2r(plan->p, in, out); }, keep);
  plan.reset();
  if (raised != 0) return false;
  if (sine) values[0] = values[a] = 0;
  const TSpectralValues v(values, a, false);
  return InBlocks(a + 1, 1, [&](std::size_t begin, std::size_t end) { emit(begin, end, v); });
}
}  // namespace

bool SpectralSeriesOf(TTransformKind kind, std::size_t count, const TSpectralTermOf& term,
                      std::size_t a, long double* scratch, const std::shared_ptr<void>& keep,
                      const TSpectralEmit& emit) {
  if (kind != TTransformKind::Fourier) {
    InitFftw();
    return HalfRangeSeriesOf(kind, count, term, a, scratch, keep, emit);
  }
  return SpectralSeriesOf(count, term, a, scratch, keep, emit);
}

bool SpectralSeriesOf(std::size_t count, const TSpectralTermOf& term, std::size_t a,
                      long double* scratch, const std::shared_ptr<void>& keep,
                      const TSpectralEmit& emit) {
  InitFftw();
  const std::size_t half = HalfLength(a);
  auto* g = reinterpret_cast<fftwl_complex*>(scratch);
  long double* out = scratch + 2 * half;
  // The transform overwrites its input: every coefficient is set each time.
  InBlocks(half - count, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = count + begin; k < count + end; ++k) g[k][0] = g[k][1] = 0;
  });
  const bool filled = InBlocks(count, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const TSpectralTerm t = term(i);
      g[i][0] = t.Re;
      g[i][1] = t.Im;
    }
    FpCheck();
  });
  if (!filled) return false;
  if (UsesChirp(a)) {
    // out_j = Re sum_(k < half) d_k e^{2 pi i jk/a} with d_k = 2 g_k but for
    // k = 0 and k = a/2, whose terms are real: the transform of conj(d).
    EnsureWorkspace(a);
    const auto job = std::make_shared<TChirpWork>(a);
    const auto execute = [job, a, g, out] {
      ChirpTransform(
          *job, true,
          [a, g](std::size_t k, Extended& re, Extended& im) {
            const Extended twice = k == 0 || 2 * k == a ? 1 : 2;
            re = twice * g[k][0];
            im = -(twice * g[k][1]);
          },
          [out](std::size_t j, Extended re, Extended) { out[j] = re; });
    };
    const auto held =
        std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<TChirpWork>>>(keep, job);
    if (ExecuteTransform(a, 1, execute, held) != 0) return false;
  } else {
    std::shared_ptr<TPlan> plan = PlanFor(TDirection::Backward, a, 1, out, g);
    EnsureWorkspace(a);
    const int raised = ExecuteTransform(
        a, 1, [plan, g, out] { fftwl_execute_dft_c2r(plan->p, g, out); }, keep);
    plan.reset();
    if (raised != 0) return false;
  }
  const TSpectralValues values(out, a);
  return InBlocks(a + 1, 1, [&](std::size_t begin, std::size_t end) { emit(begin, end, values); });
}

struct TSpectralScratch::Impl {
  std::size_t a = 0;
  TTransformKind kind = TTransformKind::Fourier;
  std::shared_ptr<TFftBuffer<long double>> buffer;
};

TSpectralScratch::TSpectralScratch() : impl_(std::make_unique<Impl>()) {}
TSpectralScratch::~TSpectralScratch() = default;

long double* TSpectralScratch::For(std::size_t a, TTransformKind kind) {
  if (impl_->a != a || impl_->kind != kind || !impl_->buffer) {
    impl_->buffer.reset();
    impl_->buffer = std::make_shared<TFftBuffer<long double>>(SpectralSeriesScratch(a, kind));
    impl_->a = a;
    impl_->kind = kind;
  }
  return impl_->buffer->get();
}

std::shared_ptr<void> TSpectralScratch::Holder() const { return impl_->buffer; }

bool SpectralSeriesOf(std::span<const TSpectralTerm> g, std::span<Extended> values,
                      TSpectralScratch& scratch, TTransformKind kind) {
  const std::size_t a = values.size() - 1;
  long double* const memory = scratch.For(a, kind);
  return SpectralSeriesOf(
      kind, g.size(), [&](std::size_t i) { return g[i]; }, a, memory, scratch.Holder(),
      [&](std::size_t begin, std::size_t end, const TSpectralValues& value) {
        bool finite = true;
        for (std::size_t j = begin; j < end; ++j) {
          values[j] = value(j);
          finite = finite && std::isfinite(values[j]);
        }
        if (!finite) throw EFloatError(EFloatError::Kind::Invalid);
      });
}

void SpectralSeries(std::span<const Extended> c, std::span<const Extended> p, Extended w,
                    Extended xb, std::span<Extended> values) {
  std::vector<TSpectralTerm> g(c.size());
  SeriesTransformTerms(c, p, w, xb, g);
  TSpectralScratch scratch;
  SpectralSeriesOf(g, values, scratch);
}

bool TransformsByChirp(std::uint64_t a) { return a >= 2 && UsesChirp(a); }

std::size_t LiveTransformPlans() {
  std::lock_guard<std::mutex> lock(g_planMutex);
  return static_cast<std::size_t>(std::count_if(g_cache.plans.begin(), g_cache.plans.end(),
                                                [](const auto& e) { return !e.second.expired(); }));
}

std::uint64_t TransformChirpsMade() { return g_chirpsMade.load(); }

std::size_t LiveTransformChirps() {
  std::lock_guard<std::mutex> lock(g_chirpMutex);
  return static_cast<std::size_t>(std::count_if(g_chirps.begin(), g_chirps.end(),
                                                [](const auto& e) { return !e.second.expired(); }));
}

TKeepTransformPlans::TKeepTransformPlans() {
  std::lock_guard<std::mutex> lock(g_planMutex);
  ++g_cache.keepers;
}

TKeepTransformPlans::~TKeepTransformPlans() {
  std::vector<std::shared_ptr<TPlan>> released;
  std::vector<std::shared_ptr<const TChirp>> releasedChirps;
  {
    std::lock_guard<std::mutex> lock(g_planMutex);
    if (--g_cache.keepers == 0) {
      released.swap(g_cache.kept);
      releasedChirps.swap(g_cache.keptChirps);
    }
  }
  // Destroyed outside the lock, which each plan takes.
}

TTransformSteps::TTransformSteps(TProgress* progress, std::uint64_t units)
    : budget_(progress && units != 0 ? std::make_shared<TBudget>(progress, units) : nullptr),
      previous_(std::exchange(t_callerSteps, budget_)) {}

TTransformSteps::~TTransformSteps() {
  t_callerSteps = std::move(previous_);
  if (budget_) budget_->Finish(std::uncaught_exceptions() == 0);
}

TTransformProgress::TTransformProgress(const TProgress* progress)
    : previous_(g_transformProgress.exchange(progress)) {}

TTransformProgress::~TTransformProgress() { g_transformProgress.store(previous_); }

std::uint64_t TransformJobsRun() { return g_transformJobs.load(); }

void CheckTransformStop() {
  if (const TProgress* progress = g_transformProgress.load()) progress->Check();
}

}  // namespace fa::dtf
