/*
 * Draws and edits a journal held as UTF-8 lines in a TJournalStore, with positions counted as line
 * and UTF-16 unit. Key, mouse and menu input ends in a cursor move or in ReplaceRange, which swaps
 * whole lines in the store and hands the replaced ones to the history. Bulk changes go to the
 * store directly but record a step too, save where SetLines fills a journal just cleared. A change
 * takes the selection before touching the store, then sets the scroll bars, whose values painting
 * and hit testing use as the origin. The store must hold at least one line, since the last line is
 * found as Count() - 1.
 */
#include "journalview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace fa::window {

namespace {
// Space between the frame and the text, in pixels.
constexpr int kMargin = 4;

std::string Utf8(const QString& s) { return s.toStdString(); }
}  // namespace

// The empty line is appended first because Count() - 1 would wrap around on a store without lines.
// The viewport's background is not filled automatically, as paintEvent fills the whole of it
// itself.
TJournalView::TJournalView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  lines_.Append("");
  UpdateScrollBars();
}

// Decodes the line into a string of its own, so the result outlives the next call of lines_.Line,
// which may invalidate the view. Its size is the line's length in the units that cursor columns
// count.
QString TJournalView::LineText(std::size_t i) const {
  const std::string_view v = lines_.Line(i);
  return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

QString TJournalView::toPlainText() const {
  std::string text;
  std::size_t size = 0;
  // A first pass adds up the sizes so the text is allocated once; the + 1 stands for the line
  // break and counts one too many for the last line.
  for (std::size_t i = 0; i < lines_.Count(); ++i) size += lines_.Line(i).size() + 1;
  text.reserve(size);
  ForEachPiece("\n", [&text](std::string_view piece) { text.append(piece); });
  return QString::fromStdString(text);
}

// split returns one empty part for an empty text, so the store gets one empty line then. A text
// ending in a line break likewise gives a last empty line.
void TJournalView::setPlainText(const QString& text) {
  TJournalStore store;
  for (const QString& part : text.split(QLatin1Char('\n'))) store.Append(Utf8(part));
  ReplaceAll(std::move(store));
}

void TJournalView::appendPlainText(const QString& text) {
  std::vector<std::string> lines;
  for (const QString& part : text.split(QLatin1Char('\n'))) lines.push_back(Utf8(part));
  const TJournalSelection before = Selection();
  const bool empty = IsEmpty();  // the text takes the place of the one empty line
  const std::size_t first = empty ? 0 : lines_.Count();
  TJournalStore old = lines_.ReplaceLines(first, empty ? 1 : 0, lines);
  history_.Record(TKind::Edit, first, lines.size(), std::move(old), before, Selection());
  UpdateScrollBars();
  viewport()->update();
}

// Clearing an empty journal changes nothing and is no step.
void TJournalView::clear() {
  if (IsEmpty()) {
    // A serial the history, counting up from 0, does not reach in practice: a following SetLines
    // with AfterClear then finds no matching clear and records a step of its own.
    clearSerial_ = ~std::uint64_t{0};
    return;
  }
  setPlainText(QString());
  // Read after setPlainText, because recording the clear itself changes the serial.
  clearSerial_ = history_.Serial();
}

void TJournalView::SetLines(TJournalStore&& store, TSetLines step) {
  store.Append("");  // the last line break
  // Equal serials mean nothing was recorded, undone or redone since the clear, so its step is
  // still the newest. The lines can then go in without a step, and one undo leads from them
  // straight to the journal before the clear.
  if (step == TSetLines::AfterClear && clearSerial_ == history_.Serial() && IsEmpty()) {
    // The step of the clear now leads from the journal before it to these
    // lines.
    lines_ = std::move(store);
    cur_ = anchor_ = {};
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
    return;
  }
  ReplaceAll(std::move(store));
}

// Appends whole lines and leaves a new empty line at the end, which the next call replaces in
// turn, so no blank lines build up between batches. With 10 lines of which the last is empty,
// first is 9 and one line is replaced; otherwise first is 10 and none is. An empty store adds
// nothing and records no step.
void TJournalView::AppendLines(TJournalStore&& store) {
  if (store.Empty()) return;
  store.Append("");
  const TJournalSelection before = Selection();
  // A last empty line (the journal's last line break) gives way to the first
  // new line.
  const std::size_t first = IsLastLineEmpty() ? lines_.Count() - 1 : lines_.Count();
  // Taken before the store is moved from, since that leaves it empty.
  const std::size_t count = store.Count();
  TJournalStore old = lines_.ReplaceLines(first, lines_.Count() - first, std::move(store));
  history_.Record(TKind::Edit, first, count, std::move(old), before, Selection());
  UpdateScrollBars();
  viewport()->update();
}

void TJournalView::InsertLines(std::size_t at, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  // A place past the end means appending.
  at = std::min(at, lines_.Count());
  const TJournalSelection before = Selection();
  TJournalStore old = lines_.ReplaceLines(at, 0, lines);
  for (TPos* p : {&cur_, &anchor_})
    if (p->line >= at) p->line += lines.size();
  history_.Record(TKind::Edit, at, lines.size(), std::move(old), before, Selection());
  UpdateScrollBars();
  viewport()->update();
}

// Makes the change one Whole step that holds the old store. The selection before is read while the
// scroll bar still shows the old place; the one after is read once the bars are back at 0.
void TJournalView::ReplaceAll(TJournalStore&& store) {
  if (store.Empty()) store.Append("");
  const TJournalSelection before = Selection();
  TJournalStore old = std::exchange(lines_, std::move(store));
  cur_ = anchor_ = {};
  goalX_ = -1;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  UpdateScrollBars();
  viewport()->update();
  history_.Record(TKind::Whole, 0, lines_.Count(), std::move(old), before, Selection());
}

// Puts the cursor at the start of line i and scrolls to it. The scroll bar limits the value to its
// range, so a line on the last page ends up lower than the top. The range is updated first so that
// the limit fits the present lines.
void TJournalView::ShowLineAtTop(std::size_t i) {
  if (lines_.Count() == 0) return;
  i = std::min(i, lines_.Count() - 1);
  cur_ = anchor_ = TPos{i, 0};
  goalX_ = -1;
  UpdateScrollBars();
  verticalScrollBar()->setValue(static_cast<int>(std::min<std::size_t>(i, INT32_MAX)));
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

// --- geometry ---

int TJournalView::LineHeight() const { return std::max(1, QFontMetrics(font()).lineSpacing()); }

// Counts only lines that fit in full, but at least 1, so that a page step moves even in a very low
// viewport.
int TJournalView::VisibleLines() const { return std::max(1, viewport()->height() / LineHeight()); }

// The x of a column as if not scrolled across, margin included; callers subtract the horizontal
// scroll value to get a viewport x.
int TJournalView::ColumnX(const QString& line, int col) const {
  return kMargin + QFontMetrics(font()).horizontalAdvance(line.left(col));
}

// Finds the position nearest to a viewport point, which may lie outside the viewport during a
// drag; the line is limited to those that exist.
TJournalView::TPos TJournalView::PosAt(const QPoint& p) const {
  // Division rounds towards zero, so a point just above the viewport would give row 0. Row -1
  // instead lets a drag above the top reach the line before it and scroll up.
  const long long row = p.y() < 0 ? -1 : p.y() / LineHeight();
  long long line = static_cast<long long>(verticalScrollBar()->value()) + row;
  line = std::clamp<long long>(line, 0, static_cast<long long>(lines_.Count()) - 1);
  const QString text = LineText(static_cast<std::size_t>(line));
  const QFontMetrics fm(font());
  const int x = p.x() + horizontalScrollBar()->value() - kMargin;
  int col = 0, left = 0;
  while (col < text.size()) {
    const int w = fm.horizontalAdvance(text.at(col));
    // The middle of a character decides the side: with a first character 10 pixels wide, x = 4
    // gives column 0 and x = 5 gives column 1.
    if (x < left + w / 2) break;
    left += w;
    ++col;
  }
  return {static_cast<std::size_t>(line), col};
}

// Must run after each change of the lines or of the viewport's size. The vertical value is the
// first line in sight: 100 lines with 30 visible give a range of 0 to 70. Scroll bars hold an int,
// so larger values are cut to INT32_MAX.
void TJournalView::UpdateScrollBars() {
  const int visible = VisibleLines();
  const std::size_t count = lines_.Count();
  const long long maxTop = std::max<long long>(0, static_cast<long long>(count) - visible);
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<long long>(maxTop, INT32_MAX)));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  const QFontMetrics fm(font());
  const int charW = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
  // Estimated from the longest line's bytes times the width of a '0', which avoids measuring every
  // line. With 200 bytes, 8 pixels each and a viewport of 800, the maximum is 1600 + 8 - 800 =
  // 808.
  const long long width =
      static_cast<long long>(lines_.LongestBytes()) * charW + 2LL * kMargin - viewport()->width();
  horizontalScrollBar()->setRange(0, static_cast<int>(std::clamp<long long>(width, 0, INT32_MAX)));
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
  horizontalScrollBar()->setSingleStep(charW);
}

