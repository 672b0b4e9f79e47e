// The operations journal on screen: a multi-line text view that shows and
// scrolls any number of lines at once. Only the lines in sight are turned into
// text to draw; the lines themselves stay in a compact store. The user can
// move the cursor, select with the mouse or the keyboard, copy, cut, paste and
// type, as in a memo.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <string>

#include "journalstore.h"

class TJournalView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TJournalView(QWidget* parent = nullptr);

  // The text as a memo gives it: the lines joined by '\n'. A journal the
  // system wrote ends with a line break, i.e. with an empty last line.
  QString toPlainText() const;
  void setPlainText(const QString& text);
  // A new line at the end (the first line when the view is empty).
  void appendPlainText(const QString& text);
  void clear();

  // Replaces the journal with the lines of store, each ending with a line
  // break; the view takes the store over (no copy of the text).
  void SetLines(TJournalStore&& store);
  // Appends lines after what the view holds (the user's text included), each
  // ending with a line break.
  void AppendLines(TJournalStore&& store);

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

 private:
  struct TPos {
    std::size_t line = 0;
    int col = 0;
    friend bool operator==(const TPos&, const TPos&) = default;
    friend bool operator<(const TPos& a, const TPos& b) {
      return a.line < b.line || (a.line == b.line && a.col < b.col);
    }
  };

  QString LineText(std::size_t i) const;
  void SetLineText(std::size_t i, const QString& s);
  int LineHeight() const;
  int VisibleLines() const;
  int ColumnX(const QString& line, int col) const;
  TPos PosAt(const QPoint& p) const;
  void MoveCursor(TPos to, bool select);
  void EnsureCursorVisible();
  void UpdateScrollBars();
  void RemoveSelection();
  void InsertText(const QString& text);
  void EnsureOneLine();

  TJournalStore lines_;
  TPos cur_, anchor_;
  int goalX_ = -1;  // column kept while moving up and down
};
