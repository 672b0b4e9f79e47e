#include "graph/studyplot.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "base/textfile.h"
#include "numtext/numtext.h"

namespace fa::graph {

namespace {

struct TImageKind {
  TPlotImage kind;
  const char* ext;
};
constexpr TImageKind kKinds[] = {{TPlotImage::Png, ".png"},
                                 {TPlotImage::Jpeg, ".jpg"},
                                 {TPlotImage::Jpeg, ".jpeg"},
                                 {TPlotImage::Svg, ".svg"},
                                 {TPlotImage::Pdf, ".pdf"}};
// The extension each entry of kPlotImageFilter appends.
constexpr const char* kFilterExt[] = {".png", ".jpg", ".svg", ".pdf"};

// Ticks on whole numbers: steps of 1, 2, 5, 10, 20, ... (never a fraction).
class TIntegerTicker : public QCPAxisTicker {
 protected:
  double getTickStep(const QCPRange& range) override {
    const double step = QCPAxisTicker::getTickStep(range);
    if (step < 1) return 1;
    return std::floor(step);  // 2.5 -> 2; from 10 on the clean steps are whole
  }
};

// Powers of ten written as such, "10⁻³", whatever the locale's exponent.
class TPowerTicker : public QCPAxisTickerLog {
 protected:
  QVector<double> createTickVector(double tickStep, const QCPRange& range) override {
    plain_ = range.lower > 0 && range.upper / range.lower < 100;
    return QCPAxisTickerLog::createTickVector(tickStep, range);
  }
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override {
    const double lg = tick > 0 ? std::log10(tick) : 0;
    const long k = std::lround(lg);
    // A range of less than two decades gets ticks between the powers: plain
    // numbers.
    if (plain_ || tick <= 0 || std::abs(lg - static_cast<double>(k)) > 1e-9)
      return locale.toString(tick, formatChar.toLatin1(), precision);
    static const char16_t kDigits[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    QString power;
    for (const QChar c : QString::number(std::labs(k))) power += QChar(kDigits[c.unicode() - u'0']);
    return QStringLiteral("10") + (k < 0 ? QStringLiteral("⁻") : QString()) + power;
  }

 private:
  bool plain_ = false;  // the range spans less than two decades
};

// A logarithmic axis of counts: no tick between whole numbers.
class TIntegerLogTicker : public QCPAxisTickerLog {
 protected:
  QVector<double> createTickVector(double tickStep, const QCPRange& range) override {
    const QVector<double> all = QCPAxisTickerLog::createTickVector(tickStep, range);
    QVector<double> whole;
    for (const double t : all)
      if (t >= 1 && std::abs(t - std::round(t)) < 1e-9 * t) whole.push_back(t);
    return whole.isEmpty() ? all : whole;
  }
};

// A point off the image in a colour of its own (near black, which no curve
// has): where an SVG begins or ends a clip.
class TSvgMark : public QCPLayerable {
 public:
  TSvgMark(QCustomPlot* plot, const QString& layerName, int number)
      : QCPLayerable(plot, layerName), color_(1, 2, 3 + number) {}
  QByteArray Attribute() const { return "=\"" + color_.name().toLatin1() + "\""; }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter*) const override {}
  void draw(QCPPainter* painter) override {
    painter->setPen(QPen(color_));
    painter->drawPoint(QPointF(-100, -100));
  }

