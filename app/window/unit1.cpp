#include "unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QToolButton>
#include <cmath>
#include <exception>
#include <new>

#include "calc/minicalc.h"
#include "numtext/numtext.h"
#include "core/appstate.h"
#include "core/export.h"
#include "base/fp.h"
#include "genfunc/genfunc.h"
#include "core/journalsave.h"
#include "core/run.h"
#include "editadapter.h"
#include "glyphs.h"
#include "uithread.h"
#include "graph/graphxy.h"

const char* const kForm1Caption =
    "  Аппроксимация рядами Фурье табличных функций, созданных с помощью unit MATH. Ver.3.3."
    " (c) 2026 fourier-approx";

namespace {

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

template <class W>
W* Make(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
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
    const QString typed = text;
    cb->setCurrentIndex(-1);
    le->setText(typed);
    le->setCursorPosition(cursor);
  });
  cb->lineEdit()->setCursorPosition(0);
  return cb;
}

// The memo's text: the lines joined, each with its line break.
QString JournalString(const std::vector<std::string>& lines) {
  std::string text;
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  text.reserve(size);
  for (const auto& l : lines) {
    text += l;
    text.push_back('\n');
  }
  return QString::fromStdString(text);
}

// A document for the memo holding the lines, laid out for a plain-text view.
// Built on any thread: a journal of hundreds of thousands of lines takes
// seconds to build, and the memo then only has to show it.
std::unique_ptr<QTextDocument> JournalDocument(const std::vector<std::string>& lines,
                                               const QFont& font) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setUndoRedoEnabled(false);  // nothing to undo in a fresh journal
  doc->setDocumentLayout(new QPlainTextDocumentLayout(doc.get()));
  doc->setDefaultFont(font);
  doc->setPlainText(JournalString(lines));
  // Each line's layout object, made here rather than when the memo takes
  // the document.
  for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) b.layout();
  return doc;
}

// Collects the lines a run writes and puts them into the memo in one go;
// emptying the journal takes effect at once. Clear, Add and Prepare may be
// called from the run's worker thread; Flush is called on the window's thread.
class TMemoJournal : public IJournal {
 public:
  explicit TMemoJournal(TForm1& form) : form_(form), font_(form.MemoReport->font()) {}
  void Clear() override {
    lines_.clear();
    cleared_ = true;
    OnUiThread([this] { form_.SetJournalLines({}); });
  }
  void Add(std::string line) override { lines_.push_back(std::move(line)); }
  // Builds the document of the new journal for the window's thread. When that
  // fails (memory), Flush puts the lines in itself.
  void Prepare(QThread* target) noexcept {
    if (!cleared_ || lines_.empty()) return;
    try {
      auto doc = JournalDocument(lines_, font_);
      doc->moveToThread(target);
      prepared_ = std::move(doc);
      std::vector<std::string>().swap(lines_);
    } catch (...) {
      prepared_.reset();
    }
  }
  void Flush() {
    if (prepared_) {
      form_.SetJournalDocument(std::move(prepared_));
      return;
    }
    if (lines_.empty()) return;
    std::vector<std::string> lines = std::move(lines_);
    lines_.clear();
    if (cleared_) {
      form_.SetJournalLines(lines);
      return;
    }
    // Appending to what the memo holds (the user's text included).
    std::string text = form_.MemoReport->toPlainText().toStdString();
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
    for (const auto& l : lines) {
      text += l;
      text.push_back('\n');
    }
    form_.MemoReport->setPlainText(QString::fromStdString(text));
  }

 private:
  TForm1& form_;
  const QFont font_;
  std::vector<std::string> lines_;
  std::unique_ptr<QTextDocument> prepared_;
  bool cleared_ = false;
};

constexpr Extended kPi = 3.14159265358979323851L;

}  // namespace

