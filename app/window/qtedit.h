// A QLineEdit as number entry and the calculator see it.
#pragma once

#include <QLineEdit>
#include <QPointer>

#include "base/edit.h"

namespace fa::window {

// Cream, the background of an edit whose last read failed.
inline QColor CreamColor() { return QColor(base::kCreamR, base::kCreamG, base::kCreamB); }

class TQtEdit : public base::IEdit {
 public:
  explicit TQtEdit(QLineEdit* edit) : edit_(edit) {}
  std::string Text() const override;
  void SetText(const std::string& text) override;
  // Window: the palette's base colour; Cream: RGB(255, 251, 240). The colour
  // stays until the next read sets it again; typing does not change it.
  void SetColor(base::TEditColor color) override;

 private:
  QPointer<QLineEdit> edit_;
};

// The background an edit shows now.
QColor EditBackground(const QLineEdit* edit);

}  // namespace fa::window
