/*
 * Lays a TReportDocument out on A4 pages and paints it on a Qt paged device. It works in two
 * passes: LayOut hands the document's blocks in order to TLayout, which measures them and files
 * them as items on pages, and PaintReport then paints the finished pages. The split lets each
 * footer name the total number of pages. Items hold pointers to the document's graphs, so the
 * document must stay alive and unchanged until painting ends. ReportPdfBytes runs both passes on a
 * writer into memory, and WriteReportPdf stores the result.
 */
#include "report/reportpaint.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/textfile.h"
#include "numtext/numtext.h"
#include "report/texts.h"

namespace fa::report {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Lengths in points (1/72 inch) turned into the device's pixels.
struct TUnits {
  double perPoint;
  double operator()(double points) const { return points * perPoint; }
};

QFont Font(const char* family, double points, bool bold = false) {
  QFont f(QString::fromLatin1(family));
  // The hint steers Qt's choice when the family is not installed; table rows need a fixed pitch,
  // as their columns are lined up with spaces.
  f.setStyleHint(std::string_view(family).find("Mono") != std::string_view::npos
                     ? QFont::Monospace
                     : QFont::SansSerif);
  f.setPointSizeF(points);
  f.setBold(bold);
  // No ligatures: "fi" stays two letters, so a search of the text finds
  // file names and formulas as typed.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

// What a page shows: texts in their rectangles, graphs in theirs.
struct TItem {
  QRectF rect;
  QFont font;
  QString text;
  const TReportGraph* graph = nullptr;
};

// Places the document's blocks one below the other, a new page when the
// next one does not fit.
class TLayout {
 public:
  // The lowest 22 points of a page are kept free, as PaintReport puts the page number in the last
  // 12. The first page is added here, so pages_.back() is valid from the start.
  TLayout(QPagedPaintDevice& device, TUnits u)
      : device_(device), u_(u), width_(device.width()), bottom_(device.height() - u(22)) {
    pages_.emplace_back();
  }

  void Text(const QString& text, const QFont& font, double before = 0) {
    const QFontMetricsF m(font, &device_);
    // The height of 1e9 leaves the text free to wrap into as many lines as it needs. Flags, font
    // and width must match the drawText call in PaintReport, or the lines drawn would break
    // elsewhere than those measured.
    const QRectF box =
        m.boundingRect(QRectF(0, 0, width_, 1e9), Qt::TextWordWrap | Qt::AlignLeft, text);
    Place(box.height() + u_(before), [&](double y) {
      pages_.back().push_back({QRectF(0, y + u_(before), width_, box.height()), font, text});
    });
  }
  // Lines that stay on one page with the next block when they can.
  void Graph(const TReportGraph& g) {
    const double h = width_ * 0.58;
    // Four points stay free above the graph and four below. On the A4 page set in PaintReport the
    // width is 177 mm, so a graph is about 103 mm high and at most two fit on a page.
    Place(h + u_(8), [&](double y) {
      pages_.back().push_back({QRectF(0, y + u_(4), width_, h), {}, {}, &g});
    });
  }
  // Starts a new page unless this one has room for height.
  void Keep(double height) {
    if (y_ > 0 && y_ + height > bottom_) NewPage();
  }
  double Width() const { return width_; }
  double LineHeight(const QFont& f) const { return QFontMetricsF(f, &device_).lineSpacing(); }
  std::vector<std::vector<TItem>>& Pages() { return pages_; }

 private:
  template <class Put>
  void Place(double height, Put put) {
    // A block taller than a page is put at the top of one without being split; the test of y_
    // keeps it from leaving an empty page behind. The break comes before put, which files its item
    // on pages_.back().
    if (y_ > 0 && y_ + height > bottom_) NewPage();
    put(y_);
    y_ += height;
  }
  void NewPage() {
    pages_.emplace_back();
    y_ = 0;
  }

  QPagedPaintDevice& device_;
  TUnits u_;
  double width_, bottom_;
  double y_ = 0;
  std::vector<std::vector<TItem>> pages_;
};

// --- graphs ---

QString Number(double v) {
  if (std::fabs(v) < 1e-300) v = 0;
  return Q(numtext::FloatToGeneral(static_cast<base::Extended>(v)));
}

// A round step near range / count: 1, 2 or 5 times a power of ten.
double RoundStep(double range, int count) {
  // range must be positive and finite for the logarithm. A range of 10.8 with a count of 6 has the
  // raw step 1.8 and gives 2; a raw step of 7 is above 1, 2 and 5, so it gives 10.
  const double raw = range / count;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double f : {1.0, 2.0, 5.0})
    if (f * p >= raw) return f * p;
  return 10 * p;
}

// An axis: the range shown (in log10 of the values on a logarithmic one) and
// its ticks as (position, label).
struct TAxis {
  bool log = false;
  double lo = 0, hi = 1;
  std::vector<std::pair<double, QString>> ticks;
  double Map(double v) const { return log ? std::log10(v) : v; }
};

TAxis MakeAxis(std::vector<double> values, bool log) {
  TAxis a;
  a.log = log;
  std::erase_if(values, [&](double v) { return !std::isfinite(v) || (log && !(v > 0)); });
  // The default range 0 to 1 without ticks is kept, so the divisions by hi - lo in TPlotArea still
  // work for a graph without points.
  if (values.empty()) return a;
  auto [mn, mx] = std::minmax_element(values.begin(), values.end());
  double lo = a.Map(*mn), hi = a.Map(*mx);
  // Equal or nearly equal values would leave a range of about zero to divide by. The value 5 alone
  // gets the axis 4 to 6, 200 alone gets 180 to 220, and a logarithmic axis gets half a decade
  // each way.
  if (hi - lo <= std::fabs(hi) * 1e-12 || hi - lo < 1e-300) {
    const double pad = log ? 0.5 : std::max(std::fabs(hi) * 0.1, 1.0);
    lo -= pad;
    hi += pad;
  } else {
    const double pad = (hi - lo) * 0.04;
    lo -= pad;
    hi += pad;
  }
  a.lo = lo;
  a.hi = hi;
  if (log) {
    const double first = std::ceil(lo), last = std::floor(hi);
    // Keeps the labels to eight at most: from -20 to 0 there are 21 decades, so every is 3 and the
    // ticks are -20, -17 and on to -2.
    const double every = std::max(1.0, std::ceil((last - first + 1) / 8));
    for (double k = first; k <= last; k += every)
      a.ticks.emplace_back(k, Number(std::pow(10.0, k)));
    if (a.ticks.empty()) a.ticks.emplace_back((lo + hi) / 2, Number(std::pow(10.0, (lo + hi) / 2)));
  } else {
    const double step = RoundStep(hi - lo, 6);
    // k counts whole steps and is multiplied out each time, so rounding errors do not add up along
    // the axis. Values 0 to 10 are padded to -0.4 and 10.4, the step is 2 and the ticks run from 0
    // to 10.
    for (double k = std::ceil(lo / step); k * step <= hi; k += 1)
      a.ticks.emplace_back(k * step, Number(k * step));
  }
  return a;
}

// Where a graph's values go on its page.
struct TPlotArea {
  QRectF plot;
  TAxis ax, ay;
  double X(double v) const { return plot.left() + (v - ax.lo) / (ax.hi - ax.lo) * plot.width(); }
  double Y(double v) const { return plot.bottom() - (v - ay.lo) / (ay.hi - ay.lo) * plot.height(); }
  // A point of the curve, false when a logarithmic axis cannot place it.
  bool Place(const std::pair<double, double>& v, QPointF& at) const {
    if ((ax.log && !(v.first > 0)) || (ay.log && !(v.second > 0))) return false;
    at = QPointF(X(ax.Map(v.first)), Y(ay.Map(v.second)));
    return true;
  }
};

QPen Pen(QColor color, double width) {
  QPen pen(color);
  pen.setWidthF(width);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Grid, zero lines, frame, tick labels and the names of the axes.
void PaintAxes(QPainter& p, const TPlotArea& a, const TReportGraph& g, const QRectF& box,
               double labelW, double lh, TUnits u) {
  const QRectF& plot = a.plot;
  p.setPen(Pen(QColor(200, 200, 200), u(0.3)));
  for (const auto& t : a.ax.ticks)
    p.drawLine(QPointF(a.X(t.first), plot.top()), QPointF(a.X(t.first), plot.bottom()));
  for (const auto& t : a.ay.ticks)
    p.drawLine(QPointF(plot.left(), a.Y(t.first)), QPointF(plot.right(), a.Y(t.first)));
  p.setPen(Pen(QColor(90, 90, 90), u(0.5)));
  if (!a.ax.log && a.ax.lo < 0 && a.ax.hi > 0)
    p.drawLine(QPointF(a.X(0), plot.top()), QPointF(a.X(0), plot.bottom()));
  if (!a.ay.log && a.ay.lo < 0 && a.ay.hi > 0)
    p.drawLine(QPointF(plot.left(), a.Y(0)), QPointF(plot.right(), a.Y(0)));
  p.setPen(Pen(Qt::black, u(0.6)));
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
  p.setPen(Qt::black);
  for (const auto& t : a.ax.ticks)
    p.drawText(QRectF(a.X(t.first) - u(40), plot.bottom() + u(1.5), u(80), lh), Qt::AlignHCenter,
               t.second);
  for (const auto& t : a.ay.ticks)
    p.drawText(QRectF(plot.left() - labelW - u(3), a.Y(t.first) - lh / 2, labelW, lh),
               Qt::AlignRight | Qt::AlignVCenter, t.second);
  p.drawText(QRectF(plot.left(), plot.bottom() + lh + u(2), plot.width(), lh), Qt::AlignHCenter,
             Q(g.XName));
  // The name of the y axis is drawn about an origin moved to the box's left edge, level with the
  // plot's middle, and turned by -90 degrees, so it reads upwards; restore undoes both.
  p.save();
  p.translate(box.left(), plot.center().y());
  p.rotate(-90);
  p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), lh), Qt::AlignHCenter, Q(g.YName));
  p.restore();
}