void RunHandler(const std::function<void()>& body) {
  std::string failure;
  try {
    body();
    return;
  } catch (const std::bad_alloc&) {
    failure = kOutOfMemoryText;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "Неизвестная ошибка";
  }
  try {
    Dialogs().Message(MsgKind::Error, failure);
  } catch (...) {
    // No box can be shown: the failure ends the handler quietly.
  }
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  InstallFontSubstitutes();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kForm1Caption));
  setWindowIcon(AppIcon());
  setFont(WindowFont(8));
  CreateControls();
  SetTabOrder();
  ConnectHandlers();
  FormCreate();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);

  // Menu.
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  N1 = MainMenu1->addMenu(QStringLiteral("Файлы"));
  N1->setObjectName(QStringLiteral("N1"));
  Harvex1 = N1->addAction(QStringLiteral("Экспорт спектра по формату системы Harvex"));
  Harvex1->setObjectName(QStringLiteral("Harvex1"));
  Lumivar1 = N1->addAction(QStringLiteral("Экспорт спектра по формату классов Lumivar"));
  Lumivar1->setObjectName(QStringLiteral("Lumivar1"));
  N2 = N1->addSeparator();
  N2->setObjectName(QStringLiteral("N2"));
  N3 = N1->addAction(QStringLiteral("Выход"));
  N3->setObjectName(QStringLiteral("N3"));

  // Page control with the journal and the three graphs.
  PageControl1 = Make<QTabWidget>(client, "PageControl1");
  PageControl1->setGeometry(305, 4, 592, 634);
  TabSheet1 = Make<QWidget>(nullptr, "TabSheet1");
  TabSheet2 = Make<QWidget>(nullptr, "TabSheet2");
  TabSheet3 = Make<QWidget>(nullptr, "TabSheet3");
  TabSheet4 = Make<QWidget>(nullptr, "TabSheet4");
  PageControl1->addTab(TabSheet1, QStringLiteral("Журнал операций"));
  PageControl1->addTab(TabSheet2, QStringLiteral("График полинома"));
  PageControl1->addTab(TabSheet3, QStringLiteral("Полином и аппроксимация DTF"));
  PageControl1->addTab(TabSheet4, QStringLiteral("График абс. ошибки"));
  PageControl1->setCurrentIndex(0);

  Panel1 = MakePanel(TabSheet1, "Panel1", 0, 0, 577, 601);
  Label5 = MakeLabel(Panel1, "Label5", 8, 38, "Журнал операций");
  CBoxReportCmd = MakeCombo(Panel1, "CBoxReportCmd", 7, 11, 257, 21,
                            {"Очистить журнал", "Сохранить журнал в файл"}, 0);
  SpButRunReportFunc = MakeSpeedButton(Panel1, "SpButRunReportFunc", 276, 10, 24, 24, TGlyph::Run,
                                       "Выполнить выбранную функцию журнала");
  MemoReport = Make<QPlainTextEdit>(Panel1, "MemoReport");
  MemoReport->setGeometry(8, 58, 561, 535);
  MemoReport->setFont(JournalFont());
  MemoReport->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoReport->setWordWrapMode(QTextOption::NoWrap);
  MemoReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoReport->setTabChangesFocus(true);

  Label20 = MakeWrapLabel(
      TabSheet2, "Label20", 7, 3, 498, 45,
      "График полинома, а также графики интеграла и абсолютной ошибки между точным и "
      "квадратурным способом вычисления интегралов представлены на этой и последующих вкладках. "
      "Графики автомасштабируются. Детали смотрим с помощью Click на поле графика.");
  SpButSavePolinomGraphic =
      MakeSpeedButton(TabSheet2, "SpButSavePolinomGraphic", 513, 16, 24, 22, TGlyph::Floppy,
                      "Сохранить график P(X) в файл как *.jpg");
  PanelP = MakePanel(TabSheet2, "PanelP", 0, 56, 577, 545);

  Label18 = MakeWrapLabel(
      TabSheet3, "Label18", 8, 4, 481, 43,
      "Совместный график табличной функции на базе полинома F(X) и ее аппроксимации рядом Фурье "
      "( DTF ).  Детали смотрим с помощью Click на поле графика. Расшифровка деталей идет по "
      "графику аппроксимации.");
  SpButSaveGraphIntegtal = MakeSpeedButton(TabSheet3, "SpButSaveGraphIntegtal", 528, 16, 24, 22,
                                           TGlyph::Floppy, "Сохранить график в файл как *.jpg");
  PanelI = MakePanel(TabSheet3, "PanelI", 0, 56, 577, 545);

  Label19 = Make<QLabel>(TabSheet4, "Label19");
  Label19->setTextFormat(Qt::PlainText);
  Label19->setFont(WindowFont(9));
  Label19->setText(QStringLiteral("AbsError(X) = F(X) [квадратурой] -  F(X) [точное]"));
  Label19->move(4, 4);
  Label19->adjustSize();
  Label21 = MakeWrapLabel(TabSheet4, "Label21", 4, 20, 493, 33,
                          "При значениях X соответствующих первым четырем точкам  табличного "
                          "представления  P(X) алгоритм автоматически использует упрощенные "
                          "квадратуры, что приводит к пикам ошибки. ");
  SpButSaveAbsErrorGraphic =
      MakeSpeedButton(TabSheet4, "SpButSaveAbsErrorGraphic", 508, 16, 24, 22, TGlyph::Floppy,
                      "Сохранить график AbsError в файл как *.jpg");
  PanelD = MakePanel(TabSheet4, "PanelD", 0, 56, 577, 545);

  // Choice of the generating function.
  Panel3 = MakePanel(client, "Panel3", 0, 8, 297, 158);
  Label1 = MakeLabel(Panel3, "Label1", 8, 8, "Выбор  порождающей функции");
  LBoxSelFunc = Make<QListWidget>(Panel3, "LBoxSelFunc");
  LBoxSelFunc->setGeometry(8, 24, 281, 81);
  LBoxSelFunc->setSelectionMode(QAbstractItemView::SingleSelection);
  LBoxSelFunc->setUniformItemSizes(true);
  for (const char* t : kGenFuncListTexts) {
    auto* item = new QListWidgetItem(QString::fromUtf8(t), LBoxSelFunc);
    item->setSizeHint(QSize(260, 13));
  }
  LBoxSelFunc->setCurrentRow(-1);
  LBoxSelFunc->clearSelection();
  Label2 = MakeLabel(Panel3, "Label2", 8, 112, "Выбранная порождающая функция");
  EditSelectFunc = MakeEdit(Panel3, "EditSelectFunc", 8, 128, 281, 21, QString());

  // Interval, parameter and the value setter. The shipped interval is written
  // with the separator in use, so that it can be run as it stands.
  const TShippedRunTexts shipped = ShippedRunTexts();
  Panel2 = MakePanel(client, "Panel2", 5, 169, 292, 121);
  Label4 = MakeLabel(Panel2, "Label4", 12, 4, "Начальное значение Xb ");
  EditXB = MakeEdit(Panel2, "EditXB", 15, 22, 130, 21,
                    QString::fromStdString(shipped.XB));
  Label7 = MakeLabel(Panel2, "Label7", 157, 5, "Конечное значение Xe");
  EditXE = MakeEdit(Panel2, "EditXE", 157, 22, 130, 21,
                    QString::fromStdString(shipped.XE));
  Label6 = MakeLabel(Panel2, "Label6", 20, 44, "Параметр Parm");
  EditParm = MakeEdit(Panel2, "EditParm", 15, 62, 130, 21, QString::fromStdString(shipped.Parm));
  Label10 = MakeLabel(Panel2, "Label10", 155, 46, "Задатчик значений ");
  EditScale = MakeEdit(Panel2, "EditScale", 155, 62, 65, 21, QStringLiteral("1"));
  EditScale->setToolTip(QStringLiteral("Множитель для Pi или  E"));
  SpButPi = MakeSpeedButton(Panel2, "SpButPi", 226, 62, 24, 24, TGlyph::DotPi, "Умножить на ПИ ");
  SpButE = MakeSpeedButton(Panel2, "SpButE", 257, 61, 24, 24, TGlyph::DotE, "Умножить на Е ");
  CbBoxXbXeX = MakeCombo(Panel2, "CbBoxXbXeX", 153, 92, 129, 21,
                         {" Поместить в  Xe", " Поместить в  Xb"}, 0);

  // Run controls.
  Panel6 = MakePanel(client, "Panel6", 8, 293, 289, 169);
  Label26 = MakeLabel(Panel6, "Label26", 16, 8, "Управление аппроксимацией");
  Label8 = MakeLabel(Panel6, "Label8", 18, 30, "Число точек ");
  EditNumP = MakeEdit(Panel6, "EditNumP", 92, 26, 46, 21, QString::fromStdString(shipped.Points));
  SpButCalcDTF = MakeSpeedButton(Panel6, "SpButCalcDTF", 244, 26, 24, 24, TGlyph::Run,
                                 "Вычислить DTF в области Xb до Xe ");
  CheckBoxOutDeg = Make<QCheckBox>(Panel6, "CheckBoxOutDeg");
  CheckBoxOutDeg->setGeometry(16, 50, 153, 17);
  CheckBoxOutDeg->setText(QStringLiteral("Вывод фазы в градусах"));
  CheckBoxOutDeg->setChecked(false);
  Label12 = MakeLabel(Panel6, "Label12", 16, 71, "Метод вычисления интегралов DTF");
  CmbBoxDTFMhet = MakeCombo(Panel6, "CmbBoxDTFMhet", 16, 88, 208, 21,
                            {"Метод трапеций", "Симпсон M и Симпсон"}, 0);
  Label22 = MakeLabel(Panel6, "Label22", 16, 120, "Вид DTF-отчета");
  ComboBoxReportStyle = MakeCombo(Panel6, "ComboBoxReportStyle", 16, 136, 105, 21,
                                  {"DTF- суммы", "Абс. ошибки"}, 1);
  Label25 = MakeLabel(Panel6, "Label25", 128, 118, "Вид DTF-коэфф.");
  ComboBoxDTFCoeffStyle =
      MakeCombo(Panel6, "ComboBoxDTFCoeffStyle", 128, 136, 97, 21, {"Cn, Pn", "An, Bn"}, 0);

  // Calculator.
  Panel4 = MakePanel(client, "Panel4", 9, 465, 288, 144);
  Label17 = MakeLabel(Panel4, "Label17", 8, 8, "Минимальный калькулятор");
  Label3 = MakeLabel(Panel4, "Label3", 9, 33, "Op1");
  EditOp1 = MakeEdit(Panel4, "EditOp1", 42, 29, 154, 21, QStringLiteral("0"));
  Label9 = MakeLabel(Panel4, "Label9", 10, 59, "Op2");
  EditOp2 = MakeEdit(Panel4, "EditOp2", 42, 56, 155, 21, QStringLiteral("1"));
  Label16 = MakeLabel(Panel4, "Label16", 10, 86, "Итог");
  EditRes = MakeEdit(Panel4, "EditRes", 41, 82, 155, 21, QString());
  SpButPlus = MakeSpeedButton(Panel4, "SpButPlus", 215, 30, 24, 24, TGlyph::Plus, "Итог = Op1 + Op2");
  SpButMinus =
      MakeSpeedButton(Panel4, "SpButMinus", 247, 30, 24, 24, TGlyph::Minus, "Итог = Op1 - Op2");
  SpButMult = MakeSpeedButton(Panel4, "SpButMult", 215, 62, 24, 24, TGlyph::Mult, "Итог = Op1 * Op2");
  SpButDiv = MakeSpeedButton(Panel4, "SpButDiv", 247, 62, 24, 24, TGlyph::Div, "Итог = Op1 / Op2");
  SpButFunc = MakeSpeedButton(Panel4, "SpButFunc", 41, 111, 24, 24, TGlyph::Func,
                              "Итог = Вычислить функцию ");
  CbBoxSelFunc = MakeCombo(Panel4, "CbBoxSelFunc", 75, 113, 198, 21, {}, -1);
  for (const char* t : kCalcFuncItemTexts) CbBoxSelFunc->addItem(QString::fromUtf8(t));
  CbBoxSelFunc->setCurrentIndex(0);
  CbBoxSelFunc->setMaxVisibleItems(12);
  CbBoxSelFunc->lineEdit()->setCursorPosition(0);

  // Panels stacked as the window holds them (the function choice last).
  PageControl1->raise();
  Panel2->raise();
  Panel6->raise();
  Panel4->raise();
  Panel3->raise();

  // Outer size 916 x 692: the frame (4 pixels a side) and the caption
  // (23 pixels) are the window system's; the menu bar is part of the window.
  resize(kForm1OuterWidth - 8, kForm1OuterHeight - 8 - 23);
}

