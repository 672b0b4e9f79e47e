// Factories of the window's controls in the form designer's manner: a named
// widget at a pixel rectangle with its text, and the window's two fonts.
#pragma once

#include <QFont>
#include <QListWidget>
#include <QString>
#include <QWidget>
#include <initializer_list>

#include "glyphs.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace fa::window {

QFont WindowFont(int points);
QFont JournalFont();

// A child widget of type W with an object name.
template <class W>
W* Make(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QFrame* MakePanel(QWidget* parent, const char* name, int l, int t, int w, int h);
QLabel* MakeLabel(QWidget* parent, const char* name, int l, int t, const char* text);
QLabel* MakeWrapLabel(QWidget* parent, const char* name, int l, int t, int w, int h,
                      const char* text);
QLineEdit* MakeEdit(QWidget* parent, const char* name, int l, int t, int w, int h,
                    const QString& text);
// A flat button with a picture and a hint.
QToolButton* MakeSpeedButton(QWidget* parent, const char* name, int l, int t, int w, int h,
                             TGlyph glyph, const char* hint);
// An editable combo box: typing into it makes its item index -1.
QComboBox* MakeCombo(QWidget* parent, const char* name, int l, int t, int w, int h,
                     std::initializer_list<const char*> items, int selected);

// A list box: an entry is chosen only by the user (a click, the arrow keys,
// Enter), never by the focus coming in. With nothing chosen, the entry under
// the cursor (the first one once the list has the focus) is chosen by the
// first arrow key rather than passed over.
class TListBox : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace fa::window