 private:
  QColor color_;
};

// The plot as an SVG that looks as it does on the screen. QSvgGenerator
// drops every clip and writes text for its own resolution (72 dpi unless
// told): the curves would run through the tick labels to the edge, each
// legend sample into its name, and the text would be three quarters of its
// size. So the plot is drawn at its widget's resolution, and what is drawn
// between two marks drawn for the purpose goes inside a clip path of what
// the screen clips it to: the layers of the curves (from "main" up to the
// axes' layer) to the axes' rectangle, each legend entry (on a layer of its
// own while the SVG is drawn) to its sample's rectangle and its name's.
QByteArray ClippedSvg(QCustomPlot& plot, int w, int h, const QString& title) {
  struct TClip {
    std::unique_ptr<TSvgMark> begin, end;
    std::vector<QRect> rects;
    QCPPlottableLegendItem* moved = nullptr;  // put back on `from` afterwards
    QCPLayer* from = nullptr;
    QString layer;
  };
  std::vector<TClip> clips;
  int marks = 0;
  {
    TClip curves;
    plot.addLayer(QStringLiteral("svgClip0"), plot.layer(QStringLiteral("main")),
                  QCustomPlot::limBelow);
    plot.addLayer(QStringLiteral("svgClip0End"), plot.layer(QStringLiteral("axes")),
                  QCustomPlot::limBelow);
    curves.begin = std::make_unique<TSvgMark>(&plot, QStringLiteral("svgClip0"), marks++);
    curves.end = std::make_unique<TSvgMark>(&plot, QStringLiteral("svgClip0End"), marks++);
    clips.push_back(std::move(curves));
  }
  QCPLayer* below = plot.layer(QStringLiteral("legend"));
  for (int i = 0; i < plot.legend->itemCount(); ++i) {
    auto* item = qobject_cast<QCPPlottableLegendItem*>(plot.legend->item(i));
    if (!item) continue;
    TClip entry;
    entry.layer = QStringLiteral("svgClip%1").arg(clips.size());
    plot.addLayer(entry.layer, below, QCustomPlot::limAbove);
    below = plot.layer(entry.layer);
    entry.begin = std::make_unique<TSvgMark>(&plot, entry.layer, marks++);
    entry.from = item->layer();
    entry.moved = item;
    item->setLayer(below);
    entry.end = std::make_unique<TSvgMark>(&plot, entry.layer, marks++);
    clips.push_back(std::move(entry));
  }

  QByteArray svg;
  QBuffer buffer(&svg);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setResolution(plot.logicalDpiX());
  generator.setSize(QSize(w, h));
  generator.setViewBox(QRect(0, 0, w, h));
  generator.setTitle(title);
  QCPPainter painter;
  painter.begin(&generator);
  plot.toPainter(&painter, w, h);
  painter.end();

  // The rectangles of the layout made for the SVG's size (a plot never shown
  // has none before).
  for (TClip& c : clips) {
    if (!c.moved) {
      // Graphs and items clip to the axes' rectangle a pixel up (QCPLayer::draw).
      c.rects = {plot.axisRect()->rect().translated(0, -1)};
      continue;
    }
    // The sample is clipped to its size, the name is not.
    const QRect r = c.moved->rect();
    const QSize icon = plot.legend->iconSize();
    const int text = icon.width() + plot.legend->iconTextPadding();
    c.rects = {QRect(r.topLeft(), icon),
               QRect(r.left() + text, r.top(), r.width() - text, r.height())};
  }

  // Each state of the painter is a group of its own, side by side: the
  // groups from a clip's first mark to its second are wrapped whole.
  const auto groupOf = [&](const TSvgMark& mark) {
    const qsizetype at = svg.indexOf(mark.Attribute());
    return at < 0 ? at : svg.lastIndexOf("<g ", at);
  };
  std::vector<std::pair<qsizetype, QByteArray>> inserts;
  QByteArray defs = "<defs>\n";
  for (std::size_t k = 0; k < clips.size(); ++k) {
    const qsizetype first = groupOf(*clips[k].begin), last = groupOf(*clips[k].end);
    if (first < 0 || last < first) continue;
    const QByteArray id = "clip" + QByteArray::number(static_cast<qulonglong>(k));
    inserts.emplace_back(first, "<g clip-path=\"url(#" + id + ")\">\n");
    inserts.emplace_back(last, "</g>\n");
    defs += "<clipPath id=\"" + id + "\">";
    for (const QRect& r : clips[k].rects)
      defs += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>")
                  .arg(r.x())
                  .arg(r.y())
                  .arg(r.width())
                  .arg(r.height())
                  .toLatin1();
    defs += "</clipPath>\n";
  }
  defs += "</defs>\n";
  // From the end, so that each place still stands where it was found.
  std::stable_sort(inserts.begin(), inserts.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [at, text] : inserts) svg.insert(at, text);
  svg.replace("<defs>\n</defs>\n", defs);
  // A clip path is SVG 1.1, not of the Tiny profile the generator names.
  svg.replace(" version=\"1.2\" baseProfile=\"tiny\"", " version=\"1.1\"");
  // The size in pixels, as the PNG's, not in millimetres that round to one more.
  const qsizetype size = svg.indexOf("<svg width=\"");
  const qsizetype sizeEnd = size < 0 ? size : svg.indexOf('\n', size);
  if (sizeEnd > size)
    svg.replace(size, sizeEnd - size,
                QStringLiteral("<svg width=\"%1\" height=\"%2\"").arg(w).arg(h).toLatin1());

  for (TClip& c : clips) {
    c.begin.reset();
    c.end.reset();
    if (c.moved) c.moved->setLayer(c.from);
  }
  plot.removeLayer(plot.layer(QStringLiteral("svgClip0End")));
  for (std::size_t k = 0; k < clips.size(); ++k)
    plot.removeLayer(plot.layer(QStringLiteral("svgClip%1").arg(k)));
  return svg;
}

// The plot's locale: the decimal separator in use, no group separator.
QLocale SeparatorLocale() {
  QLocale locale =
      fa::numtext::DecimalSeparator() == ',' ? QLocale(QLocale::Russian) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

// [lo, hi] widened by a twentieth on each side (a twentieth of the decades on a
// logarithmic axis); a single value gets a range around it.
QCPRange Padded(QCPRange r, bool log) {
  if (log) {
    if (r.lower <= 0) r.lower = r.upper / 10;
    if (r.upper <= r.lower) return {r.lower / 2, r.upper * 2};
    const double f = std::pow(r.upper / r.lower, 0.05);
    return {r.lower / f, r.upper * f};
  }
  if (r.upper <= r.lower) {
    const double d = r.lower == 0 ? 1 : std::abs(r.lower) * 0.1;
    return {r.lower - d, r.upper + d};
  }
  const double d = (r.upper - r.lower) * 0.05;
  return {r.lower - d, r.upper + d};
}

}  // namespace

TPlotImage PlotImageKind(QString& name, int filterIndex) {
  const QString lower = name.toLower();
  for (const TImageKind& k : kKinds)
    if (lower.endsWith(QLatin1String(k.ext)) &&
        lower.size() > static_cast<qsizetype>(strlen(k.ext)))
      return k.kind;
  const int i = std::clamp(filterIndex, 0, 3);
  name += QLatin1String(kFilterExt[i]);
  return static_cast<TPlotImage>(i);
}

TStudyPlot::TStudyPlot(QWidget* parent, const char* name, bool integerKeys, bool logValues)
    : QCustomPlot(parent), integerKeys_(integerKeys), logValues_(logValues) {
  setObjectName(QString::fromLatin1(name));
  setLocale(SeparatorLocale());
  setInteractions(QCP::iRangeZoom);
  setSelectionRectMode(QCP::srmZoom);  // a rectangle dragged with the left button zooms
  setMouseTracking(true);
  addLayer(QStringLiteral("top"), layer(QStringLiteral("main")), QCustomPlot::limAbove);
  // The legend in a row of its own above the axes, its entries side by side:
  // it never hides a curve.
  legend->setVisible(true);
  legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  // Three entries a row: the five curves of the slider's picture take two.
  legend->setWrap(3);
  legend->setBorderPen(Qt::NoPen);
  plotLayout()->insertRow(0);
  plotLayout()->addElement(0, 0, legend);
  plotLayout()->setRowStretchFactor(0, 0.001);
  legend->setMargins(QMargins(8, 4, 8, 0));
  if (logValues_) {
    yAxis->setScaleType(QCPAxis::stLogarithmic);
    auto ticker = QSharedPointer<TPowerTicker>::create();
    ticker->setLogBase(10);
    ticker->setSubTickCount(8);
    yAxis->setTicker(ticker);
    yAxis->setNumberFormat(QStringLiteral("g"));
    yAxis->setNumberPrecision(3);
  }
  yAxis2->setNumberFormat(QStringLiteral("g"));
  yAxis2->setNumberPrecision(6);
  fontPoints_ = font().pointSizeF();
  SetLogKeys(false);
}

void TStudyPlot::SetRightAxisName(const QString& name) { yAxis2->setLabel(name); }

void TStudyPlot::SetScale(double scale) {
  scale_ = scale;
  QFont f = font();
  if (fontPoints_ > 0) f.setPointSizeF(fontPoints_ * scale);
  for (QCPAxis* a : {xAxis, yAxis, yAxis2}) {
    a->setTickLabelFont(f);
    a->setLabelFont(f);
    for (auto setPen : {&QCPAxis::setBasePen, &QCPAxis::setTickPen, &QCPAxis::setSubTickPen}) {
      QPen pen(Qt::black, scale);
      (a->*setPen)(pen);
    }
    a->setTickLengthIn(static_cast<int>(std::lround(5 * scale)));
    a->setSubTickLengthIn(static_cast<int>(std::lround(2 * scale)));
  }
  legend->setFont(f);
  legend->setIconSize(static_cast<int>(std::lround(32 * scale)),
                      static_cast<int>(std::lround(18 * scale)));
  Rebuild(true);
}

void TStudyPlot::SetAxisNames(const QString& keys, const QString& values) {
  keyName_ = keys;
  valueName_ = values;
  xAxis->setLabel(keys);
  yAxis->setLabel(values);
}

void TStudyPlot::SetCurves(std::vector<TPlotCurve> curves, bool keepKeys) {
  curves_ = std::move(curves);
  Rebuild(keepKeys);
}

void TStudyPlot::SetLogKeys(bool log) {
  logKeys_ = log;
  if (log) {
    xAxis->setScaleType(QCPAxis::stLogarithmic);
    auto ticker = integerKeys_ ? QSharedPointer<QCPAxisTickerLog>(new TIntegerLogTicker)
                               : QSharedPointer<QCPAxisTickerLog>::create();
    ticker->setLogBase(10);
    ticker->setSubTickCount(8);
    xAxis->setTicker(ticker);
    xAxis->setNumberFormat(QStringLiteral("g"));
    xAxis->setNumberPrecision(7);
  } else {
    xAxis->setScaleType(QCPAxis::stLinear);
    if (integerKeys_) {
      xAxis->setTicker(QSharedPointer<TIntegerTicker>::create());
      xAxis->setNumberFormat(QStringLiteral("f"));
      xAxis->setNumberPrecision(0);
    } else {
      xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
      xAxis->setNumberFormat(QStringLiteral("g"));
      xAxis->setNumberPrecision(6);
    }
  }
  Rebuild();
}

namespace {

// The points of a curve that the axes can place: a logarithmic axis leaves
// out keys (values) of 0 and below.
QSharedPointer<QCPGraphDataContainer> Placeable(QSharedPointer<QCPGraphDataContainer> points,
                                                bool logKeys, bool logValues) {
  if (!points) return QSharedPointer<QCPGraphDataContainer>::create();
  if (!(logKeys || logValues) || points->isEmpty()) return points;
  auto kept = QSharedPointer<QCPGraphDataContainer>::create();
  QVector<QCPGraphData> placed;
  placed.reserve(points->size());
  for (const QCPGraphData& p : *points)
    if ((!logKeys || p.key > 0) && (!logValues || p.value > 0)) placed.push_back(p);
  kept->set(placed, true);
  return kept;
}

// range widened to take in r when found (r itself for the first one).
void Take(QCPRange& range, bool& any, const QCPRange& r, bool found) {
  if (!found) return;
  range = any ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
  any = true;
}

}  // namespace

void TStudyPlot::MarkFewPoints(QCPGraph* g, const TPlotCurve& c) {
  // Marked points, each with its value written beside it.
  QFont labelFont = font();
  if (fontPoints_ > 0) labelFont.setPointSizeF(fontPoints_ * scale_);
  g->setLineStyle(QCPGraph::lsNone);
  g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, c.Color, c.Color, 8 * scale_));
  for (const QCPGraphData& p : *g->data()) {
    auto* label = new QCPItemText(this);
    label->position->setCoords(p.key, p.value);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    label->setPadding(QMargins(6, 0, 0, 4));
    label->setColor(c.Color);
    label->setFont(labelFont);
    label->setText(Number(p.value));
  }
}