void TForm1::SetTabOrder() {
  QWidget* order[] = {PageControl1,  CBoxReportCmd,  MemoReport,          EditXB,
                      EditXE,        CbBoxXbXeX,     EditScale,           EditParm,
                      EditNumP,      CmbBoxDTFMhet,  CheckBoxOutDeg,      ComboBoxReportStyle,
                      ComboBoxDTFCoeffStyle,         EditOp1,             EditOp2,
                      EditRes,       CbBoxSelFunc,   LBoxSelFunc,         EditSelectFunc};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void TForm1::ConnectHandlers() {
  auto onClick = [this](QToolButton* b, void (TForm1::*h)()) {
    connect(b, &QToolButton::clicked, this, [this, h] { (this->*h)(); });
  };
  onClick(SpButCalcDTF, &TForm1::SpButCalcDTFClick);
  onClick(SpButPi, &TForm1::SpButPiClick);
  onClick(SpButE, &TForm1::SpButEClick);
  onClick(SpButRunReportFunc, &TForm1::SpButRunReportFuncClick);
  onClick(SpButSavePolinomGraphic, &TForm1::SpButSavePolinomGraphicClick);
  onClick(SpButSaveGraphIntegtal, &TForm1::SpButSaveGraphIntegtalClick);
  onClick(SpButSaveAbsErrorGraphic, &TForm1::SpButSaveAbsErrorGraphicClick);
  onClick(SpButPlus, &TForm1::SpButPlusClick);
  onClick(SpButMinus, &TForm1::SpButMinusClick);
  onClick(SpButMult, &TForm1::SpButMultClick);
  onClick(SpButDiv, &TForm1::SpButDivClick);
  onClick(SpButFunc, &TForm1::SpButFuncClick);
  // A pick by mouse or keyboard; clicking the picked entry again repeats it.
  connect(LBoxSelFunc, &QListWidget::currentRowChanged, this, [this](int) { LBoxSelFuncClick(); });
  connect(LBoxSelFunc, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { LBoxSelFuncClick(); });
  connect(Harvex1, &QAction::triggered, this, [this] { Harvex1Click(); });
  connect(Lumivar1, &QAction::triggered, this, [this] { Lumivar1Click(); });
  connect(N3, &QAction::triggered, this, [this] { N3Click(); });
}

void TForm1::CenterOnScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QSize outer = frameGeometry().size();
  if (outer == size()) outer = QSize(kForm1OuterWidth, kForm1OuterHeight);  // frame not known yet
  move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

std::string TForm1::JournalText() const {
  // The raw text keeps every character (no-break spaces too); paragraph and
  // line separators become CR LF.
  QString raw = MemoReport->document()->toRawText();
  QString out;
  out.reserve(raw.size() + raw.size() / 32 + 2);
  for (QChar c : raw) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\n')) {
      out += QStringLiteral("\r\n");
    } else {
      out += c;
    }
  }
  return out.toStdString();
}

