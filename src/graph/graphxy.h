// The graph panel: a plain object that turns a host panel into a self-scaling
// plot of tabulated functions. It creates four children on the host (frame,
// drawing field, colour swatch, title label), keeps the scales and the pen, and
// draws into the drawing field's bitmap (a QImage of the field's size).
#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/dialogs.h"
#include "base/graphpanel.h"
#include "base/types.h"

namespace fa::graph {

// The panel a graph is made in: 577 x 545 pixels (its field is 557 x 501).
inline constexpr int kGraphPanelWidth = 577;
inline constexpr int kGraphPanelHeight = 545;

// Maps the window's font faces ("MS Sans Serif", "Courier New") to faces a
// Linux desktop has, so texts keep their size. Safe to call more than once.
void InstallFontSubstitutes();

// Pen modes of the field: plain copy, or not-xor (pixel := ~(pen ^ pixel) on RGB).
enum class TPenMode { Copy, NotXor };
enum class TPenStyle { Solid };

// The drawing field ("WImgXY"): shows its bitmap and forwards the mouse buttons
// and drags with the pointer's column.
class TGraphField : public QWidget {
 public:
  TGraphField(QWidget* parent, int width, int height);

  QImage& Bitmap() { return bitmap_; }
  const QImage& Bitmap() const { return bitmap_; }

  std::function<void(int)> OnMouseDown, OnMouseMove, OnMouseUp;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QImage bitmap_;
};

class TGraphXY {
 public:
  // Creates the children on host (none when the host is below 63 x 67). The
  // graph's message boxes go to dialogs, which must outlive the graph.
  TGraphXY(QWidget* host, base::IDialogs& dialogs);
  static TGraphXY* Create(QWidget* host, base::IDialogs& dialogs) {
    return new TGraphXY(host, dialogs);
  }
  // Frees the children (when they still exist), then the object itself.
  void Release();
  ~TGraphXY();
  TGraphXY(const TGraphXY&) = delete;
  TGraphXY& operator=(const TGraphXY&) = delete;

  void SetTitle(const std::string& text);
  void SetYFormat(const std::string& format);
  void Clear();
  // Fits the scales to points when the graph has none, then draws them.
  void Plot(base::TGraphArr points, base::TColor color);
  // Draws points on the scales already set.
  void AddPlot(base::TGraphArr points, base::TColor color);
  // Fits the scales to the points of all the curves together (as Plot fits
  // them to one curve: AutoScale's checks and boxes, limiting in a copy of the
  // points), then draws each curve in order as AddPlot does. Curves without
  // points are left out; when none is left nothing happens.
  void PlotCurves(const std::vector<std::pair<base::TGraphArr, base::TColor>>& curves);
  // Writes the field as <base>.jpg (kind 'J'/'j') or <base>.bmp ('B'/'b').
  // Throws std::runtime_error when the file cannot be created or written.
  void SaveToFile(const std::string& fileName, char kind);

  // Mouse handlers of the drawing field (pointer column within the field).
  void ImageMouseDown(int x);
  void ImageMouseMove(int x);
  void ImageMouseUp(int x);

  // Point index for a field column: -1 for none.
  std::int32_t PointIndexAt(int x, const base::TGraphArr& points) const;

  // --- read access (the window and tests) ---
  bool HasField() const { return !Image.isNull(); }
  // The field's bitmap; null image when there is no field.
  QImage FieldImage() const;
  TGraphField* FieldWidget() const { return Image.data(); }
  QFrame* BevelWidget() const { return Bevel.data(); }
  QLabel* SwatchWidget() const { return Swatch.data(); }
  QLabel* TitleWidget() const { return TitleLabel.data(); }
  std::string TitleCaption() const;
  const std::string& GetTitle() const { return Title; }
  const std::string& GetXFormat() const { return XFormat; }
  const std::string& GetYFormat() const { return YFormat; }
  const base::TGraphArr& GetPoints() const { return Points; }
  base::Extended GetXMin() const { return XMin; }
  base::Extended GetXMax() const { return XMax; }
  base::Extended GetYMin() const { return YMin; }
  base::Extended GetYMax() const { return YMax; }
  base::Extended GetXLow() const { return XLow; }
  base::Extended GetXHigh() const { return XHigh; }
  base::Extended GetYLow() const { return YLow; }
  base::Extended GetYHigh() const { return YHigh; }
  base::Extended GetXRange() const { return XRange; }
  base::Extended GetYRange() const { return YRange; }
  base::Extended GetXAxis() const { return XAxis; }
  base::Extended GetYAxis() const { return YAxis; }
  base::Extended GetXScale() const { return XScale; }
  base::Extended GetYScale() const { return YScale; }
  bool IsMarkerShown() const { return MarkerShown; }
  std::int32_t GetMarkerX() const { return MarkerX; }
  base::TColor GetBackColor() const { return BackColor; }