void TJournalView::EnsureCursorVisible() {
  QScrollBar* v = verticalScrollBar();
  const long long top = v->value();
  const int visible = VisibleLines();
  const auto line = static_cast<long long>(cur_.line);
  if (line < top) v->setValue(static_cast<int>(line));
  if (line >= top + visible) v->setValue(static_cast<int>(line - visible + 1));
  QScrollBar* h = horizontalScrollBar();
  const int x = ColumnX(LineText(cur_.line), cur_.col);
  if (x - kMargin < h->value()) h->setValue(std::max(0, x - kMargin));
  if (x + kMargin > h->value() + viewport()->width()) {
    // The range is only an estimate from the width of a '0', and wide characters can reach past
    // it. Without a higher maximum, setValue would stop short of the cursor.
    if (x + kMargin - viewport()->width() > h->maximum())
      h->setMaximum(x + kMargin - viewport()->width());
    h->setValue(x + kMargin - viewport()->width());
  }
}

// The page steps and both ranges depend on the viewport's size.
void TJournalView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
}

// Repaints everything instead of moving pixels; paintEvent reads the new place from the scroll
// bars.
void TJournalView::scrollContentsBy(int, int) { viewport()->update(); }

// --- drawing ---

void TJournalView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QPalette& pal = palette();
  p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
  p.setFont(font());
  const QFontMetrics fm(font());
  const int lh = LineHeight();
  const int hs = horizontalScrollBar()->value();
  const std::size_t first = static_cast<std::size_t>(verticalScrollBar()->value());
  // One row more than fit in full, for the line cut off at the bottom: a height of 100 with lines
  // of 16 gives 6 + 1 rows.
  const int rows = viewport()->height() / lh + 1;
  const TPos a = std::min(cur_, anchor_), b = std::max(cur_, anchor_);
  for (int r = 0; r < rows; ++r) {
    const std::size_t i = first + static_cast<std::size_t>(r);
    if (i >= lines_.Count()) break;
    const QString text = LineText(i);
    const int y = r * lh;
    const int base = y + fm.ascent();
    p.setPen(pal.color(QPalette::Text));
    p.drawText(kMargin - hs, base, text);
    // The selected part is drawn a second time over the plain line. The first selected line starts
    // at a.col and the last ends at b.col; lines between are covered whole.
    if (a != b && i >= a.line && i <= b.line) {
      const int c0 = i == a.line ? a.col : 0;
      const int c1 = i == b.line ? b.col : static_cast<int>(text.size());
      const int x0 = ColumnX(text, c0) - hs;
      int x1 = ColumnX(text, c1) - hs;
      // The extra space also makes a selected empty line visible, which would otherwise have no
      // width.
      if (i != b.line) x1 += fm.horizontalAdvance(QLatin1Char(' '));  // the line break
      p.fillRect(QRect(x0, y, x1 - x0, lh), pal.color(QPalette::Highlight));
      p.setPen(pal.color(QPalette::HighlightedText));
      p.drawText(x0, base, text.mid(c0, c1 - c0));
    }
    if (i == cur_.line && hasFocus()) {
      const int x = ColumnX(text, cur_.col) - hs;
      p.fillRect(QRect(x, y, 1, lh), pal.color(QPalette::Text));
    }
  }
}