void TStudyPlot::Rebuild(bool keepKeys) {
  clearGraphs();
  clearItems();
  bool right = false;
  for (const TPlotCurve& c : curves_) {
    const QSharedPointer<QCPGraphDataContainer> points = Placeable(c.Data, logKeys_, logValues_);
    QCPGraph* g = addGraph(xAxis, c.RightAxis ? yAxis2 : yAxis);
    right = right || c.RightAxis;
    g->setName(c.Name);
    QPen pen(c.Color, 1.5 * scale_);
    pen.setStyle(c.Style);
    g->setPen(pen);
    g->setData(points);
    g->setAdaptiveSampling(true);
    if (c.OnTop) g->setLayer(QStringLiteral("top"));
    if (points->size() < kFewPoints) MarkFewPoints(g, c);
  }

  if (curves_.empty()) {
    // An empty legend would bound the width of its column, the axes' too:
    // it keeps one blank entry.
    QCPGraph* g = addGraph();
    g->setName(QStringLiteral(" "));
    g->setPen(Qt::NoPen);
  }
  yAxis2->setVisible(right);
  if (keepKeys)
    ResetValues();
  else
    ResetView();
}

void TStudyPlot::ResetView() { ResetValues(true); }

void TStudyPlot::ResetValues(bool withKeys) {
  bool anyKeys = false, anyValues = false, anyRight = false;
  QCPRange keys, values, rightValues;
  const QCP::SignDomain keyDomain = logKeys_ ? QCP::sdPositive : QCP::sdBoth;
  const QCP::SignDomain valueDomain = logValues_ ? QCP::sdPositive : QCP::sdBoth;
  for (int i = 0; i < graphCount(); ++i) {
    const QCPGraph* g = graph(i);
    bool found = false;
    const QCPRange k = g->getKeyRange(found, keyDomain);
    Take(keys, anyKeys, k, found);
    found = false;
    const bool onRight = g->valueAxis() == yAxis2;
    const QCPRange v = g->getValueRange(found, onRight ? QCP::sdBoth : valueDomain);
    if (onRight)
      Take(rightValues, anyRight, v, found);
    else
      Take(values, anyValues, v, found);
  }
  if (!anyKeys) keys = logKeys_ ? QCPRange(1, 10) : QCPRange(0, 1);
  if (!anyValues) values = logValues_ ? QCPRange(1e-3, 1) : QCPRange(0, 1);
  if (withKeys) xAxis->setRange(Padded(keys, logKeys_));
  yAxis->setRange(Padded(values, logValues_));
  if (anyRight) yAxis2->setRange(Padded(rightValues, false));
  replot(QCustomPlot::rpQueuedReplot);
}