void TForm1::SetJournalLines(const std::vector<std::string>& lines) {
  // Every line the system writes ends with a line break.
  MemoReport->setPlainText(JournalString(lines));
}

void TForm1::SetJournalDocument(std::unique_ptr<QTextDocument> doc) {
  // A journal installed by an earlier run is freed here; the memo's own first
  // document is freed by the memo when it is replaced.
  QTextDocument* previous = MemoReport->document();
  std::unique_ptr<QTextDocument> earlier(previous->parent() == MemoReport ? previous : nullptr);
  doc->setParent(MemoReport);
  MemoReport->setDocument(doc.release());
  MemoReport->document()->setUndoRedoEnabled(true);
  MemoReport->moveCursor(QTextCursor::Start);
}

// --- window creation and destruction ---

void TForm1::FormCreate() {
  RunHandler([this] {
    graphP_ = TGraphXY::Create(PanelP);
    graphI_ = TGraphXY::Create(PanelI);
    graphD_ = TGraphXY::Create(PanelD);
    panelP_ = std::make_unique<TGraphXYPanel>(graphP_);
    panelI_ = std::make_unique<TGraphXYPanel>(graphI_);
    panelD_ = std::make_unique<TGraphXYPanel>(graphD_);
    uiPanelP_ = std::make_unique<TMarshalledGraphPanel>(panelP_.get());
    uiPanelI_ = std::make_unique<TMarshalledGraphPanel>(panelI_.get());
    uiPanelD_ = std::make_unique<TMarshalledGraphPanel>(panelD_.get());
    OpenAppState(App, uiPanelP_.get(), uiPanelI_.get(), uiPanelD_.get());
  });
}

