// Spreading independent pieces of work over the processor's cores. The pieces
// are handed out one by one from a shared counter, so the result of a job never
// depends on how many threads take part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/fp.h"

namespace fa::base {

// Upper bound on the threads of one job: 0 (the default) uses every core, 1 runs
// everything on the calling thread.
void SetWorkerLimit(unsigned limit);

// Threads to use for a job of `cost` elementary operations (sines and cosines):
// 1 for small jobs, where starting threads costs more than it saves, and for
// work done inside a job running on several threads.
unsigned WorkerCount(std::uint64_t cost);

// Runs body() on `count` threads, the calling thread being one of them, and waits
// for all. Each thread must pull its pieces from a counter shared by the body.
// If a thread cannot be started the others do its share. The first exception that
// escapes a body is rethrown here after all threads have ended.
// share: threads that a job inside the body may itself use (WorkerCount
// there), so that a few large pieces at once still keep every core busy; 1,
// the default, keeps each piece on its thread.
void RunOnWorkers(unsigned count, const std::function<void()>& body, unsigned share = 1);

// The first floating-point failure of an indexed job: its index (the job's
// count when nothing failed) and its kind.
struct TFirstFailure {
  std::size_t Index = 0;
  EFloatError::Kind Kind = EFloatError::Kind::Invalid;
  bool Failed(std::size_t count) const { return Index < count; }
};

// Runs item(i) for i = 0..count-1 on `threads` threads, handing out blocks of
// `block` indices in ascending order. Each thread starts with clear flags;
// item(i) signals a failure by throwing EFloatError. Returns the lowest failing
// index: every index below it has run, indices above it may or may not have.
TFirstFailure RunIndexed(unsigned threads, std::size_t count, std::size_t block,
                         const std::function<void(std::size_t)>& item);

// Makes pieces 0..count-1 with make(slot, i) on `threads` threads and hands
// each to take(slot, i) on the calling thread in ascending order of i, as soon
// as it and every piece before it are made. Piece i is made in slot i % slots
// (0 <= slot < slots), so at most `slots` pieces are made and not yet taken;
// the caller keeps the storage of the slots. With one thread each piece is made
// and taken in turn on the calling thread, in slot 0. The first exception of
// make or take stops the job and is rethrown here once all threads have ended.
void RunOrdered(unsigned threads, std::size_t count, std::size_t slots,
                const std::function<void(std::size_t slot, std::size_t i)>& make,
                const std::function<void(std::size_t slot, std::size_t i)>& take);

}  // namespace fa::base
