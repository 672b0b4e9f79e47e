// The operations journal on screen: a multi-line text view that shows and
// scrolls any number of lines at once. Only the lines in sight are turned into
// text to draw; the lines themselves stay in a compact store. The user can
// move the cursor, select with the mouse or the keyboard, copy, cut, paste and
// type, as in a memo, and take any of it back: every change, a run's lines
// and clearing included, can be undone (Ctrl+Z) and redone (Ctrl+Y,
// Ctrl+Shift+Z), many steps deep (TJournalHistory), and the right mouse
// button opens the edit menu.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <string>
#include <vector>

#include "journalstore.h"

class QMenu;

namespace fa::window {

class TJournalView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TJournalView(QWidget* parent = nullptr);

  // The text as a memo gives it: the lines joined by '\n'. A journal the
  // system wrote ends with a line break, i.e. with an empty last line.
  QString toPlainText() const;
  // Each of these is a step that can be undone.
  void setPlainText(const QString& text);
  // A new line at the end (the first line when the view is empty).
  void appendPlainText(const QString& text);
  void clear();

  // How SetLines fills the journal: as a step of its own, or as the end of
  // the step of the clear() just before it (a run that clears the journal
  // and then writes it is one step; anything done in between makes it two).
  enum class TSetLines { NewStep, AfterClear };
  // Replaces the journal with the lines of store, each ending with a line
  // break; the view takes the store over (no copy of the text).
  void SetLines(TJournalStore&& store, TSetLines step = TSetLines::NewStep);
  // Appends lines after what the view holds (the user's text included), each
  // ending with a line break.
  void AppendLines(TJournalStore&& store);
  // Puts lines in before line `at` (at most LineCount(); the text the cursor
  // and the selection stand on stays under them), as one step.
  void InsertLines(std::size_t at, const std::vector<std::string>& lines);
  // Changes with every step recorded, undone or redone: equal revisions mean
  // the same text (a run's lines joining the step of its clear are no change
  // of their own).
  std::uint64_t Revision() const { return history_.Serial(); }

  // The text with every line break written as sep, piece by piece, to sink.
  template <class Sink>
  void ForEachPiece(std::string_view sep, Sink&& sink) const {
    lines_.ForEachPiece(sep, std::forward<Sink>(sink));
  }

  std::size_t LineCount() const { return lines_.Count(); }
  // Puts the cursor at the start of line i (no selection) and scrolls so that
  // the line is the top one in sight (as far as the end of the text allows).
  void ShowLineAtTop(std::size_t i);
  // No text at all: one empty line (or none).
  bool IsLastLineEmpty() const {
    return lines_.Count() > 0 && lines_.Line(lines_.Count() - 1).empty();
  }
  bool IsEmpty() const {
    return lines_.Count() == 0 || (lines_.Count() == 1 && lines_.Line(0).empty());
  }
  // Cursor position: line and character (UTF-16 unit) within it.
  std::size_t CursorLine() const { return cur_.line; }
  int CursorColumn() const { return cur_.col; }
  bool HasSelection() const { return cur_ != anchor_; }
  QString SelectedText() const;
  void SelectAll();
  void copy() const;
  void cut();
  void paste();
  // Removes the selected text (without the clipboard).
  void DeleteSelection();
  void undo();
  void redo();
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  // The edit menu of the right mouse button, each item enabled when it can
  // act; the caller owns it.
  QMenu* CreateContextMenu();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  bool focusNextPrevChild(bool next) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  struct TPos {
    std::size_t line = 0;
    int col = 0;
    friend bool operator==(const TPos&, const TPos&) = default;
    friend bool operator<(const TPos& a, const TPos& b) {
      return a.line < b.line || (a.line == b.line && a.col < b.col);
    }
  };

  using TKind = TJournalHistory::TKind;

  QString LineText(std::size_t i) const;
  int LineHeight() const;
  int VisibleLines() const;
  int ColumnX(const QString& line, int col) const;
  TPos PosAt(const QPoint& p) const;
  void MoveCursor(TPos to, bool select);
  void EnsureCursorVisible();
  void UpdateScrollBars();
  // Puts text in place of the selection (a step of the given kind).
  void InsertText(const QString& text, TKind kind = TKind::Edit);
  // Puts text in place of the text from a to b (a <= b) and leaves the cursor
  // after it; the change is recorded as a step of the given kind.
  void ReplaceRange(TPos a, TPos b, const QString& text, TKind kind);
  // Makes store the journal (at least one line), as a step of its own.
  void ReplaceAll(TJournalStore&& store);
  TJournalSelection Selection() const;
  // Puts the cursor and the selection where a step left them.
  void Restore(const TJournalSelection& s);
  // Redraws after the lines changed, the cursor in sight.
  void Changed();

  TJournalStore lines_;
  TJournalHistory history_;
  // The history's serial right after clear() recorded its step (a run's
  // lines may join that step), or none.
  std::uint64_t clearSerial_ = ~std::uint64_t{0};
  TPos cur_, anchor_;
  int goalX_ = -1;  // column kept while moving up and down
};

}  // namespace fa::window
