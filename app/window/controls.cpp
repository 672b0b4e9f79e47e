#include "controls.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace fa::window {

QFont WindowFont(int points) {
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPointSize(points);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

QFont JournalFont() {
  QFont f(QStringLiteral("Courier New"));
  f.setPointSize(8);
  f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  f.setFixedPitch(true);
  return f;
}

QFrame* MakePanel(QWidget* parent, const char* name, int l, int t, int w, int h) {
  auto* p = Make<QFrame>(parent, name);
  p->setFrameShape(QFrame::Panel);
  p->setFrameShadow(QFrame::Raised);
  p->setLineWidth(1);
  p->setGeometry(l, t, w, h);
  return p;
}

// A label sized to its text.
QLabel* MakeLabel(QWidget* parent, const char* name, int l, int t, const char* text) {
  auto* lb = Make<QLabel>(parent, name);
  lb->setText(QString::fromUtf8(text));
  lb->setTextFormat(Qt::PlainText);
  lb->move(l, t);
  lb->adjustSize();
  return lb;
}

// A label of fixed size whose text wraps at word boundaries.
QLabel* MakeWrapLabel(QWidget* parent, const char* name, int l, int t, int w, int h,
                      const char* text) {
  auto* lb = Make<QLabel>(parent, name);
  lb->setText(QString::fromUtf8(text));
  lb->setTextFormat(Qt::PlainText);
  lb->setWordWrap(true);
  lb->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lb->setGeometry(l, t, w, h);
  return lb;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int l, int t, int w, int h,
                    const QString& text) {
  auto* e = Make<QLineEdit>(parent, name);
  e->setGeometry(l, t, w, h);
  e->setText(text);
  e->setCursorPosition(0);
  return e;
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, int l, int t, int w, int h,
                             TGlyph glyph, const char* hint) {
  auto* b = Make<QToolButton>(parent, name);
  b->setGeometry(l, t, w, h);
  b->setIcon(QIcon(GlyphPixmap(glyph)));
  b->setIconSize(QSize(16, 16));
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setToolTip(QString::fromUtf8(hint));
  b->setFocusPolicy(Qt::NoFocus);  // a speed button never takes the focus
  b->setAutoRaise(false);
  return b;
}

// An editable drop-down box. Typing a text that differs from the selected
// item's text deselects the item (index -1); picking an item selects it again.
QComboBox* MakeCombo(QWidget* parent, const char* name, int l, int t, int w, int h,
                     std::initializer_list<const char*> items, int selected) {
  auto* cb = Make<QComboBox>(parent, name);
  cb->setEditable(true);
  cb->setInsertPolicy(QComboBox::NoInsert);
  cb->setCompleter(nullptr);
  cb->setGeometry(l, t, w, h);
  for (const char* it : items) cb->addItem(QString::fromUtf8(it));
  cb->setCurrentIndex(selected);
  QObject::connect(cb, &QComboBox::editTextChanged, cb, [cb](const QString& text) {
    const int index = cb->currentIndex();
    if (index < 0 || text == cb->itemText(index)) return;
    // QComboBox keeps the old index while its text is edited, and setting the
    // index to -1 empties the text: put the typed text and the cursor back.
    QLineEdit* le = cb->lineEdit();
    const int cursor = le->cursorPosition();
    // text may be the box's own, which the next line changes: a copy.
    const QString typed = text;  // NOLINT(performance-unnecessary-copy-initialization)
    cb->setCurrentIndex(-1);
    le->setText(typed);
    le->setCursorPosition(cursor);
  });
  cb->lineEdit()->setCursorPosition(0);
  return cb;
}

void TListBox::keyPressEvent(QKeyEvent* e) {
  const bool arrow = e->key() == Qt::Key_Down || e->key() == Qt::Key_Up;
  if (arrow && e->modifiers() == Qt::NoModifier && selectedItems().isEmpty() && currentItem()) {
    currentItem()->setSelected(true);
    e->accept();
    return;
  }
  QListWidget::keyPressEvent(e);
}

}  // namespace fa::window