QString TStudyPlot::Number(double v) const { return locale().toString(v, 'g', 4); }

// The curves' points in sight by pixel column of the axes: where each
// column's points begin in the curve's data, and the rows they span. Made
// once for a view (a full pass, as a replot makes), it lets the search for
// the point nearest the pointer look only at the columns around it and,
// point by point, at those that may hold a nearer one.
struct TStudyPlot::TCursorColumns {
  QCPRange keys, values, rightValues;
  QRect rect;
  QCPAxis::ScaleType keyScale = QCPAxis::stLinear, valueScale = QCPAxis::stLinear;
  std::vector<const QCPGraphDataContainer*> data;
  std::vector<int> sizes;
  struct TCurve {
    std::vector<int> begin;      // column c: points begin[c] .. begin[c + 1] - 1
    std::vector<double> lo, hi;  // the rows of column c's points (lo > hi: none)
  };
  std::vector<TCurve> curves;
};

const TStudyPlot::TCursorColumns& TStudyPlot::CursorColumns() const {
  const int count = std::min(graphCount(), static_cast<int>(curves_.size()));
  std::vector<const QCPGraphDataContainer*> curveData;
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    curveData.push_back(graph(i)->data().data());
    sizes.push_back(graph(i)->data()->size());
  }
  const QRect rect = axisRect()->rect();
  if (columns_ && columns_->keys == xAxis->range() && columns_->values == yAxis->range() &&
      columns_->rightValues == yAxis2->range() && columns_->rect == rect &&
      columns_->keyScale == xAxis->scaleType() && columns_->valueScale == yAxis->scaleType() &&
      columns_->data == curveData && columns_->sizes == sizes)
    return *columns_;
  auto c = std::make_shared<TCursorColumns>();
  c->keys = xAxis->range();
  c->values = yAxis->range();
  c->rightValues = yAxis2->range();
  c->rect = rect;
  c->keyScale = xAxis->scaleType();
  c->valueScale = yAxis->scaleType();
  c->data = curveData;
  c->sizes = sizes;
  const int width = std::max(rect.width(), 1);
  for (int i = 0; i < count; ++i) {
    const QCPGraphDataContainer& points = *graph(i)->data();
    TCursorColumns::TCurve curve;
    curve.begin.assign(static_cast<std::size_t>(width) + 1, 0);
    curve.lo.assign(static_cast<std::size_t>(width), std::numeric_limits<double>::infinity());
    curve.hi.assign(static_cast<std::size_t>(width), -std::numeric_limits<double>::infinity());
    const auto first = points.constBegin();
    const int from = static_cast<int>(points.findBegin(c->keys.lower, false) - first);
    const int to = static_cast<int>(points.findEnd(c->keys.upper, false) - first);
    int column = 0;  // columns up to this one have their beginning
    curve.begin[0] = from;
    for (int k = from; k < to; ++k) {
      const QCPGraphData& p = *(first + k);
      const double x = std::floor(xAxis->coordToPixel(p.key)) - rect.left();
      const int at = static_cast<int>(std::clamp(x, 0.0, static_cast<double>(width - 1)));
      for (; column < at; ++column) curve.begin[static_cast<std::size_t>(column) + 1] = k;
      const double y = graph(i)->valueAxis()->coordToPixel(p.value);
      curve.lo[static_cast<std::size_t>(at)] = std::min(curve.lo[static_cast<std::size_t>(at)], y);
      curve.hi[static_cast<std::size_t>(at)] = std::max(curve.hi[static_cast<std::size_t>(at)], y);
    }
    for (; column < width; ++column) curve.begin[static_cast<std::size_t>(column) + 1] = to;
    c->curves.push_back(std::move(curve));
  }
  columns_ = std::move(c);
  return *columns_;
}

