/*
 * Draws curves with grid, axes and labels into a bitmap, and lets the user drag a marker line to
 * read single points. Plotting takes a window from the points' bounds, clears the field, draws the
 * grid and then joins the mapped points. A scale of 0 means that no window is set, and the
 * plotting code tests for it. Lines and marker share one pen, which is saved and restored around
 * marker work. The marker is part of the bitmap and is erased by drawing it again, so it must go
 * before the field is filled or a curve is added.
 */
#include "graph/graphxy.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

#include "numtext/numtext.h"
#include "base/dialogs.h"
#include "graph/imagefile.h"
#include "graph/raster.h"
#include "graph/scales.h"
#include "graph/texts.h"

namespace fa::graph {

using namespace fa::base;
using namespace fa::numtext;

namespace {

// Coordinates beyond this are limited before scaling (nearest extended to 1E4000).
constexpr Extended kLimit = 1E4000L;

TColor FromQColor(const QColor& c) {
  return TColor{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                static_cast<std::uint8_t>(c.blue())};
}
QColor ToQColor(TColor c) { return QColor(c.R, c.G, c.B); }

// The system window colour and window-text colour.
TColor WindowColor() { return FromQColor(QApplication::palette().color(QPalette::Base)); }
TColor WindowTextColor() { return FromQColor(QApplication::palette().color(QPalette::Text)); }

// The drawing field's font: 8-point "MS Sans Serif" (or the platform's
// substitute), drawn without antialiasing so its pixels are plain colours.
QFont FieldFont() {
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPointSize(8);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

// Rounds down instead of towards zero, so a position of -0.5, just left of the field, gives column
// -1 and not column 0.
int MouseColumn(const QMouseEvent* e) { return static_cast<int>(std::floor(e->position().x())); }

}  // namespace

// ---------------------------------------------------------------------------
// The drawing field.

TGraphField::TGraphField(QWidget* parent, int width, int height)
    : QWidget(parent), bitmap_(width, height, QImage::Format_RGB32) {
  // A new QImage of a given size has undefined pixels until it is filled.
  bitmap_.fill(Qt::white);
  // paintEvent covers the whole widget with the bitmap, so Qt need not erase the background first.
  // This relies on the widget having the size of the bitmap, as CreateControls arranges.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Nothing is drawn here but a copy of the bitmap, so a repaint costs the same however many curves
// the field holds.
void TGraphField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, bitmap_);
}

void TGraphField::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(MouseColumn(e));
}
void TGraphField::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(MouseColumn(e));
}
void TGraphField::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(MouseColumn(e));
}

// ---------------------------------------------------------------------------
// Construction and look.

TGraphXY::TGraphXY(QWidget* host, IDialogs& dialogs) : Boxes(dialogs) {
  Host = host;
  // The controls come first because FillField below needs the field they include. Ready is set
  // last, and the mouse handlers do nothing until then.
  CreateControls(host);
  InspectEnabled = true;
  MarkerShown = false;
  ButtonDown = false;
  MarkerColor = TColor{255, 127, 0};
  MarkerPenSet = false;
  // Zero scales make the first Plot choose a window from its points.
  XScale = 0;
  YScale = 0;
  BackColor = WindowColor();
  AxisColor = TColor{0, 0, 0};
  XFormat = "%-0.2f";
  YFormat = "%-0.2f";
  XDivisions = 10;
  YDivisions = 10;
  GridColor = TColor{128, 128, 128};
  FontName = "MS Sans Serif";
  FontSize = 8;
  SavedPenColor = PenColor;
  if (HasField()) FillField();
  Ready = true;
}

TGraphXY::~TGraphXY() { FreeControls(); }

// The object must have been created with new, and the caller must not touch it afterwards.
void TGraphXY::Release() { delete this; }

