/*
 * Gives a QLineEdit's text and background to code that knows only IEdit; once the widget is
 * deleted, the QPointer makes reads return an empty string and writes do nothing.
 */
#include "qtedit.h"

#include <QApplication>
#include <QPalette>

using namespace fa::base;

namespace fa::window {

std::string TQtEdit::Text() const { return edit_ ? edit_->text().toStdString() : std::string(); }

void TQtEdit::SetText(const std::string& text) {
  if (edit_) edit_->setText(QString::fromStdString(text));
}

void TQtEdit::SetColor(TEditColor color) {
  if (!edit_) return;
  QPalette pal = edit_->palette();
  // The normal colour comes from the application's palette, since the edit's own may already hold
  // cream.
  const QColor base = color == TEditColor::Cream
                          ? CreamColor()
                          : QApplication::palette(edit_).color(QPalette::Active, QPalette::Base);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::Base, base);
  edit_->setPalette(pal);
}

QColor EditBackground(const QLineEdit* edit) {
  return edit->palette().color(QPalette::Active, QPalette::Base);
}

}  // namespace fa::window
