#include "journaldoc.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include "uithread.h"
#include "unit1.h"

// The memo's text: the lines joined, each with its line break.
QString JournalString(const std::vector<std::string>& lines) {
  std::string text;
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  text.reserve(size);
  for (const auto& l : lines) {
    text += l;
    text.push_back('\n');
  }
  return QString::fromStdString(text);
}

// A document for the memo holding the lines, laid out for a plain-text view.
// Built on any thread: a journal of hundreds of thousands of lines takes
// seconds to build, and the memo then only has to show it.
std::unique_ptr<QTextDocument> JournalDocument(const std::vector<std::string>& lines,
                                               const QFont& font) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setUndoRedoEnabled(false);  // nothing to undo in a fresh journal
  doc->setDocumentLayout(new QPlainTextDocumentLayout(doc.get()));
  doc->setDefaultFont(font);
  doc->setPlainText(JournalString(lines));
  // Each line's layout object, made here rather than when the memo takes
  // the document.
  for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) b.layout();
  return doc;
}

// Collects the lines a run writes and puts them into the memo in one go;
// emptying the journal takes effect at once. Clear, Add and Prepare may be
// called from the run's worker thread; Flush is called on the window's thread.
TMemoJournal::TMemoJournal(TForm1& form) : form_(form), font_(form.MemoReport->font()) {}

TMemoJournal::~TMemoJournal() = default;

void TMemoJournal::Clear() {
  lines_.clear();
  cleared_ = true;
  OnUiThread([this] { form_.SetJournalLines({}); });
}

void TMemoJournal::Add(std::string line) { lines_.push_back(std::move(line)); }

void TMemoJournal::Prepare(QThread* target) noexcept {
  if (!cleared_ || lines_.empty()) return;
  try {
    auto doc = JournalDocument(lines_, font_);
    doc->moveToThread(target);
    prepared_ = std::move(doc);
    std::vector<std::string>().swap(lines_);
  } catch (...) {
    prepared_.reset();
  }
}

void TMemoJournal::Flush() {
  if (prepared_) {
    form_.SetJournalDocument(std::move(prepared_));
    return;
  }
  if (lines_.empty()) return;
  std::vector<std::string> lines = std::move(lines_);
  lines_.clear();
  if (cleared_) {
    form_.SetJournalLines(lines);
    return;
  }
  // Appending to what the memo holds (the user's text included).
  std::string text = form_.MemoReport->toPlainText().toStdString();
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
  for (const auto& l : lines) {
    text += l;
    text.push_back('\n');
  }
  form_.MemoReport->setPlainText(QString::fromStdString(text));
}

std::string TForm1::JournalText() const {
  // The raw text keeps every character (no-break spaces too); paragraph and
  // line separators become CR LF.
  QString raw = MemoReport->document()->toRawText();
  QString out;
  out.reserve(raw.size() + raw.size() / 32 + 2);
  for (QChar c : raw) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\n')) {
      out += QStringLiteral("\r\n");
    } else {
      out += c;
    }
  }
  return out.toStdString();
}

void TForm1::SetJournalLines(const std::vector<std::string>& lines) {
  // Every line the system writes ends with a line break.
  MemoReport->setPlainText(JournalString(lines));
}

void TForm1::SetJournalDocument(std::unique_ptr<QTextDocument> doc) {
  // A journal installed by an earlier run is freed here; the memo's own first
  // document is freed by the memo when it is replaced.
  QTextDocument* previous = MemoReport->document();
  std::unique_ptr<QTextDocument> earlier(previous->parent() == MemoReport ? previous : nullptr);
  doc->setParent(MemoReport);
  MemoReport->setDocument(doc.release());
  MemoReport->document()->setUndoRedoEnabled(true);
  MemoReport->moveCursor(QTextCursor::Start);
}