// Without a panel, or with one too small, no control is made and the graph stays inert: the
// drawing methods test Image and return. The smallest accepted panel, 63 by 67, leaves a field of
// 43 by 23 pixels.
void TGraphXY::CreateControls(QWidget* panel) {
  if (!panel) return;
  const int w = panel->width(), h = panel->height();
  if (w < 63 || h < 67) return;

  auto* bevel = new QFrame(panel);
  bevel->setObjectName(QStringLiteral("BevelWImgXY"));
  bevel->setFrameShape(QFrame::Box);
  // The frame surrounds the field with a margin of 4 pixels on each side. A panel of 200 by 200
  // gets a frame of 188 by 164 at (6, 30) and a field of 180 by 156 at (10, 34).
  bevel->setGeometry(6, 30, w - 12, h - 36);
  bevel->show();
  Bevel = bevel;

  auto* field = new TGraphField(panel, w - 20, h - 44);
  field->setObjectName(QStringLiteral("WImgXY"));
  field->setGeometry(10, 34, w - 20, h - 44);
  field->setEnabled(true);
  // The callbacks capture this, so the field must not outlive the graph; the destructor deletes it
  // through FreeControls.
  field->OnMouseDown = [this](int x) { ImageMouseDown(x); };
  field->OnMouseMove = [this](int x) { ImageMouseMove(x); };
  field->OnMouseUp = [this](int x) { ImageMouseUp(x); };
  field->show();
  Image = field;

  auto* swatch = new QLabel(panel);
  swatch->setObjectName(QStringLiteral("StTxtWImgXY"));
  swatch->setGeometry(6, 7, 12, 12);
  swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  swatch->setLineWidth(1);
  swatch->setText(QString());
  swatch->setAutoFillBackground(true);
  swatch->show();
  Swatch = swatch;

  auto* label = new QLabel(panel);
  label->setObjectName(QStringLiteral("LabelWImgXY"));
  label->move(22, 6);
  label->setText(QString::fromUtf8(Text(TGraphText::DefaultCaption)));
  label->adjustSize();
  label->show();
  TitleLabel = label;
}

void TGraphXY::FreeControls() {
  // The parent is looked up before the deletions because Image cannot be asked afterwards. Without
  // a field the host stands in.
  QWidget* parent = Image ? Image->parentWidget() : Host.data();
  delete Swatch.data();
  delete TitleLabel.data();
  delete Bevel.data();
  delete Image.data();
  if (parent) parent->update();
}

int TGraphXY::FieldW() const { return Image ? Image->Bitmap().width() : 0; }
int TGraphXY::FieldH() const { return Image ? Image->Bitmap().height() : 0; }

QImage TGraphXY::FieldImage() const { return Image ? Image->Bitmap() : QImage(); }

std::string TGraphXY::TitleCaption() const {
  return TitleLabel ? TitleLabel->text().toStdString() : std::string();
}

// Lines and labels change only the bitmap. This asks Qt for a later repaint, so whoever draws has
// to call it once the drawing is done.
void TGraphXY::Changed() {
  if (Image) Image->update();
}

void TGraphXY::FillField() {
  // The marker must go before the fill. Erasing it means drawing it a second time, and on a
  // freshly filled field that would leave a new line instead.
  HideMarker();
  if (!Image) return;
  Image->Bitmap().fill(ToQColor(BackColor));
  Changed();
}

void TGraphXY::Clear() {
  if (!Image) return;
  // Forgets the window as well as the picture, so the next Plot scales itself anew instead of
  // using the previous curve's range.
  XMin = XMax = YMin = YMax = 0;
  XLow = XHigh = YLow = YHigh = 0;
  XRange = YRange = 0;
  XScale = YScale = 0;
  FillField();
}

void TGraphXY::SetTitle(const std::string& text) {
  // Kept even when there is no label: messages quote it, and the marker code builds the caption
  // from it and returns to it.
  Title = text;
  if (!TitleLabel) return;
  // The font is set before adjustSize, which measures the text with it.
  TitleLabel->setFont(QFont(QString::fromStdString(FontName), FontSize));
  TitleLabel->setText(QString::fromStdString(Title));
  TitleLabel->adjustSize();
}

void TGraphXY::SetYFormat(const std::string& format) {
  YFormat = format;
  // Redraw wipes the curves along with the old labels, so they have to be plotted again after a
  // change of format.
  Redraw();
}

// ---------------------------------------------------------------------------
// Pen and lines on the field.

void TGraphXY::MoveTo(std::int64_t x, std::int64_t y) {
  PenX = x;
  PenY = y;
}

// The pen position moves even without a field, so the sequence of MoveTo and LineTo calls keeps
// its meaning. Coordinates are 64-bit because a point may map far outside the field.
void TGraphXY::LineTo(std::int64_t x, std::int64_t y) {
  if (Image)
    graph::RasterLine(Image->Bitmap(), PenX, PenY, x, y, PenColor,
                      PenMode == TPenMode::NotXor ? graph::TRop::NotXor : graph::TRop::Copy);
  PenX = x;
  PenY = y;
}

