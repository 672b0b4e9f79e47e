// The journal a run writes into: the lines are collected in a compact store on
// the run's thread and handed to the journal view in one go.
#pragma once

#include <string>

#include "base/journal.h"
#include "journalstore.h"

namespace fa::window {

class TForm1;

// Emptying the journal takes effect at once; Clear and Add may be called from
// the run's worker thread, Flush is called on the window's thread.
class TMemoJournal : public base::IJournal {
 public:
  explicit TMemoJournal(TForm1& form) : form_(form) {}
  void Clear() override;
  void Add(std::string line) override { lines_.Append(line); }
  void AddRows(const base::IJournalRows& rows) override { lines_.AddRows(rows); }
  std::uint64_t HeldLineBytes() const override { return lines_.HeldLineBytes(); }
  // Puts the collected lines into the view: in place of its text after Clear,
  // else after what it holds (the user's text included). Either is one step
  // the user can undo, the clear included.
  void Flush();

 private:
  TForm1& form_;
  TJournalStore lines_;
  bool cleared_ = false;
};

}  // namespace fa::window
