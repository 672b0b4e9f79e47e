#include "journalstore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
// Text is kept in blocks of this size; a longer line gets a block of its own.
constexpr std::size_t kBlockBytes = std::size_t{1} << 22;
}  // namespace

void TJournalStore::Clear() {
  lines_.clear();
  lines_.shrink_to_fit();
  blocks_.clear();
  free_ = nullptr;
  room_ = 0;
  longest_ = 0;
}

TJournalStore::TSpan TJournalStore::Keep(std::string_view s) {
  if (s.size() > UINT32_MAX) throw std::length_error("journal line too long");
  if (s.empty()) return {nullptr, 0};
  if (s.size() > room_) {
    const std::size_t size = std::max(kBlockBytes, s.size());
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
    free_ = blocks_.back().get();
    room_ = size;
  }
  char* at = free_;
  std::memcpy(at, s.data(), s.size());
  free_ += s.size();
  room_ -= s.size();
  longest_ = std::max(longest_, s.size());
  return {at, static_cast<std::uint32_t>(s.size())};
}

void TJournalStore::Grow() {
  // Room for the record first, so that text is kept only when its record fits.
  if (lines_.size() == lines_.capacity()) lines_.reserve(std::max<std::size_t>(64, 2 * lines_.capacity()));
}

void TJournalStore::Append(std::string_view s) {
  Grow();
  lines_.push_back(Keep(s));
}

void TJournalStore::Insert(std::size_t i, std::string_view s) {
  Grow();
  const TSpan span = Keep(s);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), span);
}

// An edited line's old text stays in its block until the store is cleared:
// edits by hand are few.
void TJournalStore::Replace(std::size_t i, std::string_view s) { lines_[i] = Keep(s); }

void TJournalStore::Erase(std::size_t first, std::size_t count) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
               lines_.begin() + static_cast<std::ptrdiff_t>(first + count));
}

void TJournalStore::Splice(TJournalStore&& other) {
  if (lines_.empty() && blocks_.empty()) {
    *this = std::move(other);
    other.Clear();
    return;
  }
  lines_.reserve(lines_.size() + other.lines_.size());
  lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
  for (auto& b : other.blocks_) blocks_.push_back(std::move(b));
  longest_ = std::max(longest_, other.longest_);
  // The other store's partly used block now belongs here, but new text still
  // goes to this store's own free room.
  other.blocks_.clear();
  other.Clear();
}