// ---------------------------------------------------------------------------
// Scales and axes.

bool TGraphXY::XToPixel(Extended x, std::int64_t& col) const {
  return graph::ValueToColumn(x, XLow, XScale, col);
}

bool TGraphXY::YToPixel(Extended y, std::int64_t& row) const {
  return graph::ValueToRow(y, YLow, YScale, FieldH(), row);
}

void TGraphXY::CalcScales() {
  CalcXScale();
  CalcYScale();
}

void TGraphXY::CalcXScale() {
  // Stays 0 when the test below fails, which is how DrawXGrid learns that there is no range. XLow
  // and XHigh then keep their former values.
  XRange = 0;
  if (XMin < XMax && std::fabs(XMax - XMin) > 1e-100L) {
    XLow = XMin;
    XHigh = XMax;
    XRange = std::fabs(XHigh - XLow);
    graph::AxisPosition(XLow, XHigh, XAxis);
  }
  if (XRange > 0) {
    // One less than the width, so that XHigh falls on the last column: a field 101 pixels wide and
    // a range of 10 give a scale of 10, and XHigh lies at column 100.
    XScale = static_cast<Extended>(FieldW() - 1) / XRange;
  } else {
    XScale = 0;
    Boxes.Raise(MakeMessage(MsgKind::Error, TGraphText::BadXRange));
  }
}

// Uses the bounds as they are when they differ by at least 1e-100. A flat curve has no range of
// its own, so the branches below make up a window that includes zero and keeps the curve visible.
void TGraphXY::CalcYScale() {
  const Extended d = std::fabs(YMax - YMin);
  if (d >= 1e-100L) {
    YLow = YMin;
    YHigh = YMax;
    YRange = std::fabs(YHigh - YLow);
    YScale = static_cast<Extended>(FieldH() - 1) / YRange;
    graph::AxisPosition(YLow, YHigh, YAxis);
    return;
  }
  // Flat at zero: the window becomes -1e-99 to 1e-99, which puts the curve at mid-height. YMin and
  // YMax are overwritten too, and the labels change to exponent form because fixed decimals would
  // show values this small as zero.
  if (std::fabs(YMax) < 1e-100L && std::fabs(YMin) < 1e-100L) {
    YMax = 1e-99L;
    YMin = -1e-99L;
    YLow = YMin;
    YHigh = YMax;
    YRange = std::fabs(YHigh - YLow);
    YAxis = 0;
    YFormat = "%2.1e";
  } else if (YMax > 0) {
    // Flat above zero: with YMax = 5 the window is 0 to 5.5, so the curve runs at 10/11 of the
    // height, clear of the upper edge.
    YLow = 0;
    YHigh = 1.1L * YMax;
    YRange = std::fabs(YHigh);
    YAxis = 0;
  } else {
    // Mirror image for a curve below zero: YMin = -5 gives the window -5.5 to 0.
    YLow = 1.1L * YMin;
    YHigh = 0;
    YRange = std::fabs(YLow);
    YAxis = 0;
  }
  // Asked as "greater than zero" so that a NaN range, for which any comparison is false, also ends
  // with scale 0.
  if (YRange > 0) {
    YScale = static_cast<Extended>(FieldH() - 1) / YRange;
  } else {
    YScale = 0;
    Boxes.Raise(MakeMessage(MsgKind::Plain, TGraphText::NoYScale));
  }
}

// Restores an empty field with grid and axes. Curves are not drawn again, so callers add them
// afterwards; without both scales only the background is filled.
void TGraphXY::Redraw() {
  FillField();
  if (XScale > 0 && YScale > 0) DrawGrid();
}

void TGraphXY::DrawGrid() {
  DrawXGrid();
  DrawYGrid();
}

void TGraphXY::DrawXGrid() {
  if (XRange <= 0) {
    Boxes.Raise(MakeMessage(MsgKind::Plain, TGraphText::ZeroXRange));
    return;
  }
  for (Extended x : graph::GridPositions(XAxis, XRange, XDivisions, XLow, XHigh))
    DrawVLine(GridColor, FormatFloat(XFormat, x), x);
  // The axis is drawn after the grid, so it lies on top of the label cells that cross it. The
  // empty text leaves out tick and label.
  DrawVLine(AxisColor, std::string(), XAxis);
}

