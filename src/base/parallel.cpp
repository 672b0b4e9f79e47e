#include "base/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fa::base {

namespace {
std::atomic<unsigned> g_limit{0};
// Set on the threads of a running job (the calling thread included): work
// inside a job stays on its thread rather than starting threads of its own.
thread_local bool t_inJob = false;
// Threads a job inside the running job may use (RunOnWorkers' share).
thread_local unsigned t_share = 1;
// Below this many sine/cosine evaluations (about 2 ms) a job stays on one thread.
constexpr std::uint64_t kMinParallelCost = 16384;

// The processors this process may run on: those of its affinity mask (set by
// taskset, a cpuset or the container), not all the machine has; threads past
// them only wait for one another. Asked each time: a forked child may be
// given fewer.
unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::thread::hardware_concurrency();
}
}  // namespace

void SetWorkerLimit(unsigned limit) { g_limit.store(limit); }

unsigned WorkerCount(std::uint64_t cost) {
  if (t_inJob) return cost < kMinParallelCost ? 1 : t_share;
  unsigned n = g_limit.load();
  if (n == 0) {
    n = UsableProcessors();
    if (n == 0) n = 1;
    if (cost < kMinParallelCost) n = 1;
  }
  return n;
}

void RunOnWorkers(unsigned count, const std::function<void()>& body, unsigned share) {
  if (count <= 1 && share <= 1) {
    body();
    return;
  }
  std::mutex m;
  std::exception_ptr first;
  auto guarded = [&] {
    const bool outer = t_inJob;
    const unsigned outerShare = t_share;
    t_inJob = true;
    t_share = std::max(share, 1u);
    try {
      body();
      t_inJob = outer;
      t_share = outerShare;
    } catch (...) {
      t_inJob = outer;
      t_share = outerShare;
      std::lock_guard<std::mutex> lock(m);
      if (!first) first = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(count - 1);
  for (unsigned i = 1; i < count; ++i) {
    try {
      threads.emplace_back(guarded);
    } catch (const std::system_error&) {
      break;  // the threads already running, and this one, share the rest
    }
  }
  guarded();
  for (auto& t : threads) t.join();
  if (first) std::rethrow_exception(first);
}

TFirstFailure RunIndexed(unsigned threads, std::size_t count, std::size_t block,
                         const std::function<void(std::size_t)>& item) {
  std::atomic<std::size_t> nextBlock{0};
  std::atomic<std::size_t> first{count};
  std::mutex lock;
  EFloatError::Kind kind = EFloatError::Kind::Invalid;
  RunOnWorkers(threads, [&] {
    FpClear();  // flags belong to each thread
    for (;;) {
      // Blocks are claimed in rising order, so when item i fails every earlier block is already
      // claimed, and its owner finishes it or finds a lower failure. With blocks of 100, item 250
      // failed and another thread still in 100..199, a failure at 130 becomes the result. block
      // must be at least 1, or begin would stay 0.
      const std::size_t begin = nextBlock.fetch_add(1) * block;
      if (begin >= count || begin > first.load()) return;
      const std::size_t end = std::min(count, begin + block);
      for (std::size_t i = begin; i < end; ++i) {
        try {
          item(i);
        } catch (const EFloatError& e) {
          std::lock_guard<std::mutex> g(lock);
          if (i < first.load()) {
            first.store(i);
            kind = e.kind();
          }
          return;
        }
      }
    }
  });
  // first still equals count when no item failed, and kind then means nothing.
  return {first.load(), kind};
}

namespace {

using TPieceFn = std::function<void(std::size_t, std::size_t)>;

// Every piece made and taken in turn on the calling thread.
void MakeAndTakeInTurn(std::size_t count, const TPieceFn& make, const TPieceFn& take) {
  for (std::size_t i = 0; i < count; ++i) {
    make(0, i);
    take(0, i);
  }
}

// What RunOrdered's makers and its taker share: piece i goes to slot
// i % slots; a maker waits for its slot to be taken, the taker for the piece.
class TOrderedPieces {
 public:
  TOrderedPieces(std::size_t count, std::size_t slots)
      : count_(count), slots_(slots), ready_(slots, 0) {}

  // A maker thread: takes the next piece to make until all are made or the run stops.
  void Make(const TPieceFn& make) {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock<std::mutex> lock(m_);
        changed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < taken_ + slots_; });
        if (stop_ || next_ >= count_) return;
        i = next_++;
      }
      try {
        make(i % slots_, i);
      } catch (...) {
        Fail();
        return;
      }
      std::lock_guard<std::mutex> lock(m_);
      ready_[i % slots_] = 1;
      changed_.notify_all();
    }
  }

  // The calling thread: takes the pieces in order as they are made.
  void Take(const TPieceFn& take) {
    for (std::size_t i = 0; i < count_; ++i) {
      {
        std::unique_lock<std::mutex> lock(m_);
        changed_.wait(lock, [&] { return stop_ || ready_[i % slots_] != 0; });
        if (stop_) break;
      }
      try {
        take(i % slots_, i);
      } catch (...) {
        Fail();
        break;
      }
      std::lock_guard<std::mutex> lock(m_);
      ready_[i % slots_] = 0;
      ++taken_;
      changed_.notify_all();
    }
  }

  // The first failure, if any, once every thread has ended.
  void RethrowFailure() const {
    if (first_) std::rethrow_exception(first_);
  }

 private:
  // Keeps the first exception and stops every thread.
  void Fail() {
    std::lock_guard<std::mutex> lock(m_);
    if (!first_) first_ = std::current_exception();
    stop_ = true;
    changed_.notify_all();
  }

  const std::size_t count_, slots_;
  std::mutex m_;
  std::condition_variable changed_;
  std::vector<char> ready_;  // the piece of the slot is made, not yet taken
  std::size_t next_ = 0;     // the next piece to make
  std::size_t taken_ = 0;    // pieces taken
  bool stop_ = false;
  std::exception_ptr first_;
};

}  // namespace

void RunOrdered(unsigned threads, std::size_t count, std::size_t slots,
                const std::function<void(std::size_t, std::size_t)>& make,
                const std::function<void(std::size_t, std::size_t)>& take) {
  if (threads <= 1 || count <= 1 || slots <= 1) return MakeAndTakeInTurn(count, make, take);
  TOrderedPieces pieces(count, slots);
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) {
    try {
      workers.emplace_back([&pieces, &make] { pieces.Make(make); });
    } catch (const std::system_error&) {
      break;  // the threads already running make every piece
    }
  }
  if (workers.empty()) return MakeAndTakeInTurn(count, make, take);
  pieces.Take(take);
  for (auto& t : workers) t.join();
  pieces.RethrowFailure();
}

}  // namespace fa::base