namespace {

// The point of a plot's curves nearest a pixel, as the points are offered.
struct TNearest {
  TNearest(const QCustomPlot& p, double x, double y) : plot(p), px(x), py(y) {}
  const QCustomPlot& plot;
  double px, py;
  const QCPGraph* nearest = nullptr;
  QCPGraphData found;
  double best = std::numeric_limits<double>::infinity();  // squared pixels

  void Consider(const QCPGraph* g, const QCPGraphData& p) {
    const double dx = plot.xAxis->coordToPixel(p.key) - px;
    const double dy = g->valueAxis()->coordToPixel(p.value) - py;
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = g;
      found = p;
    }
  }
};

// The points of curve i in column c (0 <= c < width) that can be nearer than
// the nearest so far, d columns across.
template <class Curve>
void ConsiderColumn(const Curve& curve, std::size_t i, int c, int d, TNearest& n) {
  const auto k = static_cast<std::size_t>(c);
  if (curve.begin[k] == curve.begin[k + 1]) return;
  const double dy = n.py < curve.lo[k]   ? curve.lo[k] - n.py
                    : n.py > curve.hi[k] ? n.py - curve.hi[k]
                                         : 0;
  const double across = std::max(d - 1, 0);
  if (across * across + dy * dy >= n.best) return;
  const QCPGraph* g = n.plot.graph(static_cast<int>(i));
  const auto first = g->data()->constBegin();
  for (int p = curve.begin[k]; p < curve.begin[k + 1]; ++p) n.Consider(g, *(first + p));
}