void TGraphXY::DrawYGrid() {
  if (YRange <= 0) {
    Boxes.Raise(MakeMessage(MsgKind::Plain, TGraphText::ZeroYRange));
    return;
  }
  for (Extended y : graph::GridPositions(YAxis, YRange, YDivisions, YLow, YHigh))
    DrawHLine(GridColor, FormatFloat(YFormat, y), y);
  // The Y grid follows the X grid, so its lines and label cells cover those of the X grid where
  // they meet.
  DrawHLine(AxisColor, std::string(), YAxis);
}

// Draws a line over the full height and, when text is given, a tick and a label where it crosses
// the horizontal axis. PenColor is put back on each way out, because the caller's pen must survive
// the grid.
void TGraphXY::DrawVLine(TColor color, const std::string& text, Extended x) {
  const int h = FieldH();
  const TColor remembered = PenColor;
  PenColor = color;
  std::int64_t c = 0;
  if (!XToPixel(x, c)) {  // the grid lies inside the window; kept safe anyway
    PenColor = remembered;
    return;
  }
  MoveTo(c, 0);
  // h is one past the last row, so the line reaches the lower edge.
  LineTo(c, h);
  PenColor = remembered;
  if (!text.empty()) {
    std::int64_t r = 0;
    if (YToPixel(YAxis, r)) {
      PenColor = WindowTextColor();
      MoveTo(c, r - 3);
      LineTo(c, r + 3);
      const int th = QFontMetrics(FieldFont()).height();
      // The label goes below the axis unless it would run off the field. With h = 200, th = 13 and
      // the axis at row 199, 199 + 13 + 4 exceeds 200 and the label starts at row 182, above the
      // axis.
      if (r + th + 4 > h)
        r = r - th - 4;
      else
        r = r + 4;
      DrawLabel(c, r, text, TColor{0, 0, 0});
    }
  }
  PenColor = remembered;
}

// Counterpart of DrawVLine for a value of Y: the tick and the label stand where the line crosses
// the vertical axis.
void TGraphXY::DrawHLine(TColor color, const std::string& text, Extended y) {
  const int w = FieldW();
  const TColor remembered = PenColor;
  PenColor = color;
  std::int64_t r = 0;
  if (!YToPixel(y, r)) {
    PenColor = remembered;
    return;
  }
  MoveTo(0, r);
  LineTo(w, r);
  if (!text.empty()) {
    std::int64_t c = 0;
    if (XToPixel(XAxis, c)) {
      PenColor = WindowTextColor();
      MoveTo(c - 3, r);
      LineTo(c + 3, r);
      const int tw = QFontMetrics(FieldFont()).horizontalAdvance(QString::fromStdString(text));
      // The label goes right of the axis, or left of it when it would pass the right edge. With w
      // = 300 and tw = 30 an axis at column 0 puts it at column 8, one at column 290 at column
      // 252.
      if (c + tw + 8 > w)
        c = c - tw - 8;
      else
        c = c + 8;
      DrawLabel(c, r, text, TColor{0, 0, 0});
    }
  }
  PenColor = remembered;
}

void TGraphXY::DrawLabel(std::int64_t left, std::int64_t top, const std::string& text,
                         TColor color) {
  if (text.empty() || !Image) return;
  const QFont font = FieldFont();
  const QFontMetrics fm(font);
  const QString s = QString::fromStdString(text);
  const int tw = fm.horizontalAdvance(s), th = fm.height();
  // A label that would pass the right or lower edge is left out whole. One that sticks out at the
  // left or top is still drawn, and the painter clips it.
  if (!(left + tw + 2 <= FieldW() && top + th + 2 <= FieldH())) return;
  if (left + 2 < -tw || top + 2 < -th) return;  // wholly off the field
  // The tests above bound left and top on both sides, so the 64-bit values fit an int here.
  const int x = static_cast<int>(left) + 2, y = static_cast<int>(top) + 2;
  QPainter p(&Image->Bitmap());
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setFont(font);
  // Text cells are opaque, in the background colour, as a canvas text-out.
  p.fillRect(x, y, tw, th, ToQColor(BackColor));
  p.setPen(ToQColor(color));
  // drawText takes the baseline, so the ascent is added to put the top of the text at y.
  p.drawText(QPoint(x, y + fm.ascent()), s);
}

