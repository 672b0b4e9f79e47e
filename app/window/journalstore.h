// The journal's lines held compactly: their text in large blocks of memory and
// one small record per line, so a journal of millions of lines costs little
// more than its characters and is filled, moved and cleared quickly. Plain
// C++: a run fills one on its worker thread and the view takes it over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/journal.h"

class TJournalStore : public IJournal {
 public:
  TJournalStore() = default;
  TJournalStore(TJournalStore&&) noexcept = default;
  TJournalStore& operator=(TJournalStore&&) noexcept = default;

  // IJournal: empties, or appends one line (UTF-8).
  void Clear() override;
  void Add(std::string line) override { Append(line); }

  std::size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  std::string_view Line(std::size_t i) const { return {lines_[i].p, lines_[i].n}; }
  // The longest line in bytes (an upper bound on its characters).
  std::size_t LongestBytes() const { return longest_; }

  void Append(std::string_view s);
  void Insert(std::size_t i, std::string_view s);
  void Replace(std::size_t i, std::string_view s);
  void Erase(std::size_t first, std::size_t count);
  // Appends every line of other (which is left empty).
  void Splice(TJournalStore&& other);

 private:
  struct TSpan {
    const char* p;
    std::uint32_t n;
  };
  TSpan Keep(std::string_view s);
  void Grow();

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t room_ = 0;
  std::vector<TSpan> lines_;
  std::size_t longest_ = 0;
};