// A curve as one path, clipped to the plot; fewer than three points as dots.
void PaintCurve(QPainter& p, const TPlotArea& a, const TReportCurve& c, TUnits u) {
  const QPen pen = Pen(QColor(c.Color.R, c.Color.G, c.Color.B), u(0.7));
  p.setPen(pen);
  QPainterPath path;
  std::vector<QPointF> placed;
  for (const auto& v : c.Points) {
    QPointF at;
    if (!a.Place(v, at)) continue;
    if (placed.empty())
      path.moveTo(at);
    else
      path.lineTo(at);
    if (placed.size() < 3) placed.push_back(at);
  }
  if (placed.size() >= 3) {
    p.drawPath(path);
    return;
  }
  // The brush fills the dots and is taken off again, or the path of the next curve would be filled
  // too.
  p.setBrush(pen.color());
  for (const QPointF& at : placed) p.drawEllipse(at, u(1.5), u(1.5));
  p.setBrush(Qt::NoBrush);
}

// The named curves in the plot's top right corner.
void PaintLegend(QPainter& p, const TPlotArea& a, const TReportGraph& g, const QFontMetricsF& m,
                 TUnits u) {
  const double lh = m.lineSpacing();
  double y = a.plot.top() + u(3);
  for (const TReportCurve& c : g.Curves) {
    if (c.Name.empty()) continue;
    const QString name = Q(c.Name);
    const double w = m.horizontalAdvance(name);
    const double x = a.plot.right() - u(4) - w;
    p.setPen(Pen(QColor(c.Color.R, c.Color.G, c.Color.B), u(1.2)));
    p.drawLine(QPointF(x - u(16), y + lh / 2), QPointF(x - u(3), y + lh / 2));
    p.setPen(Qt::black);
    p.drawText(QRectF(x, y, w + u(1), lh), Qt::AlignLeft, name);
    y += lh;
  }
}