// --- cursor and selection ---

void TJournalView::MoveCursor(TPos to, bool select) {
  history_.Seal();
  cur_ = to;
  if (!select) anchor_ = to;
  EnsureCursorVisible();
  viewport()->update();
}

// Joins the lines with '\n' whatever the platform. A selection within one line is handled apart,
// because the first and last pieces would otherwise both be taken from it.
QString TJournalView::SelectedText() const {
  if (!HasSelection()) return QString();
  const TPos a = std::min(cur_, anchor_), b = std::max(cur_, anchor_);
  if (a.line == b.line) return LineText(a.line).mid(a.col, b.col - a.col);
  QString out = LineText(a.line).mid(a.col);
  for (std::size_t i = a.line + 1; i < b.line; ++i) {
    out += QLatin1Char('\n');
    out += LineText(i);
  }
  out += QLatin1Char('\n');
  out += LineText(b.line).left(b.col);
  return out;
}

// Does not scroll to the cursor, so the lines in sight stay put although the cursor goes to the
// end of the journal.
void TJournalView::SelectAll() {
  history_.Seal();
  anchor_ = {};
  const std::size_t last = lines_.Count() - 1;
  cur_ = {last, static_cast<int>(LineText(last).size())};
  viewport()->update();
}

void TJournalView::copy() const {
  if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

void TJournalView::cut() {
  if (!HasSelection()) return;
  // Copied first, since deleting ends the selection.
  copy();
  DeleteSelection();
}

void TJournalView::DeleteSelection() {
  if (HasSelection()) InsertText(QString());
}

void TJournalView::paste() {
  QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  // Line breaks become '\n', the only one ReplaceRange splits at. The pairs go first; otherwise
  // "\r\n" would turn into two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  InsertText(text);
}

// --- editing ---

void TJournalView::InsertText(const QString& text, TKind kind) {
  ReplaceRange(std::min(cur_, anchor_), std::max(cur_, anchor_), text, kind);
}

// The lines from a's to b's are replaced by the lines of the new text, and
// the step keeps the lines they replaced (moved out of the store, not copied).
void TJournalView::ReplaceRange(TPos a, TPos b, const QString& text, TKind kind) {
  // The positions must be in order, a not after b, as the number of replaced lines is b.line -
  // a.line + 1. Replacing nothing by nothing is no step.
  if (a == b && text.isEmpty()) return;
  const TJournalSelection before = Selection();
  const QStringList parts = text.split(QLatin1Char('\n'));
  // What stays of the first and last line is copied out before the store changes. With "abcd" and
  // "efgh", a = (0, 2), b = (1, 1) and the text "X\nY", head is "ab", tail is "fgh" and the new
  // lines are "abX" and "Yfgh".
  const QString head = LineText(a.line).left(a.col);
  const QString tail = LineText(b.line).mid(b.col);
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(parts.size()));
  for (qsizetype k = 0; k < parts.size(); ++k) {
    QString line = k == 0 ? head + parts[k] : parts[k];
    if (k + 1 == parts.size()) line += tail;
    lines.push_back(Utf8(line));
  }
  TJournalStore old = lines_.ReplaceLines(a.line, b.line - a.line + 1, lines);
  // The cursor goes behind the new text, before the tail. A single part follows the head, so a.col
  // is added: "X" put in at column 2 gives 3. After a line break the last part starts at column 0.
  const int col = static_cast<int>(parts.back().size()) + (parts.size() == 1 ? a.col : 0);
  cur_ = anchor_ = TPos{a.line + lines.size() - 1, col};
  goalX_ = -1;
  Changed();
  // Recorded after Changed, so that the selection after the edit includes the scroll place it led
  // to.
  history_.Record(kind, a.line, lines.size(), std::move(old), before, Selection());
}