// The columns outwards from column `at`, while they can hold a nearer point:
// column at +- d holds no point nearer than d - 1 pixels across.
template <class Columns>
void SearchColumns(const Columns& columns, int at, int width, TNearest& n) {
  for (int d = 0; d < width && (d - 1.0) * (d - 1.0) <= n.best; ++d)
    for (std::size_t i = 0; i < columns.curves.size(); ++i) {
      const int sides[2] = {at - d, at + d};
      for (int side = 0; side < (d == 0 ? 1 : 2); ++side) {
        const int c = sides[side];
        if (c >= 0 && c < width) ConsiderColumn(columns.curves[i], i, c, d, n);
      }
    }
}

// No point in sight: the points beside the pointer's key on each of the
// `count` curves.
void ConsiderBeside(int count, TNearest& n) {
  for (int i = 0; i < count; ++i) {
    const QCPGraph* g = n.plot.graph(i);
    const QSharedPointer<QCPGraphDataContainer> points = g->data();
    const auto next = points->findBegin(n.plot.xAxis->pixelToCoord(n.px), false);
    if (next != points->constEnd()) n.Consider(g, *next);
    if (next != points->constBegin()) n.Consider(g, *(next - 1));
  }
}

}  // namespace

std::pair<const QCPGraph*, QCPGraphData> TStudyPlot::Nearest(const QPoint& pixel) const {
  TNearest n(*this, pixel.x(), pixel.y());
  const TCursorColumns& columns = CursorColumns();
  const int width = static_cast<int>(columns.curves.empty() ? 0 : columns.curves[0].lo.size());
  const int at = std::clamp(pixel.x() - columns.rect.left(), 0, std::max(width - 1, 0));
  SearchColumns(columns, at, width, n);
  if (!n.nearest) ConsiderBeside(static_cast<int>(columns.curves.size()), n);
  return {n.nearest, n.found};
}