// ---------------------------------------------------------------------------
// Curves.

void TGraphXY::Plot(TGraphArr points, TColor color) {
  // The first curve sets the window, and later ones are drawn into that same window until Clear
  // resets the scales. Points is by then the curve drawn last, the one that inspection reads.
  if (!Image) return;
  if (points.empty()) {
    Boxes.Raise(MakeMessage(MsgKind::Plain, TGraphText::NoArray));
    return;
  }
  // AutoScale leaves a scale at 0 when it fails, so the test that follows serves both as a check
  // of its result and of an existing window.
  if (XScale <= 0 || YScale <= 0) AutoScale(points);
  if (XScale > 0 && YScale > 0)
    AddPlot(points, color);
  else
    Boxes.Raise(MakeMessage(MsgKind::Plain, TGraphText::ZeroScale));
}

// Unlike Plot, this computes a new window on each call, one that holds all the curves, and so
// wipes what was drawn before.
void TGraphXY::PlotCurves(const std::vector<std::pair<TGraphArr, TColor>>& curves) {
  if (!Image) return;
  std::size_t total = 0;
  for (const auto& c : curves) total += c.first.size();
  if (total == 0) return;
  // All the points in one array whose first point has the smallest X and whose
  // last point has the largest, so that AutoScale's direction check passes.
  TGraphArr all(total);
  // k is the number of points copied so far and also the index the current point is about to take.
  std::size_t k = 0, lowest = 0, highest = 0;
  for (const auto& c : curves)
    for (const TGraphPoint& p : c.first) {
      // For the first point this reads a default element, which does no harm: k is 0, so both
      // indices stay 0 whatever the comparison says.
      if (p.X < all[lowest].X) lowest = k;
      if (p.X > all[highest].X) highest = k;
      all[k++] = p;
    }
  std::swap(all[0], all[lowest]);
  // For X values 9, 4, 1 lowest is 2 and highest 0. The first swap gives 1, 4, 9, so the largest
  // now sits at index 2; keeping 0 would move the smallest to the end.
  if (highest == 0) highest = lowest;  // the first point moved to `lowest`
  std::swap(all[total - 1], all[highest]);
  AutoScale(all);
  if (XScale <= 0 || YScale <= 0) {
    Boxes.Raise(MakeMessage(MsgKind::Plain, TGraphText::ZeroScale));
    return;
  }
  // Empty curves are skipped because AddPlot would raise a message for them.
  for (const auto& [points, color] : curves)
    if (!points.empty()) AddPlot(points, color);
}

namespace {

// A magnitude above kLimit becomes kLimit with its sign, and flag is set.
void LimitValue(Extended& v, bool& flag) {
  // A NaN fails this comparison and passes through unchanged.
  if (std::fabs(v) > kLimit) {
    v = v > 0 ? kLimit : -kLimit;
    flag = true;
  }
}

struct TBounds {
  Extended xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  bool xLimited = false, yLimited = false;  // a value was limited
};

// The bounds of two or more points, each limited to +-kLimit first. Points
// are written (in the array, for every holder of it) only where a value is
// limited: an array that shows another owner's points keeps showing them.
TBounds LimitedBounds(TGraphArr& points) {
  TBounds b;
  // Reading through a const reference selects the const operator[]; the writing one is used only
  // for a point that has to be limited.
  const TGraphArr& read = points;
  for (std::size_t i = 0; i < points.size(); ++i) {
    TGraphPoint p = read[i];
    if (std::fabs(p.X) > kLimit || std::fabs(p.Y) > kLimit) {
      TGraphPoint& w = points[i];
      LimitValue(w.X, b.xLimited);
      LimitValue(w.Y, b.yLimited);
      // The bounds must count the limited value, not the one read before.
      p = w;
    }
    // The first point sets the bounds, so the zeros they start with never count: Y values from 5
    // to 8 give yMin 5, not 0.
    if (i == 0) {
      b.xMin = b.xMax = p.X;
      b.yMin = b.yMax = p.Y;
      continue;
    }
    b.xMin = p.X < b.xMin ? p.X : b.xMin;
    b.xMax = p.X > b.xMax ? p.X : b.xMax;
    b.yMin = p.Y < b.yMin ? p.Y : b.yMin;
    b.yMax = p.Y > b.yMax ? p.Y : b.yMax;
  }
  return b;
}

}  // namespace

