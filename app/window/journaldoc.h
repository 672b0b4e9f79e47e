// The journal in the memo: documents built off the user-interface thread and
// the journal a run writes into.
#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "base/journal.h"

class QTextDocument;
class QThread;
class TForm1;

// The memo's text: the lines joined, each with its line break.
QString JournalString(const std::vector<std::string>& lines);

// A document for the memo holding the lines, laid out for a plain-text view.
// Built on any thread.
std::unique_ptr<QTextDocument> JournalDocument(const std::vector<std::string>& lines,
                                               const QFont& font);

// Collects the lines a run writes and puts them into the memo in one go;
// emptying the journal takes effect at once. Clear, Add and Prepare may be
// called from the run's worker thread; Flush is called on the window's thread.
class TMemoJournal : public IJournal {
 public:
  explicit TMemoJournal(TForm1& form);
  ~TMemoJournal() override;
  void Clear() override;
  void Add(std::string line) override;
  // Builds the document of the new journal for the window's thread. When that
  // fails (memory), Flush puts the lines in itself.
  void Prepare(QThread* target) noexcept;
  void Flush();

 private:
  TForm1& form_;
  const QFont font_;
  std::vector<std::string> lines_;
  std::unique_ptr<QTextDocument> prepared_;
  bool cleared_ = false;
};
