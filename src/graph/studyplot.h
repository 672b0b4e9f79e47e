// A graph of the study window on QCustomPlot: named curves with a legend,
// round ticks (integers for harmonic numbers, powers of ten on a logarithmic
// axis), a horizontal axis that switches between a linear and a logarithmic
// scale, zoom by the wheel and by a dragged rectangle, the whole view back by
// a double click, the value under the cursor, and saving as PNG, JPEG, SVG or
// PDF.
#pragma once

#include <QColor>
#include <QSharedPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcustomplot.h>

namespace fa::graph {

// One curve: its name in the legend, its colour and its points (sorted by key).
struct TPlotCurve {
  QString Name;
  QColor Color;
  QSharedPointer<QCPGraphDataContainer> Data;
  Qt::PenStyle Style = Qt::SolidLine;
  // Drawn over the other curves (the function under its series).
  bool OnTop = false;
  // Measured on the axis at the right (the errors beside the values).
  bool RightAxis = false;
};

// The image kinds a graph is saved as, in the order of kPlotImageFilter.
enum class TPlotImage : std::uint8_t { Png, Jpeg, Svg, Pdf };
// The save dialog's filter: one entry per kind, in the order above.
inline constexpr const char* kPlotImageFilter =
    "PNG (*.png)|*.png|JPEG (*.jpg)|*.jpg|SVG (*.svg)|*.svg|PDF (*.pdf)|*.pdf";
// The kind a file name asks for by its extension (any case: .png, .jpg,
// .jpeg, .svg, .pdf); otherwise the kind of the filter chosen, whose
// extension is then appended to name.
TPlotImage PlotImageKind(QString& name, int filterIndex);

// A curve with fewer points than this is drawn as marked points with their
// values beside them: a line through one or two points says nothing.
inline constexpr int kFewPoints = 3;

class TStudyPlot : public QCustomPlot {
 public:
  // integerKeys: the horizontal axis counts (n, M): integer ticks. logValues:
  // the vertical axis is logarithmic (values of 0 and below are left out).
  TStudyPlot(QWidget* parent, const char* name, bool integerKeys, bool logValues);

  void SetAxisNames(const QString& keys, const QString& values);
  // The name of the axis at the right, shown while a curve is measured on it.
  void SetRightAxisName(const QString& name);
  // Replaces the curves and shows all of them (ResetView); with keepKeys the
  // horizontal range stays as the user left it (the curves of another M).
  void SetCurves(std::vector<TPlotCurve> curves, bool keepKeys = false);
  void Clear() { SetCurves({}); }
  // The horizontal axis logarithmic (keys of 0 and below are left out) or
  // linear; the view is reset.
  void SetLogKeys(bool log);
  // Every point of every curve in sight, the ranges padded so that no curve
  // lies on the frame.
  void ResetView();
  // The ranges of the values only (withKeys: of the keys too).
  void ResetValues(bool withKeys = false);
  // The point of the data nearest a pixel of the widget (on the screen, over
  // every curve) as the status line shows it, with the decimal separator in
  // use: "n = 11;  Cn = 0,115742" where the curves name their values (the
  // spectrum, the convergence), else named by its curve: "f(X):  X = 0,5;
  // Y = 1". Empty when no curve has a point.
  QString ValueText(const QPoint& pixel) const;
  // The curves' names are the names of their values (true) or of the curves
  // of the graph's values (false, the default).
  void SetCurvesNameValues(bool on) { curvesNameValues_ = on; }
  // Called with ValueText as the mouse moves over the graph (empty when it
  // leaves).
  std::function<void(const QString&)> OnCursor;
  // The key of the data point nearest a pixel (none when no curve has one).
  std::optional<double> NearestKey(const QPoint& pixel) const;
  // Called as the pointer moves over the axes (with its pixel) and when it
  // leaves them (none); and for a click that dragged no rectangle.
  std::function<void(std::optional<QPoint>)> OnPointer;
  std::function<void(const QPoint&)> OnClick;
  // Text, lines and markers at `scale` times their size (1: as made).
  void SetScale(double scale);
  double Scale() const { return scale_; }
  // The graph as an image file of the given kind, of the widget's size
  // (replacing the file; false when it cannot be written).
  bool SaveImage(const std::string& fileName, TPlotImage kind);
  // The graph's bytes in that kind (what SaveImage writes).
  QByteArray ImageBytes(TPlotImage kind);

  const std::vector<TPlotCurve>& Curves() const { return curves_; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  // The graphs and the value labels of few-point curves made again from
  // curves_; the view reset, or only its values with keepKeys.
  void Rebuild(bool keepKeys = false);
  QString Number(double v) const;
  // A curve of fewer than kFewPoints points: its points marked and labelled.
  void MarkFewPoints(QCPGraph* g, const TPlotCurve& c);
  // The nearest point of the curves to a pixel: its graph (null: none) and point.
  std::pair<const QCPGraph*, QCPGraphData> Nearest(const QPoint& pixel) const;
  double scale_ = 1;
  double fontPoints_ = 0;  // the text's size at scale 1
  std::optional<QPoint> pressed_;

  bool integerKeys_;
  bool logValues_;
  bool logKeys_ = false;
  bool curvesNameValues_ = false;
  QString keyName_, valueName_;
  std::vector<TPlotCurve> curves_;
  // The points by column for ValueText, kept while the view is the same.
  struct TCursorColumns;
  const TCursorColumns& CursorColumns() const;
  mutable std::shared_ptr<TCursorColumns> columns_;
};

}  // namespace fa::graph