void PaintGraph(QPainter& p, const QRectF& box, const TReportGraph& g, TUnits u) {
  p.save();
  const QFont titleFont = Font("DejaVu Sans", 9.5, true), small = Font("DejaVu Sans", 7);
  p.setFont(titleFont);
  const double titleH = QFontMetricsF(titleFont, p.device()).lineSpacing();
  p.setPen(Qt::black);
  p.drawText(QRectF(box.left(), box.top(), box.width(), titleH), Qt::AlignLeft, Q(g.Title));

  std::vector<double> xs, ys;
  for (const TReportCurve& c : g.Curves)
    for (const auto& [x, y] : c.Points) {
      xs.push_back(x);
      ys.push_back(y);
    }
  // The axes are made before the plot rectangle because the widest y label sets its left margin;
  // X, Y and Place must not be called until a.plot is filled in. All the graph's curves share
  // these axes.
  TPlotArea a{{}, MakeAxis(xs, g.LogX), MakeAxis(ys, g.LogY)};
  p.setFont(small);
  const QFontMetricsF m(small, p.device());
  double labelW = 0;
  for (const auto& t : a.ay.ticks) labelW = std::max(labelW, m.horizontalAdvance(t.second));
  const double lh = m.lineSpacing();
  a.plot = QRectF(box.left() + labelW + lh * 2.2, box.top() + titleH + u(4),
                  box.width() - labelW - lh * 2.2 - u(6), box.height() - titleH - u(4) - lh * 2.6);
  PaintAxes(p, a, g, box, labelW, lh, u);
  p.save();
  p.setClipRect(a.plot);
  for (const TReportCurve& c : g.Curves) PaintCurve(p, a, c, u);
  p.restore();
  PaintLegend(p, a, g, m, u);
  if (xs.empty()) p.drawText(a.plot, Qt::AlignCenter, Q(Text(TReportText::NoData)));
  p.restore();
}