void TGraphXY::AutoScale(TGraphArr& points) {
  // Cleared first, so that each early return below leaves the caller with scales that say "no
  // window".
  XScale = 0;
  YScale = 0;
  if (!Image) return;
  if (points.empty()) {
    Boxes.Raise(MakeMessage(MsgKind::Error, TGraphText::NoPlotPoints,
                            {Title, Text(TGraphText::PlotCancelled)}));
    return;
  }
  if (points.size() < 2) {
    Boxes.Raise(MakeMessage(MsgKind::Error, TGraphText::FewPlotPoints,
                            {Title, Text(TGraphText::PlotCancelled)}));
    return;
  }
  const TBounds b = LimitedBounds(points);
  const bool xLimited = b.xLimited, yLimited = b.yLimited;
  XMin = b.xMin;
  XMax = b.xMax;
  YMin = b.yMin;
  YMax = b.yMax;
  // Only the two ends are compared. X values 1, 5, 2 pass because 2 is above 1, while 3, 1, 2 are
  // refused.
  if (points[points.size() - 1].X <= points[0].X) {
    Boxes.Raise(MakeMessage(MsgKind::Error, TGraphText::InversePlotRange,
                            {Title, Text(TGraphText::PlotCancelled)}));
    return;
  }
  // The scales must be ready before Redraw, which maps the grid with them. The notices about
  // limited values wait until the new field is drawn.
  CalcScales();
  Redraw();
  if (xLimited) Boxes.Raise(MakeMessage(MsgKind::Information, TGraphText::XLimited, {Title}));
  if (yLimited)
    Boxes.Raise(
        MakeMessage(MsgKind::Information, TGraphText::YLimited, {Title, FloatToGeneral(kLimit)}));
}

void TGraphXY::AddPlot(TGraphArr points, TColor color) {
  if (!Image) return;  // no field: the graph is inert
  // Must precede the drawing: a curve painted over the marker would be damaged when the marker is
  // erased later.
  HideMarker();
  if (points.empty()) {
    Boxes.Raise(MakeMessage(MsgKind::Plain, TGraphText::NoArray));
    return;
  }
  // The marker reads its values from this curve, so after several calls only the last one can be
  // inspected.
  Points = points;
  if (XScale <= 0 || YScale <= 0) {
    Boxes.Raise(MakeMessage(MsgKind::Plain, TGraphText::BadScales));
    return;
  }
  if (points.size() < 2) {
    Boxes.Raise(MakeMessage(MsgKind::Plain, TGraphText::FewPoints));
    return;
  }
  PenColor = color;
  PenMode = TPenMode::Copy;
  PenStyle = TPenStyle::Solid;
  bool ok = true;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::int64_t c = 0, r = 0;
    // A point that has no pixel position ends the curve; the segments before it stay on the field
    // and the message follows.
    if (!XToPixel(points[i].X, c) || !YToPixel(points[i].Y, r)) {
      ok = false;
      break;
    }
    if (i == 0)
      MoveTo(c, r);
    else
      LineTo(c, r);
  }
  Changed();
  if (!ok) {
    Boxes.Raise(MakeMessage(MsgKind::Plain, TGraphText::CannotDraw));
    return;
  }
  if (Swatch) {
    QPalette pal = Swatch->palette();
    // Window is the palette role that autoFillBackground paints with, so the swatch shows the
    // colour of the last curve drawn.
    pal.setColor(QPalette::Window, ToQColor(color));
    Swatch->setPalette(pal);
    Swatch->update();
  }
}

// ---------------------------------------------------------------------------
// Point inspection.

void TGraphXY::ImageMouseDown(int x) {
  if (!Ready || !InspectEnabled || !Image) return;
  ShowMarker(x);
  ButtonDown = true;
}

void TGraphXY::ImageMouseMove(int x) {
  if (!Ready || !InspectEnabled || !Image) return;
  // A move counts only between a press and a release that the handlers accepted.
  if (ButtonDown) MoveMarker(x);
}

void TGraphXY::ImageMouseUp(int x) {
  if (!Ready || !InspectEnabled || !Image) return;
  RestorePen();
  ButtonDown = false;
  // The marker line stays after the release, until the next fill or curve removes it.
  ShowPointText(x);
}

