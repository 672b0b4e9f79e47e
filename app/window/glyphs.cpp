/*
 * Paints the 16 x 16 button pictures and the application icon with QPainter, from coordinates and
 * without image files. GlyphPixmap makes a transparent pixmap, turns antialiasing on and passes
 * the painter to one drawing helper. The helpers leave pen, brush and hints changed, which no
 * other picture sees, since each call has its own painter. AppIcon gathers AppIconPixmap's output
 * at several sizes.
 */
#include "glyphs.h"

#include <QFont>
#include <cmath>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace fa::window {

namespace {

const QColor kInk(0, 0, 0);
const QColor kDarkGreen(0, 127, 0);

// Qt leaves a new pixmap's pixels uninitialised; without the fill the unpainted parts could show
// garbage.
QPixmap Blank(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  return pm;
}

void DrawRun(QPainter& p) {
  const QPolygonF tri({QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)});
  p.setPen(QPen(QColor(0, 80, 0), 1));
  p.setBrush(kDarkGreen);
  p.drawPolygon(tri);
}

void DrawFloppy(QPainter& p) {
  // Antialiasing goes off so that the integer rectangles keep hard edges. The 1-pixel pen makes
  // the 13 x 13 body cover 14 x 14 pixels, from 1 to 14.
  p.setRenderHint(QPainter::Antialiasing, false);
  // Body.
  p.setPen(QPen(QColor(0, 0, 64), 1));
  p.setBrush(QColor(40, 60, 140));
  p.drawRect(1, 1, 13, 13);
  // Shutter at the top.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(4, 2, 7, 4);
  p.setBrush(QColor(40, 60, 140));
  p.drawRect(8, 3, 2, 2);
  // Label at the bottom.
  p.setBrush(Qt::white);
  p.drawRect(3, 8, 9, 6);
  p.setPen(QPen(QColor(120, 120, 120), 1));
  p.drawLine(4, 10, 10, 10);
  p.drawLine(4, 12, 10, 12);
}

void DrawDotText(QPainter& p, const QString& text, bool italic) {
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(2.5, 12.5), 1.3, 1.3);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(13);
  f.setBold(true);
  f.setItalic(italic);
  p.setFont(f);
  p.setPen(kInk);
  // The box starts at x = 4, just past the dot, which ends at 2.5 + 1.3 = 3.8.
  p.drawText(QRectF(4, 0, 12, 16), Qt::AlignCenter, text);
}

void DrawPi(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(2.5, 12.5), 1.3, 1.3);
  // Pi from strokes, so that it does not depend on the fonts present.
  p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5.5, 5.0), QPointF(15.0, 4.0));
  p.drawLine(QPointF(8.5, 4.8), QPointF(7.5, 13.5));
  QPainterPath leg;
  leg.moveTo(12.3, 4.4);
  leg.lineTo(12.0, 12.0);
  leg.quadTo(12.2, 13.6, 14.5, 12.8);
  // drawPath fills an open path as if it were closed, so the brush left from the dot must go or
  // the leg becomes a blob.
  p.setBrush(Qt::NoBrush);
  p.drawPath(leg);
}

void DrawSign(QPainter& p, TGlyph g) {
  p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(kInk);
  switch (g) {
    case TGlyph::Plus:
      p.drawLine(QPointF(3, 8), QPointF(13, 8));
      p.drawLine(QPointF(8, 3), QPointF(8, 13));
      break;
    case TGlyph::Minus: p.drawLine(QPointF(3, 8), QPointF(13, 8)); break;
    case TGlyph::Mult:
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
      break;
    case TGlyph::Div: p.drawLine(QPointF(11.5, 2.5), QPointF(4.5, 13.5)); break;
    case TGlyph::Func:
      p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({QPointF(12, 3), QPointF(5, 3), QPointF(5, 13)}));
      p.drawLine(QPointF(5, 8), QPointF(10, 8));
      break;
    default: break;
  }
}

}  // namespace

QPixmap GlyphPixmap(TGlyph glyph) {
  QPixmap pm = Blank(16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (glyph) {
    case TGlyph::Run: DrawRun(p); break;
    case TGlyph::Floppy: DrawFloppy(p); break;
    case TGlyph::DotPi: DrawPi(p); break;
    case TGlyph::DotE: DrawDotText(p, QStringLiteral("e"), true); break;
    default: DrawSign(p, glyph); break;
  }
  return pm;
}

QPixmap AppIconPixmap(int size) {
  QPixmap pm = Blank(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  // All that follows is drawn on a 64 x 64 grid whatever the size: at 16 the factor is 0.25, and
  // the 3-unit pen comes out 0.75 pixels wide.
  p.scale(size / 64.0, size / 64.0);
  // Rounded tile.
  p.setPen(QPen(QColor(30, 50, 110), 2));
  p.setBrush(QColor(250, 250, 240));
  p.drawRoundedRect(QRectF(3, 3, 58, 58), 8, 8);
  // Axis.
  p.setPen(QPen(QColor(150, 150, 150), 1.5));
  p.drawLine(QPointF(8, 32), QPointF(56, 32));
  // Stepped table of a sine.
  p.setPen(QPen(QColor(0, 127, 0), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  QPolygonF steps;
  const int n = 8;
  for (int i = 0; i < n; ++i) {
    const double x0 = 8 + 48.0 * i / n, x1 = 8 + 48.0 * (i + 1) / n;
    // One period in 8 steps of 6 units, each at the sine of its middle: step 0 runs from x = 8 to
    // 14 at y = 32 - 20 * sin(22.5 degrees), about 24.3. The minus is there because y grows
    // downwards.
    const double y = 32 - 20 * std::sin(6.283185307179586 * (i + 0.5) / n);
    steps << QPointF(x0, y) << QPointF(x1, y);
  }
  p.drawPolyline(steps);
  // The smooth series over it.
  p.setPen(QPen(QColor(0, 0, 160), 2.5));
  QPainterPath wave;
  for (int i = 0; i <= 48; ++i) {
    const double x = 8 + i, y = 32 - 20 * std::sin(6.283185307179586 * i / 48.0);
    if (i == 0)
      wave.moveTo(x, y);
    else
      wave.lineTo(x, y);
  }
  // The tile's brush is still set; with it the wave would be filled and cover parts of the steps.
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
  return pm;
}

QIcon AppIcon() {
  QIcon icon;
  for (int s : {16, 24, 32, 48, 64, 128}) icon.addPixmap(AppIconPixmap(s));
  return icon;
}

}  // namespace fa::window