// --- the document ---

void LayOut(const TReportDocument& doc, TLayout& l, TUnits u) {
  const QFont title = Font("DejaVu Sans", 14, true), heading = Font("DejaVu Sans", 11, true),
              body = Font("DejaVu Sans", 9.5), mono = Font("DejaVu Sans Mono", 8);
  l.Text(Q(doc.Title), title);
  const auto section = [&](const QString& text, int lines) {
    // Keeps a heading from ending a page alone: it asks for room for itself and up to four lines,
    // so a count above 4 asks for no more.
    l.Keep(l.LineHeight(heading) + u(10) + l.LineHeight(mono) * std::min(lines, 4));
    l.Text(text, heading, 10);
  };
  section(Q(Text(TReportText::SectionSettings)), static_cast<int>(doc.Settings.size()));
  for (const auto& [name, value] : doc.Settings)
    l.Text(Q(name) + QStringLiteral(": ") + Q(value), body);
  if (!doc.Statistics.empty()) {
    section(Q(Text(TReportText::SectionStatistics)), static_cast<int>(doc.Statistics.size()));
    for (const std::string& line : doc.Statistics) l.Text(Q(line), mono);
  }
  if (!doc.Decay.empty()) {
    section(Q(Text(TReportText::SectionDecay)), static_cast<int>(doc.Decay.size()));
    for (const std::string& line : doc.Decay) l.Text(Q(line), body);
  }
  section(Q(Text(TReportText::SectionGraphs)), 30);
  for (const TReportGraph& g : doc.Graphs) l.Graph(g);
  for (const TReportTable& t : doc.Tables) {
    section(Q(t.Heading), static_cast<int>(t.Lines.size()) + 1);
    if (!t.Columns.empty()) l.Text(Q(Text(TReportText::TableColumns)) + Q(t.Columns), body);
    for (const std::string& line : t.Lines) l.Text(Q(line), mono);
  }
}

}  // namespace

void PaintReport(const TReportDocument& doc, QPagedPaintDevice& device) {
  // Page size and margins, like the resolution a caller sets, must be fixed before the layout is
  // built, as it reads the device's width and height once.
  device.setPageSize(QPageSize(QPageSize::A4));
  device.setPageMargins(QMarginsF(18, 15, 15, 12), QPageLayout::Millimeter);
  const TUnits u{device.logicalDpiY() / 72.0};
  TLayout layout(device, u);
  LayOut(doc, layout, u);
  const auto& pages = layout.Pages();
  QPainter p(&device);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont footer = Font("DejaVu Sans", 8);
  for (std::size_t k = 0; k < pages.size(); ++k) {
    if (k > 0) device.newPage();
    for (const TItem& item : pages[k]) {
      if (item.graph) {
        PaintGraph(p, item.rect, *item.graph, u);
        continue;
      }
      p.setFont(item.font);
      p.setPen(Qt::black);
      p.drawText(item.rect, Qt::TextWordWrap | Qt::AlignLeft, item.text);
    }
    p.setFont(footer);
    p.setPen(Qt::black);
    // Each arg call fills the lowest numbered placeholder left, so the page number goes in first
    // and the total second.
    const QString number = Q(Text(TReportText::PageNumber)).arg(k + 1).arg(pages.size());
    p.drawText(QRectF(0, device.height() - u(12), device.width(), u(12)),
               Qt::AlignHCenter | Qt::AlignBottom, number);
  }
}

std::string ReportPdfBytes(const TReportDocument& doc) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    writer.setTitle(Q(doc.Title));
    writer.setCreator(QStringLiteral("fourier-approx"));
    PaintReport(doc, writer);
  }
  // Read after the block has ended, when painter, writer and buffer are gone and the PDF is
  // complete in bytes.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool WriteReportPdf(const TReportDocument& doc, const std::string& fileName) {
  // The whole PDF is built in memory before the file is touched.
  return base::WriteFileBytes(fileName, ReportPdfBytes(doc));
}

}  // namespace fa::report