// The range comes first: EnsureCursorVisible can only scroll to a line within it, and the
// horizontal maximum it may raise would be set back by a later update.
void TJournalView::Changed() {
  UpdateScrollBars();
  EnsureCursorVisible();
  viewport()->update();
}

// The scroll place is part of it, so when this is called matters: before a change for the old
// view, after scrolling for the new one.
TJournalSelection TJournalView::Selection() const {
  return {{cur_.line, cur_.col},
          {anchor_.line, anchor_.col},
          static_cast<std::size_t>(verticalScrollBar()->value())};
}

// The view as it was: the same lines in sight (the cursor may be out of
// sight, as after Ctrl+A).
void TJournalView::Restore(const TJournalSelection& s) {
  // The line is limited first, then the column to that line's length, so the positions exist in
  // the journal as it is now.
  const auto clamp = [this](const TJournalCaret& c) {
    const std::size_t line = std::min(c.line, lines_.Count() - 1);
    return TPos{line, std::clamp(c.col, 0, static_cast<int>(LineText(line).size()))};
  };
  cur_ = clamp(s.cursor);
  anchor_ = clamp(s.anchor);
  goalX_ = -1;
  // The range must fit the restored lines before the value is set, or the old range could cut it.
  UpdateScrollBars();
  QScrollBar* v = verticalScrollBar();
  v->setValue(static_cast<int>(std::min<std::size_t>(s.top, INT32_MAX)));
  const auto top = static_cast<std::size_t>(v->value());
  if (cur_.line >= top && cur_.line < top + static_cast<std::size_t>(VisibleLines()))
    EnsureCursorVisible();  // across
  viewport()->update();
}

