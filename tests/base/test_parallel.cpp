// Work spread over the cores: pieces taken in order, and journal tables made
// in blocks, whatever the number of threads.
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/journal.h"

using namespace fa::base;

namespace {

using Lines = std::vector<std::string>;

// Work inside a job stays on its thread, unless the job shares threads out:
// then a large piece may use that many (a small one still one), and the
// threads it starts keep their pieces to themselves.
TEST(RunOnWorkers, ShareIsWhatAJobInsideMayUse) {
  constexpr std::uint64_t kLarge = std::uint64_t{1} << 40;
  for (const unsigned share : {1u, 3u}) {
    SCOPED_TRACE(share);
    std::atomic<int> pieces{0}, wrong{0};
    RunOnWorkers(
        2,
        [&] {
          if (WorkerCount(kLarge) != share || WorkerCount(10) != 1) ++wrong;
          RunOnWorkers(WorkerCount(kLarge), [&] {
            ++pieces;
            if (WorkerCount(kLarge) != 1) ++wrong;
          });
          if (WorkerCount(kLarge) != share) ++wrong;
        },
        share);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(pieces.load(), 2 * static_cast<int>(share));
  }
  // Outside the job nothing is left of it.
  EXPECT_EQ(WorkerCount(kLarge), WorkerCount(kLarge + 1));
}

// A slot holds one piece at a time, so comparing it with i * i in the take step shows that no
// later piece overwrote it first. With 3 slots, 1000 pieces reuse each slot hundreds of times.
TEST(RunOrdered, PiecesAreTakenInOrderFromTheirSlots) {
  for (const unsigned threads : {1u, 2u, 4u}) {
    for (const std::size_t slots : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << slots << " slots");
      std::vector<std::size_t> storage(slots, 0);
      std::vector<std::size_t> taken;
      RunOrdered(
          threads, 1000, slots, [&](std::size_t slot, std::size_t i) { storage[slot] = i * i; },
          [&](std::size_t slot, std::size_t i) {
            EXPECT_EQ(storage[slot], i * i);
            // The list grows without a lock, which holds only while the take steps run one after
            // another.
            taken.push_back(i);
          });
      ASSERT_EQ(taken.size(), 1000u);
      for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
    }
  }
}

TEST(RunOrdered, FirstExceptionStopsTheJob) {
  for (const unsigned threads : {1u, 3u}) {
    std::size_t takenCount = 0;
    EXPECT_THROW(RunOrdered(
                     threads, 500, 4,
                     [&](std::size_t, std::size_t i) {
                       if (i == 200) throw std::runtime_error("make");
                     },
                     [&](std::size_t, std::size_t) { ++takenCount; }),
                 std::runtime_error);
    // Pieces are taken in order, so piece 200 and those after it must stay untaken. How many of
    // the 200 before it were taken depends on timing, hence an upper bound.
    EXPECT_LE(takenCount, 200u);
    EXPECT_THROW(RunOrdered(
                     threads, 500, 4, [](std::size_t, std::size_t) {},
                     [](std::size_t, std::size_t i) {
                       if (i == 7) throw std::length_error("take");
                     }),
                 std::length_error);
  }
}

TEST(AddJournalRows, LinesAndOrderAreThoseOfOneRowAtATime) {
  const auto row = [](std::size_t i, std::string& text) {
    if (i % 777 == 0) return;  // a row of nothing is an empty line
    text += "row ";
    text += std::to_string(i);
    if (i % 1000 == 0) text += "\nextra";
  };
  std::vector<std::string> expected = {"before"};
  for (std::size_t i = 0; i < 20000; ++i) {
    std::string text;
    row(i, text);
    const auto cut = text.find('\n');
    // Without a line break cut is npos and substr keeps the whole text. Row 1000 gives two lines,
    // "row 1000" and "extra"; row 0 returns early and gives one empty line.
    expected.push_back(text.substr(0, cut));
    if (cut != std::string::npos) expected.push_back(text.substr(cut + 1));
  }
  for (const unsigned limit : {1u, 0u}) {
    SetWorkerLimit(limit);
    TJournal journal;
    journal.Add("before");
    AddJournalRows(journal, 20000, row);
    EXPECT_EQ(journal.Lines, expected) << "worker limit " << limit;
  }
  // The limit outlives the journal, so it is put back to 0 for the tests that follow.
  SetWorkerLimit(0);
}

}  // namespace
