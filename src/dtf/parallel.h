// Spreading independent pieces of work over the processor's cores. The pieces
// are handed out one by one from a shared counter, so the result of a job never
// depends on how many threads take part.
#pragma once

#include <cstdint>
#include <functional>

// Upper bound on the threads of one job: 0 (the default) uses every core, 1 runs
// everything on the calling thread.
void SetWorkerLimit(unsigned limit);
unsigned WorkerLimit();

// Threads to use for a job of `cost` elementary operations (sines and cosines):
// 1 for small jobs, where starting threads costs more than it saves.
unsigned WorkerCount(std::uint64_t cost);

// Runs body() on `count` threads, the calling thread being one of them, and waits
// for all. Each thread must pull its pieces from a counter shared by the body.
// If a thread cannot be started the others do its share. The first exception that
// escapes a body is rethrown here after all threads have ended.
void RunOnWorkers(unsigned count, const std::function<void()>& body);