void TJournalView::undo() {
  // The history puts the old lines back into lines_ first; Restore then measures and scrolls over
  // those.
  if (history_.CanUndo()) Restore(history_.Undo(lines_));
}

void TJournalView::redo() {
  if (history_.CanRedo()) Restore(history_.Redo(lines_));
}

// --- the edit menu ---

QMenu* TJournalView::CreateContextMenu() {
  // Built anew for each use, so the enabled states are those of the moment it is made. The menu
  // belongs to the view, and the caller decides when it goes.
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("MemoReportMenu"));
  const auto add = [this, menu](const char* text, const QKeySequence& keys, bool enabled,
                                const std::function<void()>& act) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setShortcut(keys);
    a->setShortcutVisibleInContextMenu(true);
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, act);
  };
  const bool selected = HasSelection();
  const std::size_t last = lines_.Count() - 1;
  // True when the selection already runs from the first position to the end of the last line, in
  // either direction; selecting all is then disabled.
  const bool all = std::min(cur_, anchor_) == TPos{} &&
                   std::max(cur_, anchor_) == TPos{last, static_cast<int>(LineText(last).size())};
  add("Отменить", QKeySequence(Qt::CTRL | Qt::Key_Z), CanUndo(), [this] { undo(); });
  add("Повторить", QKeySequence(Qt::CTRL | Qt::Key_Y), CanRedo(), [this] { redo(); });
  menu->addSeparator();
  add("Вырезать", QKeySequence(Qt::CTRL | Qt::Key_X), selected, [this] { cut(); });
  add("Копировать", QKeySequence(Qt::CTRL | Qt::Key_C), selected, [this] { copy(); });
  add("Вставить", QKeySequence(Qt::CTRL | Qt::Key_V),
      !QGuiApplication::clipboard()->text().isEmpty(), [this] { paste(); });
  add("Удалить", QKeySequence(Qt::Key_Delete), selected, [this] { DeleteSelection(); });
  menu->addSeparator();
  add("Выделить всё", QKeySequence(Qt::CTRL | Qt::Key_A), !IsEmpty() && !all,
      [this] { SelectAll(); });
  return menu;
}

void TJournalView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = CreateContextMenu();
  // popup returns at once, so the menu must free itself on closing; otherwise each one would stay
  // until the view is destroyed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

namespace {

// The editing command a key press stands for, if any: Ctrl+Y and
// Ctrl+Shift+Z redo on every system, besides its own keys.
enum class TEditKey { None, Redo, Undo, SelectAll, Copy, Cut, Paste };

TEditKey EditKeyOf(QKeyEvent* e) {
  // The keypad flag is dropped so that it does not spoil the exact comparisons below. Being exact,
  // they keep Ctrl+Shift+Z from counting as Ctrl+Z.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if ((mods == Qt::ControlModifier && e->key() == Qt::Key_Y) ||
      (mods == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_Z) ||
      e == QKeySequence::Redo)
    return TEditKey::Redo;
  if ((mods == Qt::ControlModifier && e->key() == Qt::Key_Z) || e == QKeySequence::Undo)
    return TEditKey::Undo;
  if (e == QKeySequence::SelectAll) return TEditKey::SelectAll;
  if (e == QKeySequence::Copy) return TEditKey::Copy;
  if (e == QKeySequence::Cut) return TEditKey::Cut;
  if (e == QKeySequence::Paste) return TEditKey::Paste;
  return TEditKey::None;
}

// One character back from `to` (a line's start goes to the previous line's
// end); `to` stays at the first position.
template <class Pos, class LineLength>
void StepBack(Pos& to, const LineLength& lineLength) {
  if (to.col > 0) {
    --to.col;
  } else if (to.line > 0) {
    --to.line;
    to.col = lineLength(to.line);
  }
}