void TForm1::FormDestroy() {
  RunHandler([this] {
    CloseAppState(App);
    App.GraphP = App.GraphI = App.GraphD = nullptr;
    for (TGraphXY** g : {&graphP_, &graphI_, &graphD_}) {
      if (*g) (*g)->Release();
      *g = nullptr;
    }
    uiPanelP_.reset();
    uiPanelI_.reset();
    uiPanelD_.reset();
    panelP_.reset();
    panelI_.reset();
    panelD_.reset();
  });
}

// --- the run ---

// The run computes on a worker thread behind a modal busy dialog, so the
// window keeps painting; the edits, the graph panels, the journal and every box
// it shows are handled on this thread, in the order the run asks for them. A
// failure of the run reaches the error box here, after the journal has been
// filled with what the run wrote.
void TForm1::SpButCalcDTFClick() {
  if (runInProgress_) return;
  runInProgress_ = true;
  RunHandler([this] {
    TQtEdit numP(EditNumP), xb(EditXB), xe(EditXE), parm(EditParm);
    TMarshalledEdit uiNumP(numP), uiXb(xb), uiXe(xe), uiParm(parm);
    TRunInputs in{uiNumP,
                  uiXb,
                  uiXe,
                  uiParm,
                  CheckBoxOutDeg->isChecked(),
                  CmbBoxDTFMhet->currentIndex(),
                  ComboBoxDTFCoeffStyle->currentIndex(),
                  ComboBoxReportStyle->currentIndex()};
    TMemoJournal journal(*this);
    std::exception_ptr failure;
    {
      TMarshalledDialogs uiDialogs(Dialogs());
      ScopedDialogs scoped(uiDialogs);
      QThread* uiThread = QThread::currentThread();
      try {
        RunInBackground(this, QString::fromUtf8(kRunBusyText), [&] {
          try {
            RunApproximation(App, in, journal);
          } catch (...) {
            journal.Prepare(uiThread);
            throw;
          }
          journal.Prepare(uiThread);
        });
      } catch (...) {
        failure = std::current_exception();
      }
    }
    journal.Flush();  // what the run wrote before a failure stays
    if (failure) std::rethrow_exception(failure);
  });
  runInProgress_ = false;
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (runInProgress_) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}