// Draws with the current pen, so the marker pen must be selected first. In not-xor mode a second
// pass restores the pixels: the marker colour (255, 127, 0) on white gives (255, 127, 0), and once
// more gives white.
void TGraphXY::MarkerLine(int x) {
  MoveTo(x, 0);
  LineTo(x, FieldH());
  Changed();
}

void TGraphXY::ShowMarker(int x) {
  // Another pass over the same column would erase the line instead of showing it.
  if (MarkerShown) return;
  // Saved before the marker pen is selected; the other way round, the marker's own mode and colour
  // would be restored later.
  SavePen();
  if (!MarkerPenSet) SelectMarkerPen();
  MarkerX = x;
  MarkerLine(x);
  MarkerShown = true;
  RestorePen();
  ShowPointText(x);
}

void TGraphXY::MoveMarker(int x) {
  if (x == MarkerX) return;
  SavePen();
  if (!MarkerPenSet) SelectMarkerPen();
  // The old line is erased at its old column before MarkerX changes, since nothing else remembers
  // where it was.
  if (MarkerShown) MarkerLine(MarkerX);
  MarkerX = x;
  MarkerLine(x);
  // The line now on the field is the marker, also when a redraw had taken the
  // previous one away during the drag: the next move or fill erases it.
  MarkerShown = true;
  RestorePen();
  ShowPointText(x);
}

void TGraphXY::HideMarker() {
  if (!MarkerShown || !Image) return;
  if (!MarkerPenSet) SelectMarkerPen();
  MarkerLine(MarkerX);
  MarkerShown = false;
  // No SavePen runs here: the pen returns to what it was when the marker was last drawn.
  RestorePen();
  if (TitleLabel) {
    TitleLabel->setText(QString::fromStdString(Title));
    TitleLabel->adjustSize();
  }
}

// There is one set of saved values, so saves do not nest; a second one replaces the first.
void TGraphXY::SavePen() {
  SavedPenMode = PenMode;
  SavedPenStyle = PenStyle;
  SavedPenColor = PenColor;
}

void TGraphXY::RestorePen() {
  PenMode = SavedPenMode;
  PenStyle = SavedPenStyle;
  PenColor = SavedPenColor;
  // Makes the next marker operation select its pen again.
  MarkerPenSet = false;
}

void TGraphXY::SelectMarkerPen() {
  if (!InspectEnabled) return;
  PenMode = TPenMode::NotXor;
  PenColor = MarkerColor;
  PenStyle = TPenStyle::Solid;
  MarkerPenSet = true;
}

std::int32_t TGraphXY::PointIndexAt(int x, const TGraphArr& points) const {
  return graph::PointIndex(x, points.size(), FieldW());
}

void TGraphXY::ShowPointText(int x) {
  if (Points.size() < 2 || !TitleLabel) return;
  TitleLabel->setFont(QFont(QString::fromStdString(FontName), FontSize));
  const std::int32_t i = PointIndexAt(x, Points);
  std::string caption = Title;
  // A negative index means that no point belongs to this column, and the caption is then the bare
  // title.
  if (i >= 0) {
    const TGraphPoint& p = Points[static_cast<std::size_t>(i)];
    caption += "  ( X = " + FloatToGeneral(p.X) + "; Y = " + FloatToGeneral(p.Y) + " )";
  }
  TitleLabel->setText(QString::fromStdString(caption));
  TitleLabel->adjustSize();
}

// ---------------------------------------------------------------------------
// Image files.

void TGraphXY::SaveToFile(const std::string& fileName, char kind) {
  if (!Image) return;
  // Lower-case letters are accepted as well, so 'j' saves as 'J' does.
  const char k = (kind >= 'a' && kind <= 'z') ? static_cast<char>(kind - 'a' + 'A') : kind;
  if (k != 'J' && k != 'B') return;
  const auto name = graph::ImageFileName(fileName, k == 'J' ? ".jpg" : ".bmp");
  // Without a usable name nothing is written and no message appears.
  if (!name) return;
  if (k == 'J')
    graph::WriteJpeg(Image->Bitmap(), *name);
  else
    graph::WriteBmp(Image->Bitmap(), *name);
}

void InstallFontSubstitutes() {
  static bool done = false;
  if (done) return;
  done = true;
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                             QStringLiteral("DejaVu Sans Mono")});
}

}  // namespace fa::graph