// Where the arrow, page, Home and End keys move the cursor `to` (lines 0 to
// `last`, `page` lines to a page); false for any other key.
template <class Pos, class LineLength, class Page>
bool MovedCursor(int key, bool ctrl, Pos& to, std::size_t last, const LineLength& lineLength,
                 const Page& page) {
  // Also the check for the right arrow: at the end of a line it goes to the start of the next, and
  // at the end of the last line it stays.
  const int len = lineLength(to.line);
  switch (key) {
    case Qt::Key_Left: StepBack(to, lineLength); return true;
    case Qt::Key_Right:
      if (to.col < len) {
        ++to.col;
      } else if (to.line < last) {
        ++to.line;
        to.col = 0;
      }
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // page is a function, so the page size is worked out only for the page keys.
      const long long step = key == Qt::Key_Up || key == Qt::Key_Down ? 1 : page();
      const long long dir = key == Qt::Key_Up || key == Qt::Key_PageUp ? -1 : 1;
      const long long line = std::clamp<long long>(static_cast<long long>(to.line) + dir * step, 0,
                                                   static_cast<long long>(last));
      // The column is cut to the target line: from column 40 to a line of 10 units, the cursor
      // goes to 10.
      to = {static_cast<std::size_t>(line),
            std::min(to.col, lineLength(static_cast<std::size_t>(line)))};
      return true;
    }
    case Qt::Key_Home: to = ctrl ? Pos{} : Pos{to.line, 0}; return true;
    case Qt::Key_End: to = ctrl ? Pos{last, lineLength(last)} : Pos{to.line, len}; return true;
    default: return false;
  }
}

}  // namespace

// Tries the editing commands first, then cursor moves, then deleting, and last typed text. What
// none of them takes goes to the base class.
void TJournalView::keyPressEvent(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  switch (EditKeyOf(e)) {
    case TEditKey::Redo: return redo();
    case TEditKey::Undo: return undo();
    case TEditKey::SelectAll: return SelectAll();
    case TEditKey::Copy: return copy();
    case TEditKey::Cut: return cut();
    case TEditKey::Paste: return paste();
    case TEditKey::None: break;
  }

  const std::size_t last = lines_.Count() - 1;
  const auto lineLength = [this](std::size_t i) { return static_cast<int>(LineText(i).size()); };
  const int len = lineLength(cur_.line);
  // MovedCursor leaves this unchanged for keys it does not handle, so Backspace and Delete below
  // still start from the cursor.
  TPos to = cur_;
  if (MovedCursor(e->key(), ctrl, to, last, lineLength, [this] { return VisibleLines(); }))
    return MoveCursor(to, shift);
  switch (e->key()) {
    case Qt::Key_Backspace:
      if (HasSelection()) return DeleteSelection();
      if (cur_.col == 0 && cur_.line == 0) return;
      // At column 0 this gives the end of the previous line, so the range holds just the line
      // break and deleting it joins the two lines.
      StepBack(to, lineLength);
      return ReplaceRange(to, cur_, QString(), TKind::Deleting);
    case Qt::Key_Delete:
      if (shift && !ctrl) return cut();
      if (HasSelection()) return DeleteSelection();
      if (cur_.col == len && cur_.line == last) return;
      // The mirror case: at a line's end the range runs to the start of the next line and deletes
      // the break.
      to = cur_.col < len ? TPos{cur_.line, cur_.col + 1} : TPos{cur_.line + 1, 0};
      return ReplaceRange(cur_, to, QString(), TKind::Deleting);
    case Qt::Key_Insert:
      if (ctrl) return copy();
      if (shift) return paste();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: return InsertText(QStringLiteral("\n"));
    default: break;
  }
  const QString text = e->text();
  // Control characters, such as that of Escape or Tab, are not printable and go on to the base
  // class.
  if (!text.isEmpty() && !ctrl && text.at(0).isPrint()) return InsertText(text, TKind::Typing);
  QAbstractScrollArea::keyPressEvent(e);
}

bool TJournalView::focusNextPrevChild(bool next) {
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void TJournalView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  // With Shift the anchor stays, so the click extends the selection.
  MoveCursor(PosAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void TJournalView::mouseMoveEvent(QMouseEvent* e) {
  // A move event has no button of its own, so the buttons held are tested. The anchor stays where
  // the press put it.
  if (e->buttons() & Qt::LeftButton) MoveCursor(PosAt(e->position().toPoint()), true);
}

// Selects the run of characters without spaces around the click: in "run 12:30 ok", column 6 gives
// 4 to 9, which is "12:30". Between two spaces the selection is empty.
void TJournalView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const TPos at = PosAt(e->position().toPoint());
  const QString text = LineText(at.line);
  int b = at.col, f = at.col;
  while (b > 0 && !text.at(b - 1).isSpace()) --b;
  while (f < text.size() && !text.at(f).isSpace()) ++f;
  history_.Seal();
  anchor_ = {at.line, b};
  cur_ = {at.line, f};
  viewport()->update();
}

// Repaints because the cursor is drawn only while the view has the focus; losing it repaints for
// the same reason.
void TJournalView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  viewport()->update();
}

void TJournalView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  viewport()->update();
}

}  // namespace fa::window