// --- function choice, pi and e, exit ---

void TForm1::LBoxSelFuncClick() {
  if (runInProgress_) return;
  RunHandler([this] {
    const int row = LBoxSelFunc->currentRow();
    if (row < 0 || row >= LBoxSelFunc->count()) return;
    App.SelFuncIndex = row;
    EditSelectFunc->setText(LBoxSelFunc->item(row)->text());
  });
}

void TForm1::PlaceValue(long double value) {
  switch (CbBoxXbXeX->currentIndex()) {
    case 0:
      EditXE->setText(QString::fromStdString(FloatToGeneral(value)));
      break;
    case 1:
      EditXB->setText(QString::fromStdString(FloatToGeneral(value)));
      break;
    default:
      break;  // typed text: no edit is chosen
  }
}

void TForm1::PlaceScaled(Extended (*times)(Extended scale)) {
  if (runInProgress_) return;
  RunHandler([this, times] {
    TQtEdit scaleEdit(EditScale);
    Extended scale = 0;
    if (!ReadEditFloat(scaleEdit, scale)) return;
    PlaceValue(FpGuarded([scale, times] {
      volatile Extended s = scale;  // computed after the flags are cleared
      return times(s);
    }));
  });
}

void TForm1::SpButPiClick() {
  PlaceScaled([](Extended scale) { return scale * kPi; });
}

