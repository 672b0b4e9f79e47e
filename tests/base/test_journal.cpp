#include "base/journal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace fa::base;

namespace {

// Rows that count the lines whose text was made.
class TCountedRows : public IJournalRows {
 public:
  TCountedRows(std::size_t count, std::atomic<std::size_t>& made) : count_(count), made_(made) {}
  std::size_t Count() const override { return count_; }
  void Row(std::size_t i, std::string& line) const override {
    ++made_;
    line += "row " + std::to_string(i);
  }
  std::shared_ptr<const IJournalRows> Keep(TProgress* = nullptr) const override {
    return std::make_shared<TCountedRows>(count_, made_);
  }
  std::size_t LongestBytes() const override { return 16; }

 private:
  std::size_t count_;
  std::atomic<std::size_t>& made_;
};

}  // namespace

// A recorded journal replayed with an emptying in the range: what it empties
// is never made (the sums report's journal drops the tables written before
// it), and the journal ends as one given every entry would; a range that ends
// before the emptying shows the tables.
TEST(RecordedJournal, ReplaySkipsWhatALaterClearEmpties) {
  std::atomic<std::size_t> made{0};
  TRecordedJournal recorded;
  recorded.Add("table");
  recorded.AddRows(TCountedRows(10000, made));
  const std::size_t beforeClear = recorded.Size();
  recorded.Clear();
  recorded.Add("sums");
  recorded.AddRows(TCountedRows(3, made));

  TJournal all;
  recorded.Replay(all);
  EXPECT_EQ(all.Lines, (std::vector<std::string>{"sums", "row 0", "row 1", "row 2"}));
  EXPECT_EQ(made.load(), 3u);

  TJournal parts;
  made = 0;
  recorded.Replay(parts, 0, beforeClear);
  EXPECT_EQ(parts.Lines.size(), 10001u);
  EXPECT_EQ(made.load(), 10000u);
  recorded.Replay(parts, beforeClear, recorded.Size());
  EXPECT_EQ(parts.Lines, all.Lines);
}