std::optional<double> TStudyPlot::NearestKey(const QPoint& pixel) const {
  const auto [nearest, found] = Nearest(pixel);
  if (!nearest) return std::nullopt;
  return found.key;
}

QString TStudyPlot::ValueText(const QPoint& pixel) const {
  const auto [nearest, found] = Nearest(pixel);
  if (!nearest) return {};
  const QString key = integerKeys_ ? locale().toString(std::llround(found.key))
                                   : locale().toString(found.key, 'g', 6);
  const QString value = locale().toString(found.value, 'g', 6);
  const QString keyText = keyName_ + QStringLiteral(" = ") + key + QStringLiteral(";  ");
  if (curvesNameValues_) return keyText + nearest->name() + QStringLiteral(" = ") + value;
  return nearest->name() + QStringLiteral(":  ") + keyText + valueName_ + QStringLiteral(" = ") +
         value;
}

void TStudyPlot::mouseDoubleClickEvent(QMouseEvent* e) {
  QCustomPlot::mouseDoubleClickEvent(e);
  ResetView();
}

void TStudyPlot::mouseMoveEvent(QMouseEvent* e) {
  QCustomPlot::mouseMoveEvent(e);
  const bool inside = axisRect()->rect().contains(e->pos());
  if (OnCursor) OnCursor(inside ? ValueText(e->pos()) : QString());
  if (OnPointer) OnPointer(inside ? std::optional<QPoint>(e->pos()) : std::nullopt);
}

void TStudyPlot::mousePressEvent(QMouseEvent* e) {
  QCustomPlot::mousePressEvent(e);
  if (e->button() == Qt::LeftButton) pressed_ = e->pos();
}

void TStudyPlot::mouseReleaseEvent(QMouseEvent* e) {
  QCustomPlot::mouseReleaseEvent(e);
  const std::optional<QPoint> from = pressed_;
  pressed_.reset();
  // A click is a press and release on (nearly) the same pixel: no rectangle.
  if (e->button() == Qt::LeftButton && from && (e->pos() - *from).manhattanLength() <= 3 &&
      axisRect()->rect().contains(e->pos()) && OnClick)
    OnClick(e->pos());
}

void TStudyPlot::leaveEvent(QEvent* e) {
  QCustomPlot::leaveEvent(e);
  if (OnCursor) OnCursor(QString());
  if (OnPointer) OnPointer(std::nullopt);
}

QByteArray TStudyPlot::ImageBytes(TPlotImage kind) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const int w = width(), h = height();
  switch (kind) {
    case TPlotImage::Png:
    case TPlotImage::Jpeg: {
      const QImage image = toPixmap(w, h).toImage().convertToFormat(QImage::Format_RGB32);
      image.save(&buffer, kind == TPlotImage::Png ? "PNG" : "JPEG",
                 kind == TPlotImage::Png ? -1 : 90);
      break;
    }
    case TPlotImage::Svg: bytes = ClippedSvg(*this, w, h, windowTitle()); break;
    case TPlotImage::Pdf: {
      QPdfWriter pdf(&buffer);
      pdf.setResolution(96);
      pdf.setPageSize(QPageSize(QSizeF(w * 0.75, h * 0.75), QPageSize::Point));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      QCPPainter painter;
      painter.begin(&pdf);
      toPainter(&painter, w, h);
      painter.end();
      break;
    }
  }
  return bytes;
}

bool TStudyPlot::SaveImage(const std::string& fileName, TPlotImage kind) {
  const QByteArray bytes = ImageBytes(kind);
  if (bytes.isEmpty()) return false;
  return fa::base::WriteFileBytes(
      fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace fa::graph
