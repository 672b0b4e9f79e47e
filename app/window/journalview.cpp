#include "journalview.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace {
// Space between the frame and the text, in pixels.
constexpr int kMargin = 4;

std::string Utf8(const QString& s) { return s.toStdString(); }
}  // namespace

TJournalView::TJournalView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  EnsureOneLine();
  UpdateScrollBars();
}

void TJournalView::EnsureOneLine() {
  if (lines_.Empty()) lines_.Append("");
}

QString TJournalView::LineText(std::size_t i) const {
  const std::string_view v = lines_.Line(i);
  return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

void TJournalView::SetLineText(std::size_t i, const QString& s) { lines_.Replace(i, Utf8(s)); }

QString TJournalView::toPlainText() const {
  std::string text;
  std::size_t size = 0;
  for (std::size_t i = 0; i < lines_.Count(); ++i) size += lines_.Line(i).size() + 1;
  text.reserve(size);
  ForEachPiece("\n", [&text](std::string_view piece) { text.append(piece); });
  return QString::fromStdString(text);
}

void TJournalView::setPlainText(const QString& text) {
  TJournalStore store;
  for (const QString& part : text.split(QLatin1Char('\n'))) store.Append(Utf8(part));
  lines_ = std::move(store);
  EnsureOneLine();
  cur_ = anchor_ = {};
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  UpdateScrollBars();
  viewport()->update();
}

void TJournalView::appendPlainText(const QString& text) {
  if (lines_.Count() == 1 && lines_.Line(0).empty()) lines_.Erase(0, 1);
  for (const QString& part : text.split(QLatin1Char('\n'))) lines_.Append(Utf8(part));
  UpdateScrollBars();
  viewport()->update();
}

void TJournalView::clear() { setPlainText(QString()); }

void TJournalView::SetLines(TJournalStore&& store) {
  lines_ = std::exchange(store, TJournalStore());
  lines_.Append("");  // the last line break
  cur_ = anchor_ = {};
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  UpdateScrollBars();
  viewport()->update();
}

void TJournalView::AppendLines(TJournalStore&& store) {
  if (store.Empty()) return;
  if (!lines_.Empty() && lines_.Line(lines_.Count() - 1).empty())
    lines_.Erase(lines_.Count() - 1, 1);
  lines_.Splice(std::move(store));
  lines_.Append("");
  cur_.line = std::min(cur_.line, lines_.Count() - 1);
  anchor_.line = std::min(anchor_.line, lines_.Count() - 1);
  UpdateScrollBars();
  viewport()->update();
}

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

int TJournalView::VisibleLines() const { return std::max(1, viewport()->height() / LineHeight()); }

int TJournalView::ColumnX(const QString& line, int col) const {
  return kMargin + QFontMetrics(font()).horizontalAdvance(line.left(col));
}

TJournalView::TPos TJournalView::PosAt(const QPoint& p) const {
  const long long row = p.y() < 0 ? -1 : p.y() / LineHeight();
  long long line = static_cast<long long>(verticalScrollBar()->value()) + row;
  line = std::clamp<long long>(line, 0, static_cast<long long>(lines_.Count()) - 1);
  const QString text = LineText(static_cast<std::size_t>(line));
  const QFontMetrics fm(font());
  const int x = p.x() + horizontalScrollBar()->value() - kMargin;
  int col = 0, left = 0;
  while (col < text.size()) {
    const int w = fm.horizontalAdvance(text.at(col));
    if (x < left + w / 2) break;
    left += w;
    ++col;
  }
  return {static_cast<std::size_t>(line), col};
}

void TJournalView::UpdateScrollBars() {
  const int visible = VisibleLines();
  const std::size_t count = lines_.Count();
  const long long maxTop = std::max<long long>(0, static_cast<long long>(count) - visible);
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<long long>(maxTop, INT32_MAX)));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  const QFontMetrics fm(font());
  const int charW = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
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
    if (x + kMargin - viewport()->width() > h->maximum())
      h->setMaximum(x + kMargin - viewport()->width());
    h->setValue(x + kMargin - viewport()->width());
  }
}

void TJournalView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
}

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
    if (a != b && i >= a.line && i <= b.line) {
      const int c0 = i == a.line ? a.col : 0;
      const int c1 = i == b.line ? b.col : static_cast<int>(text.size());
      const int x0 = ColumnX(text, c0) - hs;
      int x1 = ColumnX(text, c1) - hs;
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
  cur_ = to;
  if (!select) anchor_ = to;
  EnsureCursorVisible();
  viewport()->update();
}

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

void TJournalView::SelectAll() {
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
  copy();
  RemoveSelection();
  UpdateScrollBars();
  EnsureCursorVisible();
  viewport()->update();
}

void TJournalView::paste() {
  QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  InsertText(text);
}

// --- editing ---