void TForm1::SpButEClick() {
  PlaceScaled([](Extended scale) { return std::exp(Extended{1}) * scale; });
}

void TForm1::N3Click() { close(); }

// --- journal commands and the spectral export ---

void TForm1::SpButRunReportFuncClick() {
  if (runInProgress_) return;
  RunHandler([this] {
    switch (CBoxReportCmd->currentIndex()) {
      case 0:
        MemoReport->clear();
        break;
      case 1:
        SaveJournal(SaveDialog1, JournalText());
        break;
      default:
        break;  // typed text: no command
    }
  });
}

void TForm1::Harvex1Click() {
  if (runInProgress_) return;
  RunHandler([] {
    std::string name;
    ExportSpectral(App.Dtf.get(), 0, name);
  });
}

void TForm1::Lumivar1Click() {
  if (runInProgress_) return;
  RunHandler([] {
    std::string name;
    ExportSpectral(App.Dtf.get(), 1, name);
  });
}

// --- graph images ---

void TForm1::SaveGraphImage(TGraphXY* graph) {
  if (!graph) return;
  SaveDialog1.Filter = "Graphics files (*.jpg)|*.JPG";
  if (Dialogs().ExecuteSave(SaveDialog1)) graph->SaveToFile(SaveDialog1.FileName, 'J');
}

void TForm1::SpButSavePolinomGraphicClick() {
  if (runInProgress_) return;
  RunHandler([this] { SaveGraphImage(graphP_); });
}

void TForm1::SpButSaveGraphIntegtalClick() {
  if (runInProgress_) return;
  RunHandler([this] { SaveGraphImage(graphI_); });
}

void TForm1::SpButSaveAbsErrorGraphicClick() {
  if (runInProgress_) return;
  RunHandler([this] { SaveGraphImage(graphD_); });
}

// --- calculator ---

void TForm1::RunCalculator(void (*op)(IEdit&, IEdit&, IEdit&)) {
  if (runInProgress_) return;
  RunHandler([this, op] {
    TQtEdit a(EditOp1), b(EditOp2), r(EditRes);
    op(a, b, r);
  });
}

void TForm1::SpButPlusClick() { RunCalculator(CalcAdd); }

void TForm1::SpButMinusClick() { RunCalculator(CalcSubtract); }

void TForm1::SpButMultClick() { RunCalculator(CalcMultiply); }

void TForm1::SpButDivClick() { RunCalculator(CalcDivide); }

void TForm1::SpButFuncClick() {
  if (runInProgress_) return;
  RunHandler([this] {
    TQtEdit a(EditOp1), b(EditOp2), r(EditRes);
    CalcFunction(CbBoxSelFunc->currentIndex(), a, b, r);
  });
}