 private:
  void CreateControls(QWidget* panel);
  void FreeControls();
  void FillField();
  void Redraw();
  void CalcScales();
  void CalcXScale();
  void CalcYScale();
  void DrawGrid();
  void DrawXGrid();
  void DrawYGrid();
  void DrawVLine(base::TColor color, const std::string& text, base::Extended x);
  void DrawHLine(base::TColor color, const std::string& text, base::Extended y);
  void DrawLabel(std::int64_t left, std::int64_t top, const std::string& text, base::TColor color);
  bool XToPixel(base::Extended x, std::int64_t& col) const;
  bool YToPixel(base::Extended y, std::int64_t& row) const;
  void AutoScale(base::TGraphArr& points);
  void ShowMarker(int x);
  void MoveMarker(int x);
  void HideMarker();
  void SavePen();
  void RestorePen();
  void SelectMarkerPen();
  void ShowPointText(int x);
  void MarkerLine(int x);
  // Move-to / line-to on the field with the current pen, end pixel excluded.
  void MoveTo(std::int64_t x, std::int64_t y);
  void LineTo(std::int64_t x, std::int64_t y);
  void Changed();
  int FieldW() const;
  int FieldH() const;

  // Where the message boxes go (not owned).
  base::IDialogs& Boxes;
  // Fields, in declaration order.
  QPointer<QWidget> Host;
  QPointer<TGraphField> Image;
  QPointer<QFrame> Bevel;
  QPointer<QLabel> Swatch;
  QPointer<QLabel> TitleLabel;
  bool Ready = false;
  bool InspectEnabled = false;
  bool MarkerPenSet = false;
  bool ButtonDown = false;
  base::TColor MarkerColor{255, 127, 0};
  TPenMode SavedPenMode = TPenMode::Copy;
  TPenStyle SavedPenStyle = TPenStyle::Solid;
  base::TColor SavedPenColor{};
  bool MarkerShown = false;
  std::int32_t MarkerX = 0;
  std::string Title;
  base::TColor BackColor{255, 255, 255};
  std::uint16_t XDivisions = 0;
  std::uint16_t YDivisions = 0;
  base::TColor GridColor{};
  base::TGraphArr Points;
  base::Extended XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  base::Extended XLow = 0, XHigh = 0, YLow = 0, YHigh = 0;
  base::Extended XRange = 0, YRange = 0;
  base::Extended XAxis = 0, YAxis = 0;
  base::Extended XScale = 0, YScale = 0;
  base::TColor AxisColor{};
  std::string XFormat;
  std::string YFormat;
  std::string FontName;
  std::int32_t FontSize = 0;

  // The field's pen and pen position.
  TPenMode PenMode = TPenMode::Copy;
  TPenStyle PenStyle = TPenStyle::Solid;
  base::TColor PenColor{};
  std::int64_t PenX = 0, PenY = 0;
};

// The graph panel seen by the computation (App.GraphP and the others).
// Does not own the graph.
class TGraphXYPanel final : public base::IGraphPanel {
 public:
  explicit TGraphXYPanel(TGraphXY* graph) : graph_(graph) {}
  void SetTitle(const std::string& title) override { graph_->SetTitle(title); }
  void SetYFormat(const std::string& format) override { graph_->SetYFormat(format); }
  void Clear() override { graph_->Clear(); }
  void Plot(base::TGraphArr points, base::TColor color) override {
    graph_->Plot(std::move(points), color);
  }
  void AddPlot(base::TGraphArr points, base::TColor color) override {
    graph_->AddPlot(std::move(points), color);
  }
  TGraphXY* Graph() const { return graph_; }

 private:
  TGraphXY* graph_;
};

}  // namespace fa::graph