void TJournalView::RemoveSelection() {
  if (!HasSelection()) return;
  const TPos a = std::min(cur_, anchor_), b = std::max(cur_, anchor_);
  const QString head = LineText(a.line).left(a.col);
  const QString tail = LineText(b.line).mid(b.col);
  SetLineText(a.line, head + tail);
  if (b.line > a.line) lines_.Erase(a.line + 1, b.line - a.line);
  cur_ = anchor_ = a;
}

void TJournalView::InsertText(const QString& text) {
  RemoveSelection();
  const QStringList parts = text.split(QLatin1Char('\n'));
  const QString line = LineText(cur_.line);
  const QString head = line.left(cur_.col), tail = line.mid(cur_.col);
  if (parts.size() == 1) {
    SetLineText(cur_.line, head + parts[0] + tail);
    cur_.col += static_cast<int>(parts[0].size());
  } else {
    SetLineText(cur_.line, head + parts.front());
    std::size_t at = cur_.line + 1;
    for (qsizetype k = 1; k + 1 < parts.size(); ++k) lines_.Insert(at++, Utf8(parts[k]));
    lines_.Insert(at, Utf8(parts.back() + tail));
    cur_ = {at, static_cast<int>(parts.back().size())};
  }
  anchor_ = cur_;
  UpdateScrollBars();
  EnsureCursorVisible();
  viewport()->update();
}

void TJournalView::keyPressEvent(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (e == QKeySequence::SelectAll) return SelectAll();
  if (e == QKeySequence::Copy) return copy();
  if (e == QKeySequence::Cut) return cut();
  if (e == QKeySequence::Paste) return paste();

  const std::size_t last = lines_.Count() - 1;
  const int len = static_cast<int>(LineText(cur_.line).size());
  TPos to = cur_;
  switch (e->key()) {
    case Qt::Key_Left:
      if (to.col > 0) {
        --to.col;
      } else if (to.line > 0) {
        --to.line;
        to.col = static_cast<int>(LineText(to.line).size());
      }
      return MoveCursor(to, shift);
    case Qt::Key_Right:
      if (to.col < len) {
        ++to.col;
      } else if (to.line < last) {
        ++to.line;
        to.col = 0;
      }
      return MoveCursor(to, shift);
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const long long step =
          e->key() == Qt::Key_Up || e->key() == Qt::Key_Down ? 1 : VisibleLines();
      const long long dir = e->key() == Qt::Key_Up || e->key() == Qt::Key_PageUp ? -1 : 1;
      const long long line = std::clamp<long long>(static_cast<long long>(to.line) + dir * step, 0,
                                                   static_cast<long long>(last));
      const QString text = LineText(static_cast<std::size_t>(line));
      to = {static_cast<std::size_t>(line), std::min(cur_.col, static_cast<int>(text.size()))};
      return MoveCursor(to, shift);
    }
    case Qt::Key_Home: to = ctrl ? TPos{} : TPos{to.line, 0}; return MoveCursor(to, shift);
    case Qt::Key_End:
      to = ctrl ? TPos{last, static_cast<int>(LineText(last).size())} : TPos{to.line, len};
      return MoveCursor(to, shift);
    case Qt::Key_Backspace:
      if (!HasSelection()) {
        if (cur_.col == 0 && cur_.line == 0) return;
        anchor_ = cur_;
        if (cur_.col > 0) {
          --cur_.col;
        } else {
          --cur_.line;
          cur_.col = static_cast<int>(LineText(cur_.line).size());
        }
      }
      return InsertText(QString());
    case Qt::Key_Delete:
      if (shift && !ctrl) return cut();
      if (!HasSelection()) {
        if (cur_.col == len && cur_.line == last) return;
        anchor_ = cur_.col < len ? TPos{cur_.line, cur_.col + 1} : TPos{cur_.line + 1, 0};
      }
      return InsertText(QString());
    case Qt::Key_Insert:
      if (ctrl) return copy();
      if (shift) return paste();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: return InsertText(QStringLiteral("\n"));
    default: break;
  }
  const QString text = e->text();
  if (!text.isEmpty() && !ctrl && text.at(0).isPrint()) return InsertText(text);
  QAbstractScrollArea::keyPressEvent(e);
}

bool TJournalView::focusNextPrevChild(bool next) {
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void TJournalView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  MoveCursor(PosAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void TJournalView::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) MoveCursor(PosAt(e->position().toPoint()), true);
}

void TJournalView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const TPos at = PosAt(e->position().toPoint());
  const QString text = LineText(at.line);
  int b = at.col, f = at.col;
  while (b > 0 && !text.at(b - 1).isSpace()) --b;
  while (f < text.size() && !text.at(f).isSpace()) ++f;
  anchor_ = {at.line, b};
  cur_ = {at.line, f};
  viewport()->update();
}

void TJournalView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  viewport()->update();
}

void TJournalView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  viewport()->update();
}
